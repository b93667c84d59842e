// CSV user lists made to do harm: names that a spreadsheet would run as formulas, escape
// sequences aimed at a terminal, millions of bad lines, and sources that never end.

#include "files/UserCsv.h"
#include "support/CaseName.h"
#include "support/PeakMemory.h"
#include "support/SampleDecoders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>

#include <string>

namespace {

using ::testing::ElementsAre;

const QByteArray Bom = "\xEF\xBB\xBF";
const QByteArray HeaderLine = "User,Code,Door 1,Door 2,Name,Note\r\n";

TDecoderConfiguration Site() {
  TDecoderConfiguration config;
  Qor2Series3.ApplyTo(config);
  config.Settings.SetManagementCode("9999");
  return config;
}

struct TSpreadsheetText {
  const char *Name;
  std::string Text; // a name, and the same as a note
  QByteArray Cell;  // as the export writes it
};

class SpreadsheetTextTest : public testing::TestWithParam<TSpreadsheetText> {};

TEST_P(SpreadsheetTextTest, IsWrittenSafelyAndReadsBackExactly) {
  TDecoderConfiguration config = Site();
  config.UserCodes[3] = {"3333", omMomentary, omDisabled, GetParam().Text, GetParam().Text};
  const QByteArray exported = UserCsvBytes(config);
  const QByteArray cell = GetParam().Cell;
  EXPECT_EQ(exported, Bom + HeaderLine + "003,3333,Momentary,Disabled," + cell + ',' + cell + "\r\n");

  TDecoderConfiguration read = Site();
  const TUserCsvImport import = ReadUserCsv(exported, read);
  ASSERT_TRUE(import.Ok()) << import.Errors.front();
  EXPECT_EQ(import.Users[3].Name, GetParam().Text);
  EXPECT_EQ(import.Users[3].Note, GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SpreadsheetTextTest,
    testing::Values(TSpreadsheetText{"Equals", "=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
                    TSpreadsheetText{"Plus", "+1", "'+1"}, TSpreadsheetText{"Minus", "-1+1", "'-1+1"},
                    TSpreadsheetText{"At", "@SUM(A1)", "'@SUM(A1)"},
                    TSpreadsheetText{"MarkThenEquals", "'=x", "''=x"},
                    TSpreadsheetText{"TwoMarks", "''", "'''"}, TSpreadsheetText{"MarkAlone", "'", "'"},
                    TSpreadsheetText{"MarkThenText", "'quoted' name", "'quoted' name"},
                    TSpreadsheetText{"MarkThenBlank", "' =x", "' =x"},
                    TSpreadsheetText{"EqualsInside", "a=b", "a=b"},
                    TSpreadsheetText{"Ordinary", "Alice Smith", "Alice Smith"}),
    CaseName);

// The model keeps names cleaned, but the export does not rely on it.
TEST(UserCsvExport, MarksATextStartingWithATabOrACarriageReturn) {
  TDecoderConfiguration config = Site();
  config.UserCodes[3] = {"3333", omMomentary, omDisabled, "\t=1+1", "\r=1+1"};
  EXPECT_EQ(UserCsvBytes(config), Bom + HeaderLine + "003,3333,Momentary,Disabled,'\t=1+1,\"'\r=1+1\"\r\n");
}

TEST(UserCsvImport, KeepsAMarkThatNoExportWrote) {
  const TUserCsvImport import = ReadUserCsv("User,Code,Name,Note\n3,3333,'=x,'Tis\n", Site());
  ASSERT_TRUE(import.Ok()) << import.Errors.front();
  EXPECT_EQ(import.Users[3].Name, "=x");
  EXPECT_EQ(import.Users[3].Note, "'Tis");
}

// A full-length name that the export marks still fits when read back.
TEST(UserCsvImport, TheMarkDoesNotCountAgainstTheLength) {
  TDecoderConfiguration config = Site();
  config.UserCodes[3] = {"3333", omMomentary, omDisabled, "=" + std::string(MaxNameLength - 1, 'n'), ""};
  const TUserCsvImport import = ReadUserCsv(UserCsvBytes(config), Site());
  ASSERT_TRUE(import.Ok()) << import.Errors.front();
  EXPECT_EQ(import.Users[3].Name, config.UserCodes[3].Name);
}

TEST(UserCsvImport, ShowsControlCharactersOfTheFileInItsFaults) {
  const TUserCsvImport import =
      ReadUserCsv("User,Code,Door 1\n\x1b]0;owned\x07,12\x1b[2J,\"x\r\ny\"\n", Site());
  EXPECT_THAT(import.Errors,
              ElementsAre("Line 2: user number \"\\x1b]0;owned\\x07\" is not a number",
                          "Line 2: code \"12\\x1b[2J\" has a character other than 0-9, * and #",
                          "Line 2: door 1 mode \"x\\x0d\\x0ay\" is not Disabled, Momentary or Toggle"));
}

TEST(UserCsvImport, KeepsTheFirstHundredFaultsInLineOrderAndCountsTheRest) {
  // The clash with the management code on line 2 is found only after every row was read.
  QByteArray file = "User,Code\n1,9999\n";
  for (int line = 3; line <= 1002; ++line)
    file += "x,1234\n";
  const TUserCsvImport import = ReadUserCsv(file, Site());
  EXPECT_FALSE(import.Ok());
  EXPECT_EQ(import.ErrorCount, 1001U);
  ASSERT_EQ(import.Errors.size(), MaxKeptUserCsvErrors);
  EXPECT_EQ(import.Errors.front(), "Line 2: code \"9999\" is the management code");
  EXPECT_EQ(import.Errors.back(), "Line 101: user number \"x\" is not a number");
  const std::vector<std::string> listed = import.ErrorLines(3);
  EXPECT_THAT(listed, ElementsAre("Line 2: code \"9999\" is the management code",
                                  "Line 3: user number \"x\" is not a number",
                                  "Line 4: user number \"x\" is not a number", "... and 998 more"));
  EXPECT_EQ(import.ErrorLines().back(), "... and 901 more");
}

TEST(UserCsvImport, MillionsOfBadLinesTakeBoundedMemory) {
  QByteArray file = "User,Code\n";
  file.reserve(MaxUserCsvFileSize);
  while (file.size() + 2 <= MaxUserCsvFileSize)
    file += "x\n";
  const std::optional<long> peakBefore = PeakResidentKb();
  const TUserCsvImport import = ReadUserCsv(file, Site());
  const std::optional<long> peakAfter = PeakResidentKb();
  EXPECT_EQ(import.Errors.size(), MaxKeptUserCsvErrors);
  // Each "x" row has two: no number, no code.
  EXPECT_EQ(import.ErrorCount, static_cast<std::size_t>(MaxUserCsvFileSize - 10));
  if (peakBefore && peakAfter) {
    EXPECT_LT(*peakAfter - *peakBefore, 100 * 1024)
        << "checking grew the peak memory by " << *peakAfter - *peakBefore << " kB";
  }
}

// A device tells no size; it is refused past the bound rather than read up to it and cut.
TEST(UserCsvImport, ASourceWithoutASizeIsBoundedLikeAFile) {
  if (!QFile::exists(QStringLiteral("/dev/zero")))
    GTEST_SKIP() << "no /dev/zero here";
  TUserCsvImport import;
  EXPECT_EQ(ReadUserCsvFile(QStringLiteral("/dev/zero"), Site(), import), TCsvOpenResult::TooLarge);
}

} // namespace
