/*
 * Runs kebqor-cli's export-csv, import-csv, show and convert on a settings file in a temporary
 * folder. Each test compares the files written with what UserCsvBytes or SettingsFileBytes make of
 * the expected configuration. SetUp writes the base file every test reads: a series 3 QOR2 with a
 * management code and two users, one with a name and a note. Import tests check the summary or the
 * fault list on the streams, and check that a faulty import leaves no output file behind.
 */
#include "cli/CliRunner.h"

#include "files/SettingsFile.h"
#include "files/UserCsv.h"
#include "model/KeypadCodeDoors.h"
#include "support/SampleDecoders.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets its own QTemporaryDir, which is removed with the fixture.
class CliUserCsvTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    Qor2Series3.ApplyTo(Config);
    Config.Settings.SetManagementCode("9999");
    Config.UserCodes[1] = {"1111", omMomentary, omToggle, "Alice Smith", "Day shift"};
    Config.UserCodes[2] = {"2222", omToggle, omDisabled};
    // Base holds Config as it is at this point; later changes to Config do not reach that file.
    Base = Write("site.qor", SettingsFileBytes(Config));
  }

  QString PathOf(const QString &name) const { return Dir.filePath(name); }

  // Returns the file's name even when opening failed. The EXPECT records the failure and lets the
  // test go on.
  QString Write(const QString &name, const QByteArray &bytes) const {
    QFile file(PathOf(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }

  // A missing or unreadable file reads as empty bytes.
  static QByteArray Read(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir Dir;
  TDecoderConfiguration Config;
  QString Base;
};

TEST_F(CliUserCsvTest, ExportWritesTheUserList) {
  const TRunResult result = RunCliProgram({"export-csv", Base, PathOf("users.csv")});
  EXPECT_EQ(result.ExitCode, 0) << result.Err.constData();
  EXPECT_TRUE(result.Out.isEmpty());
  EXPECT_EQ(Read(PathOf("users.csv")), UserCsvBytes(Config));
}

TEST_F(CliUserCsvTest, ImportWritesTheResultAndItsSummary) {
  // The CSV uses semicolons and CRLF. User 3 is new, user 2 gets a new code and no name, and user
  // 1 repeats what it holds, which gives one of each in the summary.
  const QString csv = Write("in.csv", "User;Code;Name\r\n3;3333;Bob\r\n2;2223;\r\n1;1111;Alice Smith\r\n");
  const TRunResult result = RunCliProgram({"import-csv", Base, csv, "--output", PathOf("out.qor")});
  EXPECT_EQ(result.ExitCode, 0) << result.Err.constData();
  EXPECT_EQ(result.Out, "1 user added, 1 changed, 1 unchanged\n");
  TDecoderConfiguration expected = Config;
  // A new code without doors opens what a keypad entry would.
  const TCodeDoors keypad = KeypadCodeDoors(expected);
  expected.UserCodes[3] = {"3333", keypad.Output1Mode, keypad.Output2Mode, "Bob"};
  // User 2 keeps its door modes; only its code changes.
  expected.UserCodes[2].Code = "2223";
  EXPECT_EQ(Read(PathOf("out.qor")), SettingsFileBytes(expected));
}

TEST_F(CliUserCsvTest, ImportWithFaultsListsThemAllAndWritesNothing) {
  const QString csv = Write("bad.csv", "User,Code\n3,12\n4,9999\n5,1111\n");
  const TRunResult result = RunCliProgram({"import-csv", Base, csv, "--output", PathOf("out.qor")});
  EXPECT_EQ(result.ExitCode, 65);
  EXPECT_TRUE(result.Out.isEmpty());
  EXPECT_EQ(result.Err, "Line 2: code \"12\" is too short\n"
                        "Line 3: code \"9999\" is the management code\n"
                        "Line 4: code \"1111\" is held by user 001, who is not in the file\n");
  EXPECT_FALSE(QFile::exists(PathOf("out.qor")));
}

struct FileFailure {
  const char *Name;
  QStringList Arguments; // "BASE" and "DIR/" are replaced
  int Exit;
};

class CliUserCsvFileFailureTest : public CliUserCsvTest, public ::testing::WithParamInterface<FileFailure> {};

TEST_P(CliUserCsvFileFailureTest, ExitsWithTheFileStatus) {
  QStringList arguments;
  // argument is a copy, so replace changes it and not the case's own list.
  for (QString argument : GetParam().Arguments)
    arguments << argument.replace("BASE", Base).replace("DIR/", Dir.path() + "/");
  const TRunResult result = RunCliProgram(arguments);
  EXPECT_EQ(result.ExitCode, GetParam().Exit) << result.Err.constData();
  EXPECT_FALSE(result.Err.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliUserCsvFileFailureTest,
    ::testing::Values(
        FileFailure{"ExportFromAMissingFile", {"export-csv", "DIR/none.qor", "DIR/x.csv"}, 66},
        FileFailure{"ExportIntoAMissingFolder", {"export-csv", "BASE", "DIR/no/x.csv"}, 73},
        FileFailure{"ImportAMissingCsv", {"import-csv", "BASE", "DIR/none.csv", "--output", "DIR/o.qor"}, 66},
        FileFailure{"ImportWithoutOutput", {"import-csv", "BASE", "DIR/none.csv"}, 64},
        FileFailure{"ExportWithOneFile", {"export-csv", "BASE"}, 64}),
    [](const auto &testCase) { return std::string(testCase.param.Name); });

// "cat big.csv | kebqor-cli import-csv BASE /dev/stdin": a pipe tells no size, so it is bounded
// by what comes through it. A file whose row 5 would be cut at the bound is refused whole.
TEST_F(CliUserCsvTest, ImportFromAPipePastTheBoundFailsAndWritesNothing) {
  if (!QFile::exists("/dev/stdin"))
    GTEST_SKIP() << "no /dev/stdin here";
  QByteArray csv = "User,Code\n";
  const QByteArray padding = QByteArray(64 * 1024 - 1, ' ') + '\n'; // blank lines, which count for nothing
  // The loop stops before a padding line would reach MaxUserCsvFileSize.
  while (csv.size() + padding.size() < MaxUserCsvFileSize)
    csv += padding;
  // After this line the CSV is MaxUserCsvFileSize - 4 bytes long, so the row after it starts 4
  // bytes before the bound; the assert below checks that offset.
  csv += QByteArray(MaxUserCsvFileSize - csv.size() - 5, ' ') + '\n';
  csv += "5,99999\n"; // the bound falls after "5,999"
  ASSERT_EQ(csv.indexOf("5,999") + 5, MaxUserCsvFileSize + 1);

  QProcess process;
  // Naming /dev/stdin makes the program read the CSV from the pipe the test writes below.
  process.start(ProgramPath("kebqor-cli"), {"import-csv", Base, "/dev/stdin", "--output", PathOf("out.qor")});
  ASSERT_TRUE(process.waitForStarted(10000));
  process.write(csv);
  // Closing the write channel ends the input; without it the program would wait for more.
  process.closeWriteChannel();
  ASSERT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitCode(), 65);
  EXPECT_EQ(process.readAllStandardError(), "'/dev/stdin' is too large for a user list\n");
  EXPECT_FALSE(QFile::exists(PathOf("out.qor")));
}

TEST_F(CliUserCsvTest, ImportFaultsShowTheFilesControlCharactersAndStopAtAHundred) {
  QByteArray csv = "User,Code\n3,\x1b]0;owned\x07\x1b[2J\n";
  for (int line = 3; line <= 1000; ++line)
    csv += "x,1234\n";
  const TRunResult result =
      RunCliProgram({"import-csv", Base, Write("bad.csv", csv), "--output", PathOf("out.qor")});
  EXPECT_EQ(result.ExitCode, 65);
  const QList<QByteArray> lines = result.Err.split('\n');
  // Splitting on '\n' gives 100 fault lines, the "more" line, and an empty piece after the last
  // line end.
  ASSERT_EQ(lines.size(), 102); // 100 faults, the rest counted, and the last line's end
  EXPECT_EQ(lines[0], "Line 2: code \"\\x1b]0;owned\\x07\\x1b[2J\" is too long");
  EXPECT_EQ(lines[99], "Line 101: user number \"x\" is not a number");
  EXPECT_EQ(lines[100], "... and 899 more");
  EXPECT_FALSE(result.Err.contains('\x1b'));
  EXPECT_FALSE(QFile::exists(PathOf("out.qor")));
}

TEST_F(CliUserCsvTest, ShowHasANameColumnOnlyWhenAUserHasAName) {
  const TRunResult named = RunCliProgram({"show", Base});
  EXPECT_EQ(named.ExitCode, 0);
  // Columns are padded to fixed widths. The Name column appears only because user 1 has a name;
  // the note is not shown.
  EXPECT_TRUE(named.Out.endsWith("User   Code         Door 1       Door 2       Name\n"
                                 "001    1111         Momentary    Toggle       Alice Smith\n"
                                 "002    2222         Toggle       Disabled\n"))
      << named.Out.constData();
  // Clearing the only name and writing a new file drops the column; Base itself stays as it was.
  Config.UserCodes[1].Name.clear();
  const TRunResult plain = RunCliProgram({"show", Write("plain.qor", SettingsFileBytes(Config))});
  EXPECT_TRUE(plain.Out.endsWith("User   Code         Door 1       Door 2\n"
                                 "001    1111         Momentary    Toggle\n"
                                 "002    2222         Toggle       Disabled\n"))
      << plain.Out.constData();
}

TEST_F(CliUserCsvTest, NamesSurviveConvert) {
  const TRunResult result = RunCliProgram({"convert", Base, PathOf("copy.qor")});
  EXPECT_EQ(result.ExitCode, 0);
  // convert writes a byte-identical copy, names and notes included. User index 1 appears as 001 in
  // those lines.
  EXPECT_EQ(Read(PathOf("copy.qor")), Read(Base));
  EXPECT_TRUE(Read(Base).endsWith("Name001 = Alice Smith\nNote001 = Day shift\n"));
}

} // namespace
