/*
 * Runs kebqor-cli as a child process through RunCliProgram and checks each command's exit status,
 * standard output and standard error. The cases cover usage mistakes, file faults, show, print and
 * convert, ports that cannot be opened or that nobody answers, and Send and Get against a
 * kebqor-sim process behind a pseudo-terminal. SampleConfig builds the one configuration most
 * tests write with WriteConfig: a management code, a DOTL time and three users. Each exit status
 * stands for one kind of outcome: 64 usage, 65 a file that is not what it should be, 66 a file
 * that cannot be read, 73 an output that cannot be made, and small numbers for link results.
 */
#include "cli/CliFolderTest.h"
#include "cli/CliRunner.h"

#include "files/SettingsFile.h"
#include "sim/PseudoTerminal.h"
#include "support/CaseName.h"
#include "support/SampleDecoders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Adds nothing to TCliFolderTest; it gives these tests a suite name of their own.
class CliTest : public TCliFolderTest {};

// Starts from the sample's own type and series. User 7's code "9*#5" mixes digits with keypad
// symbols, which Show must print unchanged.
TDecoderConfiguration SampleConfig(TSampleDecoder decoder) {
  TDecoderConfiguration config = decoder.Configuration();
  config.Settings.SetManagementCode("4321");
  config.Settings.Output[0].DOTLTime = "300";
  config.UserCodes[0] = {"1234", omMomentary, omToggle};
  config.UserCodes[7] = {"9*#5", omToggle, omDisabled};
  config.UserCodes[399] = {"777", omMomentary, omMomentary};
  return config;
}

// One wrong way of calling the program; CaseName turns Name into the generated test's name.
struct UsageCase {
  const char *Name;
  QStringList Arguments;
};

class CliUsageTest : public ::testing::TestWithParam<UsageCase> {};

// Every usage mistake gets the same treatment: exit 64, nothing on standard output, and the usage
// text on standard error.
TEST_P(CliUsageTest, ExitsWith64AndShowsUsage) {
  const TRunResult result = RunCliProgram(GetParam().Arguments);
  EXPECT_EQ(result.ExitCode, 64);
  EXPECT_TRUE(result.Out.isEmpty());
  EXPECT_TRUE(result.Err.contains("Usage: kebqor-cli")) << result.Err.constData();
}

// Each case breaks one rule: a missing command, port, output or file; two options that exclude
// each other; a two-digit management code; a negative retry count; three margins; a font given as
// "Arial"; an option the command does not take; or convert with one file.
INSTANTIATE_TEST_SUITE_P(
    Cli, CliUsageTest,
    ::testing::Values(UsageCase{"NoCommand", {}}, UsageCase{"UnknownCommand", {"fetch"}},
                      UsageCase{"GetWithoutPort", {"get", "--output", "x.qor"}},
                      UsageCase{"GetWithoutOutput", {"get", "--port", "/dev/null"}},
                      UsageCase{"BothOnlyOptions",
                                {"get", "--port", "p", "--output", "x", "--settings-only", "--users-only"}},
                      UsageCase{"InvalidManagementCode",
                                {"get", "--port", "p", "--output", "x", "--management-code", "12"}},
                      UsageCase{"SendWithoutFile", {"send", "--port", "p"}},
                      UsageCase{"NegativeRetries",
                                {"send", "--port", "p", "--program-mode-retries", "-1", "a.qor"}},
                      UsageCase{"PrintWithoutOutput", {"print", "a.qor"}},
                      UsageCase{"BadMargins", {"print", "a.qor", "--output", "r.pdf", "--margins", "1,2,3"}},
                      UsageCase{"BadFont", {"print", "a.qor", "--output", "r.pdf", "--font", "Arial"}},
                      UsageCase{"UnknownOption", {"show", "a.qor", "--colour"}},
                      UsageCase{"ConvertOneFile", {"convert", "a.qor"}}),
    CaseName);

TEST_F(CliTest, ConvertNormalisesAHandEditedFile) {
  // Notes before the header, blanks around it, CRLF line ends, a blank line and spaces around the
  // user fields are all things convert must accept.
  const QString in = WriteFile("in.qor", "notes first\r\n  [qor settings files] v2\r\n\r\nDecoderType = 2\r\n"
                                         "ManagementCode=135\r\nUser5 = 4444 ,1, 2\r\nOP1ELCTime = 300");
  const QString out = PathOf("out.qor");
  const TRunResult result = RunCliProgram({"convert", in, out});
  ASSERT_EQ(result.ExitCode, 0) << result.Err.constData();
  EXPECT_TRUE(result.Out.isEmpty());

  // The expected result is what the test asserts convert makes of the input: DecoderType = 2 read
  // as QOR1 Series 2, and an OP1ELCTime of 300 written as 255.
  TDecoderConfiguration expected;
  Qor1Series2.ApplyTo(expected);
  expected.Settings.SetManagementCode("135");
  expected.UserCodes[5] = {"4444", omMomentary, omToggle};
  expected.Settings.Output[0].ELCTime = "255";
  const QByteArray written = FileBytes(out);
  EXPECT_EQ(written, SettingsFileBytes(expected));
  EXPECT_FALSE(written.contains('\r'));
  // The written file has 428 line ends, far more than the input had: convert writes the whole
  // file, not only the lines it was given.
  EXPECT_EQ(written.count('\n'), 428);
}

// /dev/zero never ends and has no line end: reading stops at the bound instead of running for
// ever.
TEST_F(CliTest, EndlessFileIsNoSettingsFile) {
  if (!QFile::exists("/dev/zero"))
    GTEST_SKIP() << "no /dev/zero here";
  // Allows 30000 ms for the run, since the program reads up to its bound before it refuses the
  // file.
  const TRunResult result = RunCliProgram({"show", "/dev/zero"}, 30000);
  EXPECT_EQ(result.ExitCode, 65);
  EXPECT_EQ(result.Err,
            "'/dev/zero' is not a settings file: more than 64 MiB, or a line of more than 1 MiB\n");
  EXPECT_TRUE(result.Out.isEmpty());
}

TEST_F(CliTest, FileNamesInMessagesShowTheirControlCharacters) {
  // The file name holds an ESC control character; the message must show it as the text \x1b and
  // never send the raw byte to the terminal.
  const QString noHeader = WriteFile("plain\x1b[2J.qor", "DecoderType = 5\n");
  const TRunResult result = RunCliProgram({"show", noHeader});
  EXPECT_EQ(result.ExitCode, 65);
  EXPECT_FALSE(result.Err.contains('\x1b'));
  EXPECT_TRUE(result.Err.contains("plain\\x1b[2J.qor")) << result.Err.constData();
}

// Each file fault has its own status: 66 for an input that cannot be read, 65 for a file with no
// settings header, 73 for an output in a folder that does not exist.
TEST_F(CliTest, FileProblemsHaveTheirOwnStatus) {
  const QString noHeader = WriteFile("plain.qor", "DecoderType = 5\n");
  const QString good = WriteConfig("good.qor", SampleConfig(Qor2Series3));

  EXPECT_EQ(RunCliProgram({"show", PathOf("missing.qor")}).ExitCode, 66);
  EXPECT_EQ(RunCliProgram({"show", noHeader}).ExitCode, 65);
  EXPECT_EQ(RunCliProgram({"convert", good, PathOf("no/such/dir/out.qor")}).ExitCode, 73);
  // The missing base file decides the status here, even though "p" is no port either.
  EXPECT_EQ(
      RunCliProgram({"get", "--port", "p", "--base", PathOf("missing.qor"), "--output", PathOf("o.qor")})
          .ExitCode,
      66);
  // Send names the file it could not open in its message, in the local 8-bit encoding the
  // comparison uses.
  const TRunResult missing = RunCliProgram({"send", "--port", "p", PathOf("missing.qor")});
  EXPECT_EQ(missing.ExitCode, 66);
  EXPECT_TRUE(
      missing.Err.contains(("Error opening file '" + PathOf("missing.qor") + "' for reading").toLocal8Bit()));
}

// A QOR1 shows no Door 2 column. Without a PDF, Show prints no page header either.
TEST_F(CliTest, ShowPrintsBothSectionsForEachType) {
  const TRunResult qor1 = RunCliProgram({"show", WriteConfig("qor1.qor", SampleConfig(Qor1Series2))});
  ASSERT_EQ(qor1.ExitCode, 0) << qor1.Err.constData();
  EXPECT_TRUE(qor1.Out.contains("QOR1 Series 2"));
  EXPECT_TRUE(qor1.Out.contains("300"));
  EXPECT_TRUE(qor1.Out.contains("1234"));
  EXPECT_FALSE(qor1.Out.contains("Door 2"));
  EXPECT_FALSE(qor1.Out.contains("Page"));

  // With --blank-codes, users without a code are listed too, which is what lets "799" appear.
  const TRunResult qor2 =
      RunCliProgram({"show", WriteConfig("qor2.qor", SampleConfig(Qor2Series3)), "--blank-codes"});
  ASSERT_EQ(qor2.ExitCode, 0) << qor2.Err.constData();
  EXPECT_TRUE(qor2.Out.contains("QOR2 Series 3"));
  EXPECT_TRUE(qor2.Out.contains("Door 2"));
  EXPECT_TRUE(qor2.Out.contains("799"));
  EXPECT_TRUE(qor2.Out.contains("9*#5"));
}

// The PDF is turned back into text with pdftotext to check the page header; without that tool on
// the path, waitForFinished fails and so does the test.
TEST_F(CliTest, PrintWritesAPagedPdf) {
  const QString file = WriteConfig("qor2.qor", SampleConfig(Qor2Series3));
  const QString pdf = PathOf("report.pdf");
  const TRunResult result =
      RunCliProgram({"print", file, "--output", pdf, "--blank-codes", "--font", "DejaVu Sans,9"});
  ASSERT_EQ(result.ExitCode, 0) << result.Err.constData();
  ASSERT_TRUE(FileBytes(pdf).startsWith("%PDF"));

  QProcess text;
  text.start("pdftotext", {pdf, "-"});
  ASSERT_TRUE(text.waitForFinished(30000));
  const QByteArray pages = text.readAllStandardOutput();
  EXPECT_TRUE(pages.contains("QOR Settings & Users - Page 1 of ")) << pages.left(200).constData();
  EXPECT_TRUE(pages.contains("User 799") || pages.contains("799"));
}

// With --no-settings and --no-users there is nothing to print, so the run fails with 65 and leaves
// no PDF behind.
TEST_F(CliTest, PrintRefusesNothingToPrint) {
  const QString file = WriteConfig("qor2.qor", SampleConfig(Qor2Series3));
  const TRunResult result =
      RunCliProgram({"print", file, "--output", PathOf("r.pdf"), "--no-settings", "--no-users"});
  EXPECT_EQ(result.ExitCode, 65);
  EXPECT_FALSE(QFile::exists(PathOf("r.pdf")));
}

// The message on standard error ends with the system's own reason, and no output file is begun.
TEST_F(CliTest, APortThatCannotBeOpenedGivesThePortErrorAndTheSystemsReason) {
  const QString port = PathOf("no-such-port");
  const TRunResult result = RunCliProgram({"get", "--port", port, "--output", PathOf("o.qor")});
  EXPECT_EQ(result.ExitCode, 7);
  EXPECT_EQ(result.Err, ("Unable to open " + port +
                         ".\n\nPort may be in use by another program.\nNo such file or directory\n")
                            .toLocal8Bit());
  EXPECT_TRUE(result.Out.isEmpty());
  EXPECT_FALSE(QFile::exists(PathOf("o.qor")));
}

// A pseudo-terminal only its owner may use, opened by an account that is not its owner: as
// root, the program runs as "nobody" for this (root is refused nothing).
TEST_F(CliTest, APortTheAccountMayNotUseSaysHowToGetAccess) {
  TPseudoTerminal line;
  if (!TPseudoTerminal::Supported())
    GTEST_SKIP() << "no pseudo-terminals here";
  ASSERT_TRUE(line.Open()) << line.ErrorString().toStdString();
  const QString port = line.SlavePath();
  // From here on, only the owner may read and write the terminal's slave side.
  ASSERT_TRUE(QFile(port).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  // The test counts as root when USER says so or when the root folder is writable.
  const bool root = qEnvironmentVariable("USER") == "root" || QFileInfo(QDir::rootPath()).isWritable();
  QStringList command{ProgramPath("kebqor-cli"), "get", "--port", port, "--output", PathOf("o.qor")};
  if (root) {
    if (QStandardPaths::findExecutable("setpriv").isEmpty())
      GTEST_SKIP() << "no setpriv to run as another account";
    // setpriv runs the program under another user and group with no extra groups, so the
    // owner-only permissions refuse it.
    command = QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"} + command;
  } else {
    // Without root, the test takes away every permission, so even the owner is refused.
    ASSERT_TRUE(QFile(port).setPermissions({})); // not even its owner
  }
  QProcess process;
  // The program reads nothing from the test's own standard input.
  process.setStandardInputFile(QProcess::nullDevice());
  // takeFirst splits the executable, setpriv or kebqor-cli, off from its arguments.
  process.start(command.takeFirst(), command);
  ASSERT_TRUE(process.waitForFinished(60000));
  const QString err = QString::fromLocal8Bit(process.readAllStandardError());
  EXPECT_EQ(process.exitCode(), 7) << err.toStdString();
  // The message names the port's own group, or "dialout" when the system reports none.
  const QString group = QFileInfo(port).group().isEmpty() ? QString("dialout") : QFileInfo(port).group();
  EXPECT_EQ(err, "Unable to open " + port + ".\n\nPort may be in use by another program.\n" +
                     "Permission denied: to use " + port + " the account must be a member of the group \"" +
                     group + "\" (then log in again)\n");
}

// A bare pseudo-terminal has no simulator on the other side. Get waits, hears nothing, exits 1 and
// writes no output file.
TEST_F(CliTest, ALineWithNobodyAnsweringGivesNoResponse) {
  TPseudoTerminal silent;
  ASSERT_TRUE(silent.Open()) << silent.ErrorString().toStdString();
  const TRunResult result = RunCliProgram({"get", "--port", silent.SlavePath(), "--output", PathOf("o.qor")});
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_TRUE(result.Err.startsWith("No response from KEB & QOR.")) << result.Err.constData();
  EXPECT_FALSE(QFile::exists(PathOf("o.qor")));
}

struct DecoderCase {
  const char *Name;
  QStringList SimArguments;
  TSampleDecoder Decoder;
};

// Adds a decoder parameter to CliTest's helpers, giving one round trip per type and series.
class CliDecoderTest : public CliTest, public ::testing::WithParamInterface<DecoderCase> {};

// Send a file to a virtual decoder, then Get it back into a new file: the user codes in use
// come back exactly.
TEST_P(CliDecoderTest, SendThenGetRoundTrips) {
  const DecoderCase &c = GetParam();
  TSimProcess sim(c.SimArguments);
  ASSERT_FALSE(sim.Path().isEmpty());

  TDecoderConfiguration config = SampleConfig(c.Decoder);
  config.Settings.SetManagementCode("");
  const QString file = WriteConfig("send.qor", config);
  // Only users go to a series 1, since LinkResultsBecomeExitStatuses shows that a settings Send to
  // a series 1 exits 10.
  const QStringList sendOptions =
      c.Decoder.Series == TDecoderSeries::Series1 ? QStringList{"--users-only"} : QStringList{};
  const TRunResult send =
      RunCliProgram(QStringList{"send", "--port", sim.Path()} + sendOptions + QStringList{file});
  ASSERT_EQ(send.ExitCode, 0) << send.Err.constData();
  // Only the plan's summary line.
  EXPECT_EQ(send.Out.count('\n'), 1) << send.Out.constData();

  const QString out = PathOf("got.qor");
  const TRunResult get = RunCliProgram({"get", "--port", sim.Path(), "--output", out});
  ASSERT_EQ(get.ExitCode, 0) << get.Err.constData();
  EXPECT_TRUE(get.Out.isEmpty());

  TDecoderConfiguration got;
  ASSERT_EQ(ReadSettingsFile(out, got), TLoadResult::Loaded);
  EXPECT_EQ(got.DecoderType(), c.Decoder.Type);
  EXPECT_EQ(got.DecoderSeries(), c.Decoder.Series);
  // For every user slot the read-back type holds, the code and the Door 1 mode must match what was
  // sent.
  for (int i = 0; i < got.UserCount(); ++i) {
    EXPECT_EQ(got.UserCodes[i].Code, config.UserCodes[i].Code) << "user " << i;
    EXPECT_EQ(got.UserCodes[i].Output1Mode, config.UserCodes[i].Output1Mode) << "user " << i;
  }
  // A series 1 got no settings, so the DOTL time is checked only for the others.
  if (c.Decoder.Series != TDecoderSeries::Series1) {
    EXPECT_EQ(got.Settings.Output[0].DOTLTime, "300");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliDecoderTest,
    ::testing::Values(DecoderCase{"QOR1Series1", {"--type", "QOR1", "--series", "1"}, Qor1Series1},
                      DecoderCase{"QOR2Series2", {"--type", "QOR2", "--series", "2"}, Qor2Series2},
                      DecoderCase{"QOR2Series3", {"--type", "QOR2", "--series", "3"}, Qor2Series3}),
    CaseName);

// Each way a link can end has its own status: 2 for a locked decoder without its management code,
// 0 with it, 10 for settings sent to a series 1, 12 for a cancelled Send.
TEST_F(CliTest, LinkResultsBecomeExitStatuses) {
  const QString file = WriteConfig("s.qor", SampleConfig(Qor1Series1));
  {
    // The block ends the locked simulator before the series 1 one is started.
    TSimProcess locked({"--management-code", "2468"});
    EXPECT_EQ(RunCliProgram({"get", "--port", locked.Path(), "--output", PathOf("o.qor")}).ExitCode, 2);
    EXPECT_EQ(RunCliProgram(
                  {"get", "--port", locked.Path(), "--management-code", "2468", "--output", PathOf("o.qor")})
                  .ExitCode,
              0);
  }
  TSimProcess series1({"--type", "QOR1", "--series", "1"});
  const TRunResult settingsOnly = RunCliProgram({"send", "--port", series1.Path(), "--settings-only", file});
  EXPECT_EQ(settingsOnly.ExitCode, 10);
  EXPECT_TRUE(settingsOnly.Err.startsWith("The QOR is a Series 1"));
  // Nobody at a terminal answers the series 1 question: No, so the Send is cancelled silently.
  const TRunResult unanswered = RunCliProgram({"send", "--port", series1.Path(), file});
  EXPECT_EQ(unanswered.ExitCode, 12);
  EXPECT_TRUE(unanswered.Err.isEmpty()) << unanswered.Err.constData();
  // With --series1-codes-only, the same Send to the same series 1 exits 0.
  EXPECT_EQ(RunCliProgram({"send", "--port", series1.Path(), "--series1-codes-only", file}).ExitCode, 0);
}

TEST_F(CliTest, ProgramModeQuestionIsAnsweredByTheRetryCount) {
  TSimProcess early({"--type", "QOR2", "--series", "3", "--revision", "a"});
  TDecoderConfiguration config = SampleConfig(Qor2Series3);
  config.Settings.SetManagementCode("");
  // An ELC time of 42, different from the sample's, gives the settings-only Send something to
  // write.
  config.Settings.Output[0].ELCTime = "42";
  const QString file = WriteConfig("s.qor", config);
  // The button is never pressed: every retry is refused again, and the Send ends cancelled.
  EXPECT_EQ(
      RunCliProgram({"send", "--port", early.Path(), "--settings-only", "--program-mode-retries", "2", file})
          .ExitCode,
      12);
}

// KEBQOR_PORTS lists b before a, yet the output has a before b, so the command sorts the ports it
// lists.
TEST_F(CliTest, PortsListsTheVirtualPorts) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("KEBQOR_PORTS", "/dev/virtual-b:/dev/virtual-a");
  process.setProcessEnvironment(env);
  process.start(ProgramPath("kebqor-cli"), {"ports"});
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 0);
  const QByteArray out = process.readAllStandardOutput();
  EXPECT_TRUE(out.contains("/dev/virtual-a\n/dev/virtual-b\n")) << out.constData();
}

} // namespace
