/*
 * Tests for the command-line diff command, which compares two settings files, or one file against
 * a decoder reached on a port. They check the line printed for each difference, exit status 8 when
 * anything differs and 0 when nothing does, 66 for a file that cannot be opened, 65 for one that
 * is not a settings file, 64 for wrong arguments, and the link result when reading the decoder
 * fails.
 */
#include "cli/CliFolderTest.h"
#include "cli/CliRunner.h"

#include "files/SettingsFile.h"
#include "support/CaseName.h"
#include "support/SampleDecoders.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CliDiffTest : public TCliFolderTest {};

// A QOR2 series 3 configuration with a management code and two users, the base the tests vary.
TDecoderConfiguration SampleConfig() {
  TDecoderConfiguration config;
  Qor2Series3.ApplyTo(config);
  config.Settings.SetManagementCode("4321");
  config.UserCodes[0] = {"1234", omMomentary, omToggle};
  config.UserCodes[12] = {"1212", omToggle, omDisabled};
  return config;
}

TEST_F(CliDiffTest, TwoFilesPrintTheirDifferencesAndExit8) {
  const TDecoderConfiguration a = SampleConfig();
  TDecoderConfiguration b = a;
  b.UserCodes[12].Code = "5678";
  // Output[0] is printed as Door 1, and the "60" in the expected line is the sample's own DOTL
  // time.
  b.Settings.Output[0].DOTLTime = "300";
  b.UserCodes[700] = {"700", omDisabled, omDisabled};
  const QString fileA = WriteConfig("a.qor", a);
  const QString fileB = WriteConfig("b.qor", b);

  const TRunResult differ = RunCliProgram({"diff", fileA, fileB});
  EXPECT_EQ(differ.ExitCode, 8);
  // Settings differences come before user ones, users are shown three digits wide (user 012 here
  // before 700), and a blank user is shown as "(blank)".
  EXPECT_EQ(differ.Out.toStdString(), "Door 1 DOTL time: 60 -> 300\n"
                                      "User 012 code: 1212 -> 5678\n"
                                      "User 700 code: (blank) -> 700\n");
  EXPECT_TRUE(differ.Err.isEmpty()) << differ.Err.constData();

  // A second file written from the same configuration counts as no difference, with nothing
  // printed.
  const TRunResult same = RunCliProgram({"diff", fileA, WriteConfig("a2.qor", a)});
  EXPECT_EQ(same.ExitCode, 0);
  EXPECT_TRUE(same.Out.isEmpty()) << same.Out.constData();
}

// The first file's decoder decides what is compared: a QOR1 series 2 file against a QOR2
// series 3 one lists the identity, not the users the QOR1 does not have.
TEST_F(CliDiffTest, AnotherIdentityIsComparedAsTheFirstFileTakesIt) {
  TDecoderConfiguration qor1 = SampleConfig();
  Qor1Series2.ApplyTo(qor1);
  TDecoderConfiguration qor2 = SampleConfig();
  qor2.UserCodes[450] = {"450", omMomentary, omDisabled};
  const TRunResult result = RunCliProgram({"diff", WriteConfig("q1.qor", qor1), WriteConfig("q2.qor", qor2)});
  EXPECT_EQ(result.ExitCode, 8);
  EXPECT_EQ(result.Out.toStdString(), "Decoder type: QOR1 -> QOR2\nDecoder series: 2 -> 3\n");
}

TEST_F(CliDiffTest, UnreadableFilesHaveTheirOwnStatus) {
  const QString good = WriteConfig("good.qor", SampleConfig());
  QFile bad(PathOf("bad.qor"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a settings file\n");
  bad.close();

  // A missing file gives 66 whichever side of the comparison it is on.
  EXPECT_EQ(RunCliProgram({"diff", good, PathOf("missing.qor")}).ExitCode, 66);
  EXPECT_EQ(RunCliProgram({"diff", PathOf("missing.qor"), good}).ExitCode, 66);
  const TRunResult badContent = RunCliProgram({"diff", good, bad.fileName()});
  EXPECT_EQ(badContent.ExitCode, 65);
  EXPECT_TRUE(badContent.Out.isEmpty());
}

struct TUsageCase {
  const char *Name;
  QStringList Arguments;
};

class CliDiffUsageTest : public ::testing::TestWithParam<TUsageCase> {};

TEST_P(CliDiffUsageTest, ExitsWith64) {
  const TRunResult result = RunCliProgram(GetParam().Arguments);
  EXPECT_EQ(result.ExitCode, 64);
  EXPECT_TRUE(result.Out.isEmpty());
  // Each wrong call prints the usage, which includes the port form of the command.
  EXPECT_TRUE(result.Err.contains("diff --port PORT FILE.qor")) << result.Err.constData();
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliDiffUsageTest,
    ::testing::Values(TUsageCase{"NoFiles", {"diff"}}, TUsageCase{"OneFile", {"diff", "a.qor"}},
                      TUsageCase{"ThreeFiles", {"diff", "a.qor", "b.qor", "c.qor"}},
                      TUsageCase{"PortWithTwoFiles", {"diff", "--port", "p", "a.qor", "b.qor"}},
                      TUsageCase{"PortWithoutFile", {"diff", "--port", "p"}},
                      TUsageCase{"EmptyPort", {"diff", "--port", "", "a.qor"}}),
    CaseName);

// A file against the virtual decoder: A is the file, B the decoder; neither changes.
TEST_F(CliDiffTest, FileAgainstDecoder) {
  TSimProcess sim({"--type", "QOR2", "--series", "3", "--management-code", "4321"});
  ASSERT_FALSE(sim.Path().isEmpty());
  const QString got = PathOf("got.qor");
  ASSERT_EQ(
      RunCliProgram({"get", "--port", sim.Path(), "--management-code", "4321", "--output", got}).ExitCode, 0);

  // Right after a Get, the saved file matches the decoder exactly.
  const TRunResult same = RunCliProgram({"diff", "--port", sim.Path(), got});
  EXPECT_EQ(same.ExitCode, 0) << same.Err.constData();
  EXPECT_TRUE(same.Out.isEmpty()) << same.Out.constData();

  TDecoderConfiguration edited;
  ASSERT_EQ(ReadSettingsFile(got, edited), TLoadResult::Loaded);
  const std::string decoderDotl = edited.Settings.Output[1].DOTLTime;
  // The new value must differ from the decoder's, or no DOTL line would be expected.
  ASSERT_NE(decoderDotl, "1234");
  edited.UserCodes[5].Code = "55555";
  edited.Settings.Output[1].DOTLTime = "1234";
  const QString file = WriteConfig("edited.qor", edited);
  const QByteArray before = FileBytes(file);
  const TRunResult differ = RunCliProgram({"diff", "--port", sim.Path(), file});
  EXPECT_EQ(differ.ExitCode, 8) << differ.Err.constData();
  // With a port the file is the left side and the decoder the right: Output[1] prints as Door 2,
  // and user 5, blank on the decoder, shows as "(blank)".
  EXPECT_EQ(differ.Out.toStdString(), "Door 2 DOTL time: 1234 -> " + decoderDotl +
                                          "\n"
                                          "User 005 code: 55555 -> (blank)\n");
  EXPECT_EQ(FileBytes(file), before);

  // The decoder still holds what it held.
  EXPECT_EQ(RunCliProgram({"diff", "--port", sim.Path(), got}).ExitCode, 0);
}

TEST_F(CliDiffTest, AFailedReadExitsWithItsLinkResult) {
  // The virtual decoder wants management code 2468 and the diff passes none, so the read fails.
  TSimProcess locked({"--management-code", "2468"});
  ASSERT_FALSE(locked.Path().isEmpty());
  const TRunResult result =
      RunCliProgram({"diff", "--port", locked.Path(), WriteConfig("s.qor", SampleConfig())});
  EXPECT_EQ(result.ExitCode, 2); // lrBadManagementCode
  EXPECT_TRUE(result.Out.isEmpty());
  EXPECT_FALSE(result.Err.isEmpty());
}

} // namespace
