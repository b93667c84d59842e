// Every file kebqor-cli writes holds door codes: a new one is its owner's alone, and one that
// is replaced keeps the permissions its owner gave it.

#include "cli/CliFolderTest.h"
#include "cli/CliRunner.h"

#include "files/UserCsv.h"
#include "support/CaseName.h"
#include "support/SampleDecoders.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

TDecoderConfiguration Site() {
  TDecoderConfiguration config;
  Qor2Series3.ApplyTo(config);
  config.Settings.SetManagementCode("");
  config.UserCodes[0] = {"1234", omMomentary, omToggle};
  config.UserCodes[9] = {"98765", omToggle, omDisabled};
  return config;
}

struct TWriteCase {
  const char *Name;
  bool NeedsDecoder;
  // The command's arguments for a site file `in` (and its CSV `csv`), a decoder on `port`
  // and the file `out` to write.
  std::function<QStringList(const QString &in, const QString &csv, const QString &port, const QString &out)>
      Arguments;
};

const TWriteCase WriteCases[] = {
    {"Get", true,
     [](const QString &, const QString &, const QString &port, const QString &out) {
       return QStringList{"get", "--port", port, "--output", out};
     }},
    {"Convert", false,
     [](const QString &in, const QString &, const QString &, const QString &out) {
       return QStringList{"convert", in, out};
     }},
    {"ExportCsv", false,
     [](const QString &in, const QString &, const QString &, const QString &out) {
       return QStringList{"export-csv", in, out};
     }},
    {"ImportCsv", false,
     [](const QString &in, const QString &csv, const QString &, const QString &out) {
       return QStringList{"import-csv", in, csv, "--output", out};
     }},
    {"Print", false,
     [](const QString &in, const QString &, const QString &, const QString &out) {
       return QStringList{"print", in, "--output", out};
     }},
};

class CliFilePermissionsTest : public TCliFolderTest, public ::testing::WithParamInterface<TWriteCase> {
protected:
  // Runs the case's command, with a virtual decoder to read when it needs one.
  TRunResult Write(const QString &out) {
    std::optional<TSimProcess> decoder;
    if (GetParam().NeedsDecoder) {
      decoder.emplace(QStringList{"--type", "QOR2", "--series", "3"});
      EXPECT_FALSE(decoder->Path().isEmpty());
    }
    const QString in = WriteConfig("site.qor", Site());
    const QString csv = WriteFile("site.csv", UserCsvBytes(Site()));
    return RunCliProgram(GetParam().Arguments(in, csv, decoder ? decoder->Path() : QString(), out));
  }
};

TEST_P(CliFilePermissionsTest, ANewFileIsTheOwnersAlone) {
  const QString out = PathOf("out.file");
  const TRunResult result = Write(out);
  ASSERT_EQ(result.ExitCode, 0) << result.Err.constData();
  EXPECT_EQ(FileMode(out), OwnerReadWrite);
}

TEST_P(CliFilePermissionsTest, AReplacedFileKeepsItsPermissions) {
  constexpr QFileDevice::Permissions Shared =
      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
  const QString out = WriteFile("out.file", "old");
  ASSERT_TRUE(QFile::setPermissions(out, Shared));
  const TRunResult result = Write(out);
  ASSERT_EQ(result.ExitCode, 0) << result.Err.constData();
  EXPECT_NE(FileBytes(out), "old");
  EXPECT_EQ(FileMode(out), Shared);
}

INSTANTIATE_TEST_SUITE_P(Commands, CliFilePermissionsTest, ::testing::ValuesIn(WriteCases), CaseName);

} // namespace
