/*
 * Tests how the settings file carries per-user name and note lines and the site name, decoder name
 * and decoder note lines. Configurations from Named and NamedDecoder are written with
 * SettingsFileBytes, read back with ReadSettingsBytes and compared as bytes or as whole
 * configurations. Parameterized cases put Header before a single line and read it into a
 * configuration that already holds old text. Only the text that line addresses may change: it is
 * trimmed of blanks, control characters become blanks, invalid UTF-8 is replaced, and the result
 * is cut to a length limit.
 */
#include "files/SettingsFile.h"
#include "support/SampleDecoders.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// The writer's output begins with these two lines, so the single-line cases below put them first
// and the reader takes the bytes as a settings file.
const QByteArray Header = "[QOR SETTINGS FILES]\n\n";

// A file that fails to open is reported as a non-fatal failure naming it; readAll then gives empty
// bytes, which callers check with ASSERT_FALSE(isEmpty).
QByteArray Fixture(const char *name) {
  QFile file(QStringLiteral(KEBQOR_SOURCE_DIR "/tests/files/data/") + QString::fromLatin1(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return file.readAll();
}

// Slot 0 has a name and no note, slot 13 a note and no code, and slots 450 and 799 have both
// texts, some of them multibyte UTF-8. Under Qor2Series3, User799 is the last user line written,
// so the text lines come straight after it. Slot 13's note keeps a " = " inside its value.
TDecoderConfiguration Named() {
  TDecoderConfiguration config;
  Qor2Series3.ApplyTo(config);
  config.UserCodes[0] = {"1000", omMomentary, omDisabled, "Alice Smith", ""};
  config.UserCodes[13] = {"", omDisabled, omDisabled, "", "Spare card = desk 2"};
  config.UserCodes[450] = {"4500", omToggle, omToggle, "J\xc3\xbcrgen M\xc3\xbcller",
                           "Caf\xc3\xa9, B\xc3\xa4"
                           "ckerei"};
  config.UserCodes[799] = {"7990", omToggle, omToggle, "Last", "Leaves in May"};
  return config;
}

// A file written by the program before names existed: it must still be written byte for byte
// the same after reading it, with no name or note line.
TEST(SettingsFileUserText, FileWithoutNamesIsWrittenAsBefore) {
  const QByteArray before = Fixture("WithoutNames.qor");
  ASSERT_FALSE(before.isEmpty());
  TDecoderConfiguration config;
  ASSERT_EQ(ReadSettingsBytes(before, config), TLoadResult::Loaded);
  EXPECT_EQ(SettingsFileBytes(config), before);
}

TEST(SettingsFileUserText, LinesFollowTheUserLinesInUserOrder) {
  // Name and note lines follow the last user line in slot order, the name before the note. A slot
  // gets a line only for text it has, so slot 0 has no note line and slot 13 no name line. Toggle
  // is written as 2.
  const QByteArray bytes = SettingsFileBytes(Named());
  const QByteArray tail = "User799 = 7990, 2, 2\n"
                          "Name000 = Alice Smith\n"
                          "Note013 = Spare card = desk 2\n"
                          "Name450 = J\xc3\xbcrgen M\xc3\xbcller\n"
                          "Note450 = Caf\xc3\xa9, B\xc3\xa4"
                          "ckerei\n"
                          "Name799 = Last\n"
                          "Note799 = Leaves in May\n";
  EXPECT_TRUE(bytes.endsWith(tail)) << bytes.right(tail.size()).toStdString();
}

TEST(SettingsFileUserText, NamesOfSlotsBeyondThoseInUseAreKept) {
  TDecoderConfiguration config = Named();
  // Under Qor1Series1 the user lines stop at User399, yet the Name and Note lines of slots 450 and
  // 799 are still written, straight after it.
  Qor1Series1.ApplyTo(config); // 400 in use
  const QByteArray bytes = SettingsFileBytes(config);
  EXPECT_TRUE(bytes.contains("\nUser399 = , 0, 0\nName000 = Alice Smith\n"));
  EXPECT_FALSE(bytes.contains("User450"));
  EXPECT_TRUE(bytes.endsWith("Name799 = Last\nNote799 = Leaves in May\n"));
}

TEST(SettingsFileUserText, NamesSurviveWriteAndRead) {
  const TDecoderConfiguration original = Named();
  TDecoderConfiguration read;
  // Reading into a default configuration must restore every field, and writing the result again
  // must give the same bytes.
  ASSERT_EQ(ReadSettingsBytes(SettingsFileBytes(original), read), TLoadResult::Loaded);
  EXPECT_EQ(read, original);
  EXPECT_EQ(SettingsFileBytes(read), SettingsFileBytes(original));
}

// A text stored without cleaning still cannot break the file into extra lines.
TEST(SettingsFileUserText, WriterCleansWhatItWrites) {
  TDecoderConfiguration config;
  // Written raw, the leading blank and the LF would put a forged User002 line into the file.
  config.UserCodes[2].Name = " Eve\nUser002 = 666, 1, 1";
  const QByteArray bytes = SettingsFileBytes(config);
  // The blank is trimmed and the LF becomes a blank, so the forged text stays inside the Name002
  // value.
  EXPECT_TRUE(bytes.endsWith("\nName002 = Eve User002 = 666, 1, 1\n"));
  TDecoderConfiguration read;
  ReadSettingsBytes(bytes, read);
  // User 2's code stays empty, so no User002 line was read from the name.
  EXPECT_EQ(read.UserCodes[2].Code, "");
}

// One parameterized line, the slot it should change, and the name and note that slot must hold
// after reading.
struct TextLineCase {
  const char *Name;
  QByteArray Line;
  int Slot; // -1: no slot changes
  std::string UserName;
  std::string Note;
};

class UserTextLineTest : public ::testing::TestWithParam<TextLineCase> {};

TEST_P(UserTextLineTest, TakesTheUserIndexRuleAndTheLimits) {
  TDecoderConfiguration config;
  // Slot 12 holds both an old name and an old note, so a case that sets one shows that the other
  // is kept.
  Qor1Series1.ApplyTo(config); // 400 in use: the index is not compared with it
  config.UserCodes[12] = {"999", omToggle, omToggle, "Old", "Old note"};
  // The expected configuration is the one from before reading, with only the case's slot changed.
  // A slot that had no text, such as 5 or 799, expects an empty note, and Slot -1 expects nothing
  // changed.
  TDecoderConfiguration expected = config;
  if (GetParam().Slot >= 0) {
    TUserCode &user = expected.UserCodes[static_cast<std::size_t>(GetParam().Slot)];
    user.Name = GetParam().UserName;
    user.Note = GetParam().Note;
  }
  // The line ends with LF, as each line of the writer's output does.
  ReadSettingsBytes(Header + GetParam().Line + "\n", config);
  EXPECT_EQ(config, expected);
}

// Long200 is what NoteCutTo200 expects once its 205 bytes are cut.
const std::string Long200 = std::string(200, 'n');

// The index is read from at most three digits, so Name0123 addresses slot 12 and Name5 slot 5.
// Slot 799 is taken even though only 400 users are in use, while 800 is ignored. Values are
// trimmed but keep inner equals signs. Names are cut to 40 and notes to 200. The byte 0xFC becomes
// the replacement character, and a tab and a 0x01 each become one blank.
INSTANTIATE_TEST_SUITE_P(
    Lines, UserTextLineTest,
    ::testing::Values(
        TextLineCase{"Name", "Name012 = Alice", 12, "Alice", "Old note"},
        TextLineCase{"Note", "Note012 =  Night shift  ", 12, "Old", "Night shift"},
        TextLineCase{"SingleDigitIndex", "Name5 = Eve", 5, "Eve", ""},
        TextLineCase{"FourDigitsUseThree", "Name0123 = Eve", 12, "Eve", "Old note"},
        TextLineCase{"BeyondUsersInUse", "Name799 = Zed", 799, "Zed", ""},
        TextLineCase{"IndexOutOfRange", "Name800 = Zed", -1, "", ""},
        TextLineCase{"IndexNotANumber", "NameABC = Zed", -1, "", ""},
        TextLineCase{"KeysAreCaseSensitive", "name012 = Zed", -1, "", ""},
        TextLineCase{"EmptyValueClears", "Name012 =", 12, "", "Old note"},
        TextLineCase{"ValueKeepsEqualsSigns", "Note012 = a = b", 12, "Old", "a = b"},
        TextLineCase{"NameCutTo40", "Name012 = " + QByteArray(41, 'x'), 12, std::string(40, 'x'), "Old note"},
        TextLineCase{"NoteCutTo200", "Note012 = " + QByteArray(205, 'n'), 12, "Old", Long200},
        TextLineCase{"InvalidUtf8", "Name012 = M\xfcller", 12, "M\xef\xbf\xbdller", "Old note"},
        TextLineCase{"ControlsBecomeBlanks", "Name012 = Ann\tLee\x01Jr", 12, "Ann Lee Jr", "Old note"}),
    [](const auto &testCase) { return std::string(testCase.param.Name); });

} // namespace

namespace {

// Adds the site name, decoder name and decoder note, in that brace order, on top of Named's users.
TDecoderConfiguration NamedDecoder() {
  TDecoderConfiguration config = Named();
  config.Names = {"Smith St Office", "Front door", "Keypad by the lift, replaced 2026"};
  return config;
}

TEST(SettingsFileDecoderNames, LinesFollowTheSettingLines) {
  const QByteArray bytes = SettingsFileBytes(NamedDecoder());
  // The three name lines sit between the last setting line, OP2TwoCodesTime, and the first user
  // line.
  EXPECT_TRUE(bytes.contains("\nOP2TwoCodesTime = 60\n"
                             "SiteName = Smith St Office\n"
                             "DecoderName = Front door\n"
                             "DecoderNote = Keypad by the lift, replaced 2026\n"
                             "User000 = 1000, 1, 0\n"))
      << bytes.left(1200).toStdString();
}

TEST(SettingsFileDecoderNames, OnlyTheNamesThatAreSetAreWritten) {
  TDecoderConfiguration config;
  config.Names.Decoder = "Gate";
  const QByteArray bytes = SettingsFileBytes(config);
  EXPECT_TRUE(bytes.contains("\nDecoderName = Gate\n"));
  EXPECT_FALSE(bytes.contains("SiteName"));
  EXPECT_FALSE(bytes.contains("DecoderNote"));
  // With false as the second argument, the output ends with the decoder name line, so nothing is
  // written after it.
  EXPECT_TRUE(SettingsFileBytes(config, false).endsWith("DecoderName = Gate\n"));
}

TEST(SettingsFileDecoderNames, SurviveWriteAndRead) {
  const TDecoderConfiguration original = NamedDecoder();
  TDecoderConfiguration read;
  ASSERT_EQ(ReadSettingsBytes(SettingsFileBytes(original), read), TLoadResult::Loaded);
  EXPECT_EQ(read.Names, original.Names);
  EXPECT_EQ(read, original);
  EXPECT_EQ(SettingsFileBytes(read), SettingsFileBytes(original));
}

// The lines take the place of nothing the file had: everything else reads as it did.
TEST(SettingsFileDecoderNames, TheRestOfTheFileReadsAsWithoutThem) {
  TDecoderConfiguration unnamed = Named();
  TDecoderConfiguration read;
  ASSERT_EQ(ReadSettingsBytes(SettingsFileBytes(NamedDecoder()), read), TLoadResult::Loaded);
  // After clearing the names, the configuration matches Named, so the name lines changed no other
  // field.
  read.Names = {};
  EXPECT_EQ(read, unnamed);
}

// A file without the lines leaves the names there are, as every line it lacks does.
TEST(SettingsFileDecoderNames, FileWithoutThemKeepsTheNames) {
  TDecoderConfiguration config = NamedDecoder();
  // The file from Named has no name lines, so the reader leaves the three names that config
  // already held.
  ASSERT_EQ(ReadSettingsBytes(SettingsFileBytes(Named()), config), TLoadResult::Loaded);
  EXPECT_EQ(config.Names, NamedDecoder().Names);
}

// Text stored without cleaning still cannot add a line to the file.
TEST(SettingsFileDecoderNames, WriterCleansWhatItWrites) {
  TDecoderConfiguration config;
  // A leading blank, an LF that would start a forged ManagementCode line, and a trailing CR.
  config.Names.Site = " Depot\nManagementCode = 1234\r";
  config.Names.Decoder = std::string(70, 'd');
  const QByteArray bytes = SettingsFileBytes(config);
  // The value is trimmed, the LF turned into a blank and the CR gone, so the forged line stays
  // inside the SiteName value; the 70-character decoder name is cut to 60.
  EXPECT_TRUE(bytes.contains("\nSiteName = Depot ManagementCode = 1234\n"));
  EXPECT_TRUE(bytes.contains("\nDecoderName = " + QByteArray(60, 'd') + "\n"));
  TDecoderConfiguration read;
  ReadSettingsBytes(bytes, read);
  // The management code stays empty, so no setting line was read from the site name.
  EXPECT_EQ(read.Settings.ManagementCode(), "");
}

struct NameLineCase {
  const char *Name;
  QByteArray Line;
  TDecoderNames Expected;
};

class DecoderNameLineTest : public ::testing::TestWithParam<NameLineCase> {};

TEST_P(DecoderNameLineTest, IsCleanedAndCut) {
  TDecoderConfiguration config;
  // All three names start old, so each case shows which one its line replaced and that the others
  // are kept.
  config.Names = {"Old site", "Old door", "Old note"};
  TDecoderConfiguration expected = config;
  expected.Names = GetParam().Expected;
  ReadSettingsBytes(Header + GetParam().Line + "\n", config);
  EXPECT_EQ(config, expected);
}

// Joins text times times; zero or fewer times gives an empty string.
std::string Repeated(const std::string &text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i)
    repeated += text;
  return repeated;
}

const std::string Cut60 = std::string(60, 's');
const std::string Cut200 = std::string(200, 'n');

// Site and decoder names are cut to 60 and notes to 200. 61 é characters (122 bytes) become 60
// (120 bytes), so the limit counts characters, not bytes. Keys are case-sensitive, an empty value
// clears the name, and a value keeps inner equals signs.
INSTANTIATE_TEST_SUITE_P(
    Lines, DecoderNameLineTest,
    ::testing::Values(
        NameLineCase{"Site", "SiteName =  Smith St Office ", {"Smith St Office", "Old door", "Old note"}},
        NameLineCase{"Decoder", "DecoderName = Front door", {"Old site", "Front door", "Old note"}},
        NameLineCase{"Note", "DecoderNote = a = b", {"Old site", "Old door", "a = b"}},
        NameLineCase{"EmptyValueClears", "DecoderName =", {"Old site", "", "Old note"}},
        NameLineCase{"KeysAreCaseSensitive", "sitename = X", {"Old site", "Old door", "Old note"}},
        NameLineCase{"SiteCutTo60", "SiteName = " + QByteArray(61, 's'), {Cut60, "Old door", "Old note"}},
        NameLineCase{"DecoderCutTo60CharactersNotBytes",
                     "DecoderName = " + QByteArray::fromStdString(Repeated("\xc3\xa9", 61)),
                     {"Old site", Repeated("\xc3\xa9", 60), "Old note"}},
        NameLineCase{
            "NoteCutTo200", "DecoderNote = " + QByteArray(205, 'n'), {"Old site", "Old door", Cut200}},
        NameLineCase{"InvalidUtf8", "SiteName = M\xfcller", {"M\xef\xbf\xbdller", "Old door", "Old note"}},
        NameLineCase{"ControlsBecomeBlanks",
                     "DecoderName = Door\t1\x01"
                     "A",
                     {"Old site", "Door 1 A", "Old note"}}),
    [](const auto &testCase) { return std::string(testCase.param.Name); });

} // namespace
