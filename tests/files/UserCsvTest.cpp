/*
 * Checks the user-list CSV export and import against decoder configurations built from the sample
 * decoders. UserCsvBytes writes the export, and WriteUserCsvFile saves it to disk. ReadUserCsv, or
 * ReadUserCsvFile for a file on disk, checks a CSV against the current configuration and returns
 * an import holding the per-slot users, the errors in line order and a summary. ApplyUserCsv then
 * writes that import into the configuration. The bad-file cases show that an import with any error
 * leaves the configuration exactly as it was, so reading and applying can always be called in that
 * order.
 */
#include "files/UserCsv.h"
#include "model/KeypadCodeDoors.h"
#include "support/SampleDecoders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>

namespace {

using ::testing::ElementsAre;

// Byte-order mark that every export starts with; the import cases prepend it too, to show it is
// skipped before the header.
const QByteArray Bom = "\xEF\xBB\xBF";
// Header row as the export writes it, ending in CRLF like every exported row.
const QByteArray HeaderLine = "User,Code,Door 1,Door 2,Name,Note\r\n";

// A QOR2 series 3 (800 users in use) with a management code and a few users.
TDecoderConfiguration Site() {
  // The bad-file cases lean on these values: 9999 is refused as the management code, and 4545,
  // held by user 45, clashes with any row that gives it while leaving user 45 out of the file.
  TDecoderConfiguration config;
  Qor2Series3.ApplyTo(config);
  config.Settings.SetManagementCode("9999");
  config.UserCodes[1] = {"1111", omMomentary, omDisabled, "Alice Smith", ""};
  config.UserCodes[2] = {"2222", omToggle, omMomentary, "", ""};
  config.UserCodes[45] = {"4545", omMomentary, omMomentary, "Keeper", ""};
  return config;
}

// The expected rows show the export rules. The user number is padded to three digits. A cell
// holding a comma or a quote is wrapped in quotes, with inner quotes doubled. Slot 7 is kept
// because it has a note, slot 8 is dropped because it has neither code nor note, and UTF-8 text
// and a code like 1*# pass through unchanged.
TEST(UserCsvExport, ColumnsQuotingAndLineEnds) {
  TDecoderConfiguration config;
  Qor2Series3.ApplyTo(config);
  config.UserCodes[0] = {"0042", omMomentary, omToggle, "Smith, John", "Says \"hi\"; twice"};
  config.UserCodes[7] = {"", omToggle, omToggle, "", "Card lost"}; // no code, but a note
  config.UserCodes[8] = {"", omToggle, omToggle, "", ""};          // nothing to list
  config.UserCodes[12] = {"1*#", omDisabled, omDisabled, "J\xc3\xbcrgen", ""};
  EXPECT_EQ(UserCsvBytes(config),
            Bom + HeaderLine +
                "000,0042,Momentary,Toggle,\"Smith, John\",\"Says \"\"hi\"\"; twice\"\r\n"
                "007,,Toggle,Toggle,,Card lost\r\n"
                "012,1*#,Disabled,Disabled,J\xc3\xbcrgen,\r\n");
}

// A QOR1 series 1 has slots 000 to 399 in use, so slot 400 is left out even though it has a code
// and a name.
TEST(UserCsvExport, OnlyUsersInUse) {
  TDecoderConfiguration config;
  Qor1Series1.ApplyTo(config); // 400 in use
  config.UserCodes[399] = {"3990", omMomentary, omDisabled};
  config.UserCodes[400] = {"4000", omMomentary, omDisabled, "Gone"};
  EXPECT_EQ(UserCsvBytes(config), Bom + HeaderLine + "399,3990,Momentary,Disabled,,\r\n");
}

// Every slot filled with every kind of text the columns can carry.
TDecoderConfiguration EightHundredNamedUsers() {
  TDecoderConfiguration config;
  Qor2Series3.ApplyTo(config);
  config.Settings.SetManagementCode("9#*461593");
  // Plain text, a comma, quotes, a semicolon and non-ASCII UTF-8, so every quoting path of the
  // export is used.
  const std::array<std::string, 5> names{"Plain Name", "Smith, John", "Quote \"Q\" Person", "Semi; Colon",
                                         "Z\xc3\xbcrich \xe5\xbc\xa0\xe4\xbc\x9f \xf0\x9f\x94\x91"};
  for (int i = 0; i < MaxUsers; ++i) {
    TUserCode &user = config.UserCodes[static_cast<std::size_t>(i)];
    // Slots 3, 10, 17 and so on get no code but keep a name, so rows without a code must survive.
    // Every other code is "0" followed by 1000+i (slot 5 gets "01005"), which keeps all codes
    // distinct.
    user.Code = i % 7 == 3 ? std::string() : "0" + std::to_string(1000 + i);
    // Door 1 cycles every slot and door 2 every three slots, so each run of nine slots holds all
    // nine mode pairs.
    user.Output1Mode = static_cast<TOutputMode>(i % 3);
    user.Output2Mode = static_cast<TOutputMode>((i / 3) % 3);
    // The name goes through CleanUserText with the name limit before it is stored, so the exported
    // text is already in that form.
    user.Name =
        CleanUserText(names[static_cast<std::size_t>(i % 5)] + " " + std::to_string(i), MaxNameLength);
    // Odd slots get MaxNoteLength-4 copies of 'n' plus the four digits of 1000+i. For these slots
    // that makes the note exactly MaxNoteLength characters long, which tests the limit at its
    // edge.
    user.Note = i % 2 ? std::string(MaxNoteLength - 4, 'n') + std::to_string(1000 + i) : std::string();
  }
  return config;
}

TEST(UserCsvRoundTrip, EightHundredNamedUsersGiveTheSameSettingsFile) {
  const TDecoderConfiguration original = EightHundredNamedUsers();
  TDecoderConfiguration empty;
  Qor2Series3.ApplyTo(empty);
  // Only the users come from the CSV, so the management code must already match for the two
  // settings files to compare equal.
  empty.Settings.SetManagementCode("9#*461593");
  const TUserCsvImport import = ReadUserCsv(UserCsvBytes(original), empty);
  ASSERT_TRUE(import.Ok()) << import.Errors.front();
  EXPECT_EQ(import.Summary(), "800 users added, 0 changed, 0 unchanged");
  ApplyUserCsv(import, empty);
  EXPECT_EQ(SettingsFileBytes(empty), SettingsFileBytes(original));
}

TEST(UserCsvRoundTrip, ThroughFiles) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("users.csv"));
  const TDecoderConfiguration original = Site();
  // The file is written from the same configuration it is then read against. Each of the three
  // users therefore counts as unchanged.
  ASSERT_EQ(WriteUserCsvFile(path, original), TSaveResult::Saved);
  TUserCsvImport import;
  ASSERT_EQ(ReadUserCsvFile(path, original, import), TCsvOpenResult::Read);
  ASSERT_TRUE(import.Ok());
  EXPECT_EQ(import.Summary(), "0 users added, 0 changed, 3 unchanged");
  // A missing file is reported as OpenFailed, not as a parse error.
  EXPECT_EQ(ReadUserCsvFile(dir.filePath(QStringLiteral("missing.csv")), original, import),
            TCsvOpenResult::OpenFailed);
}

struct BadFile {
  const char *Name;
  QByteArray Rows; // after a comma-separated header line
  std::vector<std::string> Errors;
};

class UserCsvBadFileTest : public ::testing::TestWithParam<BadFile> {};

// Every file below also holds rows that would be valid on their own. The configuration must still
// equal its copy after ApplyUserCsv, because one error blocks the whole import.
TEST_P(UserCsvBadFileTest, ListsEveryFaultAndAppliesNothing) {
  TDecoderConfiguration config = Site();
  const TDecoderConfiguration before = config;
  const TUserCsvImport import = ReadUserCsv("User,Code,Door 1,Door 2,Name,Note\n" + GetParam().Rows, config);
  EXPECT_EQ(import.Errors, GetParam().Errors);
  ApplyUserCsv(import, config);
  EXPECT_EQ(config, before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UserCsvBadFileTest,
    ::testing::Values(
        BadFile{"ShortCode", "3,4444,,,,\n6,12,,,,\n", {"Line 3: code \"12\" is too short"}},
        BadFile{"CharacterOutsideTheKeypad",
                "3,12a4,,,,\n",
                {"Line 2: code \"12a4\" has a character other than 0-9, * and #"}},
        BadFile{"CodeStartingWithStar", "3,*123,,,,\n", {"Line 2: code \"*123\" starts with * or #"}},
        BadFile{"CodeTooLong", "3,1234567890,,,,\n", {"Line 2: code \"1234567890\" is too long"}},
        BadFile{"CodeGivenTwiceInTheFile",
                "3,5555,,,,\n4,6666,,,,\n5,5555,,,,\n",
                {"Line 4: code \"5555\" is also given on line 2"}},
        BadFile{"CodeHeldByAUserOutsideTheFile",
                "3,4545,,,,\n",
                {"Line 2: code \"4545\" is held by user 045, who is not in the file"}},
        BadFile{"ManagementCode", "3,9999,,,,\n", {"Line 2: code \"9999\" is the management code"}},
        BadFile{"UnknownModeWord",
                "3,3333,Sometimes,,,\n",
                {"Line 2: door 1 mode \"Sometimes\" is not Disabled, Momentary or Toggle"}},
        BadFile{"ModeNumberOutOfRange",
                "3,3333,,3,,\n",
                {"Line 2: door 2 mode \"3\" is not Disabled, Momentary or Toggle"}},
        BadFile{
            "UserOutOfRange", "800,3333,,,,\n", {"Line 2: user number \"800\" is out of range (000 to 799)"}},
        BadFile{"UserNotANumber",
                "-1,3333,,,,\nx,4444,,,,\n",
                {"Line 2: user number \"-1\" is not a number", "Line 3: user number \"x\" is not a number"}},
        BadFile{"UserMissing", ",3333,,,Ann,\n", {"Line 2: the user number is missing"}},
        BadFile{"UserGivenTwice",
                "3,3333,,,,\n03,4444,,,,\n",
                {"Line 3: user 003 is given twice (first on line 2)"}},
        BadFile{"NameOf41Characters",
                "3,3333,,," + QByteArray(41, 'x') + ",\n",
                {"Line 2: name is 41 characters long (at most 40)"}},
        BadFile{"NoteOf201Characters",
                "3,3333,,,," + QByteArray(201, 'x') + "\n",
                {"Line 2: note is 201 characters long (at most 200)"}},
        BadFile{"UnquotedCommaInAName",
                "3,3333,,,Smith, John,\n",
                {"Line 2: 7 cells, but the header has 6 (a separator inside a name must be quoted)"}},
        BadFile{"QuoteNeverClosed",
                "3,3333,,,\"Smith,\n4,4444,,,,\n",
                {"Line 2: a quoted cell is not closed, or a quote stands inside a cell"}},
        BadFile{"QuoteInsideAnUnquotedCell",
                "3,3333,,,Ann \"Jo\" Lee,\n",
                {"Line 2: a quoted cell is not closed, or a quote stands inside a cell"}},
        BadFile{"EveryFaultInLineOrder",
                "3,12,,,,\n4,4444,Often,,,\n5,4444,,,,\n900,1234,,,,\n",
                {"Line 2: code \"12\" is too short",
                 "Line 3: door 1 mode \"Often\" is not Disabled, Momentary or Toggle",
                 "Line 4: code \"4444\" is also given on line 3",
                 "Line 5: user number \"900\" is out of range (000 to 799)"}}),
    [](const auto &testCase) { return std::string(testCase.param.Name); });

struct BadHeader {
  const char *Name;
  // The whole file, header included.
  QByteArray File;
  std::vector<std::string> Errors;
};

class UserCsvBadHeaderTest : public ::testing::TestWithParam<BadHeader> {};

TEST_P(UserCsvBadHeaderTest, IsRefused) {
  EXPECT_EQ(ReadUserCsv(GetParam().File, Site()).Errors, GetParam().Errors);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UserCsvBadHeaderTest,
    ::testing::Values(
        BadHeader{"Empty", "", {"the file has no header row"}},
        BadHeader{"OnlyBlankLines", Bom + "\r\n\r\n,,\r\n", {"the file has no header row"}},
        BadHeader{"NoCodeColumn", "User,Name\n3,Ann\n", {"Line 1: the column \"Code\" is missing"}},
        BadHeader{"NoUserColumn", "\nCode,Name\n3333,Ann\n", {"Line 2: the column \"User\" is missing"}},
        BadHeader{"ColumnTwice", "User,Code,name,NAME\n", {"Line 1: the column \"Name\" is given twice"}}),
    [](const auto &testCase) { return std::string(testCase.param.Name); });

TEST(UserCsvImport, HeaderInAnyCaseAndOrderWithSemicolonsBomAndBlankLines) {
  TDecoderConfiguration config = Site();
  // The semicolon header, with spaces around its names, switches the separator to semicolons. A
  // quoted semicolon stays in the cell. The ";;;;" row is skipped, and the unknown Extra column is
  // listed in the summary.
  const QByteArray file = Bom + "\r\n  NOTE ; name;code;USER;Extra\r\n\r\n"
                                "\"Night; shift\";Bob;3333;3;ignored\r\n"
                                ";;;;\r\n"
                                ";Alice Smith;1112;1;\r\n";
  const TUserCsvImport import = ReadUserCsv(file, config);
  ASSERT_TRUE(import.Ok()) << import.Errors.front();
  // User 3 is new (added) and user 1 goes from 1111 to 1112 (changed); user 2 is not in the file
  // and is not counted.
  EXPECT_EQ(import.Summary(), "1 user added, 1 changed, 0 unchanged\nIgnored columns: Extra");
  ApplyUserCsv(import, config);
  // No door columns: a new code opens what a keypad entry would, the others keep their modes.
  const TCodeDoors keypad = KeypadCodeDoors(config);
  EXPECT_EQ(config.UserCodes[3],
            (TUserCode{"3333", keypad.Output1Mode, keypad.Output2Mode, "Bob", "Night; shift"}));
  // User 1 keeps its modes because the file has no door columns.
  EXPECT_EQ(config.UserCodes[1], (TUserCode{"1112", omMomentary, omDisabled, "Alice Smith", ""}));
  // A user missing from the file is left untouched.
  EXPECT_EQ(config.UserCodes[2], Site().UserCodes[2]);
}

TEST(UserCsvImport, EmptyCodeBlanksModesAsWordsOrNumbersAndCodesMayMove) {
  TDecoderConfiguration config = Site();
  // 1111 moves from user 1 to user 2, 2222 to user 1, 4545 goes from user 45 to user 46.
  const QByteArray file = "user,code,door 1,door 2\n"
                          "1,2222,toggle,2\n"
                          "2, 1111 ,0,MOMENTARY\n"
                          "45,,,\n"
                          "46,4545,1,\n";
  const TUserCsvImport import = ReadUserCsv(file, config);
  ASSERT_TRUE(import.Ok()) << import.Errors.front();
  // User 46 is added and users 1, 2 and 45 are changed.
  EXPECT_EQ(import.Summary(), "1 user added, 3 changed, 0 unchanged");
  ApplyUserCsv(import, config);
  // Both "toggle" in lower case and the number 2 give Toggle; the numbers 0, 1 and 2 map to
  // Disabled, Momentary and Toggle.
  EXPECT_EQ(config.UserCodes[1], (TUserCode{"2222", omToggle, omToggle, "Alice Smith", ""}));
  // The spaces around " 1111 " are trimmed.
  EXPECT_EQ(config.UserCodes[2], (TUserCode{"1111", omDisabled, omMomentary}));
  // An empty code cell clears the code, while empty door cells and the missing Name column keep
  // what user 45 had.
  EXPECT_EQ(config.UserCodes[45], (TUserCode{"", omMomentary, omMomentary, "Keeper", ""}));
  // A new code given one door leaves the other Disabled.
  EXPECT_EQ(config.UserCodes[46], (TUserCode{"4545", omMomentary, omDisabled}));
}

// A code given to a blank user without a door opens the doors a keypad entry would give it;
// doors the file gives, even Disabled, and the modes of users who had a code stay.
struct TNewCodeDoorsCase {
  const char *Name;
  TSampleDecoder Decoder;
  const char *File;
  // Slot whose door modes are compared after the import.
  int Slot;
  TOutputMode Door1, Door2;
};

class UserCsvNewCodeDoorsTest : public ::testing::TestWithParam<TNewCodeDoorsCase> {};

TEST_P(UserCsvNewCodeDoorsTest, TakesTheKeypadsDoorsOnlyWhenGivenNone) {
  const TNewCodeDoorsCase &c = GetParam();
  TDecoderConfiguration config;
  c.Decoder.ApplyTo(config);
  // On a series 3 the Default Code Mode's doors: both toggle.
  config.Settings.DefaultCodeMode = 1;
  ASSERT_EQ(KeypadCodeDoors(config).Output1Mode, config.IsSeries3() ? omToggle : omMomentary);
  // User 1 already has a code, so the CodeChangedKeepsItsModes case changes only its code.
  config.UserCodes[1] = {"1111", omToggle, omDisabled, "", ""};
  const TUserCsvImport import = ReadUserCsv(c.File, config);
  ASSERT_TRUE(import.Ok()) << import.Errors.front();
  ApplyUserCsv(import, config);
  const TUserCode &user = config.UserCodes[static_cast<std::size_t>(c.Slot)];
  EXPECT_EQ(user.Output1Mode, c.Door1);
  EXPECT_EQ(user.Output2Mode, c.Door2);
}

// A series 2 keypad entry gives Momentary and Disabled. Empty door cells count as no doors given,
// while "0,0", or a single door given, is taken as written and not filled in from the keypad.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserCsvNewCodeDoorsTest,
    ::testing::Values(TNewCodeDoorsCase{"NoDoorColumnsSeries3", Qor2Series3, "User,Code\n5,5555\n", 5,
                                        omToggle, omToggle},
                      TNewCodeDoorsCase{"NoDoorColumnsSeries2", Qor2Series2, "User,Code\n5,5555\n", 5,
                                        omMomentary, omDisabled},
                      TNewCodeDoorsCase{"EmptyDoorCells", Qor2Series2, "User,Code,Door 1,Door 2\n5,5555,,\n",
                                        5, omMomentary, omDisabled},
                      TNewCodeDoorsCase{"DisabledGiven", Qor2Series2, "User,Code,Door 1,Door 2\n5,5555,0,0\n",
                                        5, omDisabled, omDisabled},
                      TNewCodeDoorsCase{"OneDoorGiven", Qor2Series2,
                                        "User,Code,Door 1,Door 2\n5,5555,,toggle\n", 5, omDisabled, omToggle},
                      TNewCodeDoorsCase{"CodeChangedKeepsItsModes", Qor2Series2, "User,Code\n1,1112\n", 1,
                                        omToggle, omDisabled}),
    [](const auto &caseInfo) { return std::string(caseInfo.param.Name); });

TEST(UserCsvImport, QuotedLineBreaksKeepLineNumbersAndBecomeBlanks) {
  TDecoderConfiguration config = Site();
  const QByteArray file = "User,Code,Note\r\n"
                          "3,3333,\"first\r\nsecond\nthird\"\r\n"
                          "4,12,\r\n";
  const TUserCsvImport import = ReadUserCsv(file, config);
  EXPECT_THAT(import.Errors, ElementsAre("Line 5: code \"12\" is too short"));
  // The file is cut before the bad row, so the good part can be checked on its own.
  const TUserCsvImport good = ReadUserCsv(file.left(file.indexOf("4,12")), config);
  ASSERT_TRUE(good.Ok());
  EXPECT_EQ(good.Users[3].Note, "first  second third");
}

TEST(UserCsvImport, ShortRowsLeaveWhatTheyDoNotReach) {
  TDecoderConfiguration config = Site();
  // A row of only a user number has no Code cell and is refused.
  const TUserCsvImport import = ReadUserCsv("User,Code,Door 1,Name\n1,1111\n3\n", config);
  EXPECT_THAT(import.Errors, ElementsAre("Line 3: the row has no Code cell"));
  const TUserCsvImport good = ReadUserCsv("User,Code,Door 1,Name\n1,1111\n", config);
  ASSERT_TRUE(good.Ok());
  // The row "1,1111" ends before Door 1 and Name, so those fields keep the user's current values
  // and the user counts as unchanged.
  EXPECT_EQ(good.Users[1], config.UserCodes[1]);
  EXPECT_EQ(good.Summary(), "0 users added, 0 changed, 1 unchanged");
}

TEST(UserCsvImport, CountsAgainstTheUsersInUse) {
  TDecoderConfiguration config;
  Qor1Series3.ApplyTo(config); // QOR1 series 3: 600 in use
  // Slot 700 is beyond the 600 slots in use on this decoder.
  config.UserCodes[700].Code = "7000";
  // The range in the message follows the slots in use: 000 to 599 here.
  EXPECT_THAT(ReadUserCsv("User,Code\n600,1234\n", config).Errors,
              ElementsAre("Line 2: user number \"600\" is out of range (000 to 599)"));
  // A code held by a slot beyond those in use clashes with nothing.
  EXPECT_TRUE(ReadUserCsv("User,Code\n599,7000\n", config).Ok());
}

} // namespace
