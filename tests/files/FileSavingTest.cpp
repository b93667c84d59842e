// Files that hold door codes are created as their owner's alone, whichever writer makes them;
// a file that is replaced keeps the permissions its owner gave it.

#include "files/FileSaving.h"
#include "files/SettingsFile.h"
#include "files/UserCsv.h"
#include "support/CaseName.h"
#include "support/FileBytes.h"
#include "support/SampleDecoders.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

// Builds a configuration with a management code and one user code, so every writer that takes a
// configuration has door codes to put in the file.
TDecoderConfiguration Site() {
  TDecoderConfiguration config;
  Qor2Series3.ApplyTo(config);
  config.Settings.SetManagementCode("9999");
  config.UserCodes[4] = {"4711", omToggle, omMomentary};
  return config;
}

// One writer under test: the name is handed to CaseName for the test's name, and Write saves to
// the given path and reports how it went.
struct TWriterCase {
  const char *Name;
  std::function<TSaveResult(const QString &path)> Write;
};

// SettingsOnly passes false as WriteSettingsFile's third argument, so both forms of that writer
// are checked.
const TWriterCase WriterCases[] = {
    {"Bytes", [](const QString &path) { return SaveFileBytes(path, "4711\n"); }},
    {"SettingsFile", [](const QString &path) { return WriteSettingsFile(path, Site()); }},
    {"SettingsOnly", [](const QString &path) { return WriteSettingsFile(path, Site(), false); }},
    {"UserCsv", [](const QString &path) { return WriteUserCsvFile(path, Site()); }},
};

class FileSavingTest : public ::testing::TestWithParam<TWriterCase> {
protected:
  void SetUp() override { ASSERT_TRUE(Dir.isValid()); }
  QString Path() const { return Dir.filePath("site.file"); }
  QTemporaryDir Dir;
};

TEST_P(FileSavingTest, ANewFileIsTheOwnersAlone) {
  ASSERT_EQ(GetParam().Write(Path()), TSaveResult::Saved);
  EXPECT_EQ(FileMode(Path()), OwnerOnlyFile);
}

// The old file is first opened to group and others; the test passes only if its bytes are replaced
// yet it ends with exactly Shared, not owner-only.
TEST_P(FileSavingTest, AReplacedFileKeepsItsOwnPermissions) {
  constexpr QFileDevice::Permissions Shared =
      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
  ASSERT_TRUE(PutFileBytes(Path(), "old"));
  ASSERT_TRUE(QFile::setPermissions(Path(), Shared));
  ASSERT_EQ(GetParam().Write(Path()), TSaveResult::Saved);
  EXPECT_NE(FileBytes(Path()), "old");
  EXPECT_EQ(FileMode(Path()), Shared);
}

INSTANTIATE_TEST_SUITE_P(Writers, FileSavingTest, ::testing::ValuesIn(WriterCases), CaseName);

} // namespace
