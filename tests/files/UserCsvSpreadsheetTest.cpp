// User lists as spreadsheets write them: in Windows-1252 or UTF-8 with or without a byte-order
// mark, with columns of their own, and with codes whose leading zeros a spreadsheet dropped.

#include "files/UserCsv.h"
#include "support/CaseName.h"
#include "support/SampleDecoders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The UTF-8 byte-order mark that the Utf8WithMark file starts with.
const QByteArray Bom = "\xEF\xBB\xBF";

// A QOR2 series 3 with a management code and one user.
TDecoderConfiguration Site() {
  TDecoderConfiguration config;
  Qor2Series3.ApplyTo(config);
  config.Settings.SetManagementCode("9999");
  // User 1 holds 1111, so a row for user 1 counts as changed or unchanged rather than added.
  config.UserCodes[1] = {"1111", omMomentary, omDisabled, "Alice Smith", ""};
  return config;
}

// One file's bytes with what reading it must give: user 3's name, the encoding reported and the
// whole summary text.
struct TEncodedFile {
  const char *Name;
  QByteArray File;
  std::string UserName; // of user 3, as UTF-8
  TCsvEncoding Encoding;
  std::string Summary;
};

class UserCsvEncodingTest : public testing::TestWithParam<TEncodedFile> {};

TEST_P(UserCsvEncodingTest, NamesReadRightAndTheSummarySaysHowItWasRead) {
  // Summary gains a "Read as Windows-1252" line only when the file was read that way.
  const TUserCsvImport import = ReadUserCsv(GetParam().File, Site());
  ASSERT_TRUE(import.Ok()) << import.Errors.front();
  EXPECT_EQ(import.Users[3].Name, GetParam().UserName);
  EXPECT_EQ(import.Encoding, GetParam().Encoding);
  EXPECT_EQ(import.Summary(), GetParam().Summary);
}

// The Windows1252 case also uses semicolons as separators. Its one-byte letters must yield the
// same UTF-8 name as the two-byte forms in the UTF-8 cases. The Utf8CutShort file ends in a lone
// 0xC3 with no byte after it, so it is read as Windows-1252, and that byte becomes the two bytes
// C3 83.
INSTANTIATE_TEST_SUITE_P(
    Files, UserCsvEncodingTest,
    testing::Values(
        TEncodedFile{"Utf8WithMark", Bom + "User,Code,Name\r\n3,3333,J\xc3\xbcrgen Wei\xc3\x9f\r\n",
                     "J\xc3\xbcrgen Wei\xc3\x9f", TCsvEncoding::Utf8, "1 user added, 0 changed, 0 unchanged"},
        TEncodedFile{"Utf8WithoutMark", "User,Code,Name\r\n3,3333,J\xc3\xbcrgen Wei\xc3\x9f\r\n",
                     "J\xc3\xbcrgen Wei\xc3\x9f", TCsvEncoding::Utf8, "1 user added, 0 changed, 0 unchanged"},
        TEncodedFile{"Windows1252", "User;Code;Name\r\n3;3333;J\xfcrgen Wei\xdf\r\n",
                     "J\xc3\xbcrgen Wei\xc3\x9f", TCsvEncoding::Windows1252,
                     "1 user added, 0 changed, 0 unchanged\nRead as Windows-1252"},
        // The bytes where Windows-1252 and Latin-1 differ: the euro sign, curly quotes, S caron.
        TEncodedFile{"Windows1252AboveLatin1", "User,Code,Name\r\n3,3333,\"\x93\x80 5\x94 \x8a\x9a\"\r\n",
                     "\xe2\x80\x9c\xe2\x82\xac 5\xe2\x80\x9d \xc5\xa0\xc5\xa1", TCsvEncoding::Windows1252,
                     "1 user added, 0 changed, 0 unchanged\nRead as Windows-1252"},
        // A lone byte of 0x80 and above cannot begin a UTF-8 character: the whole file is 1252,
        // its other cells and its header included.
        TEncodedFile{"Windows1252Header", "User,Code,Name,Abteilung f\xfcr\r\n3,3333,Ren\xe9,\r\n",
                     "Ren\xc3\xa9", TCsvEncoding::Windows1252,
                     "1 user added, 0 changed, 0 unchanged\nRead as Windows-1252\n"
                     "Ignored columns: Abteilung f\xc3\xbcr"},
        // UTF-8 cut in the middle of a character is not UTF-8.
        TEncodedFile{"Utf8CutShort", "User,Code,Name\r\n3,3333,Ann \xc3", "Ann \xc3\x83",
                     TCsvEncoding::Windows1252,
                     "1 user added, 0 changed, 0 unchanged\nRead as Windows-1252"}),
    CaseName);

// A UTF-8 file longer than the pieces it is checked in, with a character across every
// boundary, is still UTF-8.
TEST(UserCsvImport, LongUtf8FileIsUtf8Throughout) {
  // Over 300 KiB of two-byte characters in one quoted note. Misjudging a character split at any
  // piece boundary would turn the whole file into Windows-1252.
  QByteArray file = "User,Code,Note\r\n3,3333,\"";
  while (file.size() < 300 * 1024)
    file += "\xc3\xbc";
  file += "\"\r\n";
  const TUserCsvImport import = ReadUserCsv(file, Site());
  EXPECT_EQ(import.Encoding, TCsvEncoding::Utf8);
}

// Rows after the header, the short codes expected as file line and code, and the summary.
struct TShortCodesCase {
  const char *Name;
  QByteArray Rows; // after the header "User,Code"
  std::vector<TShortCode> ShortCodes;
  std::string Summary;
};

class UserCsvShortCodesTest : public testing::TestWithParam<TShortCodesCase> {};

TEST_P(UserCsvShortCodesTest, AreTakenButListed) {
  TDecoderConfiguration config = Site();
  const TUserCsvImport import = ReadUserCsv("User,Code\n" + GetParam().Rows, config);
  ASSERT_TRUE(import.Ok()) << import.Errors.front();
  EXPECT_EQ(import.ShortCodes, GetParam().ShortCodes);
  EXPECT_EQ(import.Summary(), GetParam().Summary);
  // After applying, each listed short code is found in some slot, so short codes are reported, not
  // refused.
  ApplyUserCsv(import, config);
  for (const TShortCode &code : GetParam().ShortCodes)
    EXPECT_TRUE(std::any_of(config.UserCodes.begin(), config.UserCodes.end(),
                            [&](const TUserCode &user) { return user.Code == code.Code; }));
}

// Each summary that lists short codes has this line after the counts.
const std::string ShortWarning =
    "\nCodes shorter than the others (a spreadsheet may have dropped leading zeros): ";

std::vector<TShortCode> ManyShortCodes(int count) {
  std::vector<TShortCode> codes;
  for (int i = 0; i < count; ++i)
    codes.push_back({i + 2, std::to_string(100 + i)});
  return codes;
}

// count users from 10 get three-digit codes from 100, then count + 1 users from 100 get five-digit
// codes with a leading zero. Five digits is the more common length, so every three-digit code is
// short. ListedUpToTheBound adds 41 users, which is 20 + 21.
QByteArray ManyShortCodeRows(int count) {
  QByteArray rows;
  for (int i = 0; i < count; ++i)
    rows += QByteArray::number(10 + i) + ',' + QByteArray::number(100 + i) + '\n';
  for (int i = 0; i < count + 1; ++i)
    rows += QByteArray::number(100 + i) + ",0" + QByteArray::number(1000 + i) + '\n';
  return rows;
}

std::string ManyShortCodesText(int listed) {
  std::string text;
  for (int i = 0; i < listed; ++i)
    text += (i ? ", line " : "line ") + std::to_string(i + 2) + ": " + std::to_string(100 + i);
  return text;
}

// In TieGoesToTheLongerLength one 4-digit and one 3-digit code tie, so 4 digits sets the mark and
// 458 is short. Longer codes are not listed, nor are codes with * or #. Only the file's codes
// count, and blanking user 1's code is a change, not a short code. Past the bound the rest are
// only counted, as ", ... and 3 more".
INSTANTIATE_TEST_SUITE_P(
    Files, UserCsvShortCodesTest,
    testing::Values(
        TShortCodesCase{"DroppedZero",
                        "3,0123\n4,0456\n5,0789\n6,457\n",
                        {{5, "457"}},
                        "4 users added, 0 changed, 0 unchanged" + ShortWarning + "line 5: 457"},
        TShortCodesCase{"Several",
                        "3,01234\n4,457\n5,01235\n6,4589\n7,01236\n",
                        {{3, "457"}, {5, "4589"}},
                        "5 users added, 0 changed, 0 unchanged" + ShortWarning + "line 3: 457, line 5: 4589"},
        // The file's most common length sets the mark; on a tie the longer one does.
        TShortCodesCase{"TieGoesToTheLongerLength",
                        "3,0457\n4,458\n",
                        {{3, "458"}},
                        "2 users added, 0 changed, 0 unchanged" + ShortWarning + "line 3: 458"},
        TShortCodesCase{"LongerCodesAreNotListed",
                        "3,457\n4,458\n5,04590\n",
                        {},
                        "3 users added, 0 changed, 0 unchanged"},
        // A spreadsheet drops no zeros from a code with * or #.
        TShortCodesCase{
            "StarOrHashIsNotListed", "3,0457\n4,0458\n5,4*#\n", {}, "3 users added, 0 changed, 0 unchanged"},
        // The users the file leaves out do not count: user 1 keeps its 1111.
        TShortCodesCase{"OnlyTheFilesCodesCount", "3,457\n", {}, "1 user added, 0 changed, 0 unchanged"},
        TShortCodesCase{"BlankingIsNotShort", "1,\n3,0457\n", {}, "1 user added, 1 changed, 0 unchanged"},
        TShortCodesCase{"ListedUpToTheBound", ManyShortCodeRows(static_cast<int>(MaxListedShortCodes)),
                        ManyShortCodes(static_cast<int>(MaxListedShortCodes)),
                        "41 users added, 0 changed, 0 unchanged" + ShortWarning +
                            ManyShortCodesText(static_cast<int>(MaxListedShortCodes))},
        TShortCodesCase{"PastTheBoundCounted", ManyShortCodeRows(static_cast<int>(MaxListedShortCodes) + 3),
                        ManyShortCodes(static_cast<int>(MaxListedShortCodes) + 3),
                        "47 users added, 0 changed, 0 unchanged" + ShortWarning +
                            ManyShortCodesText(static_cast<int>(MaxListedShortCodes)) + ", ... and 3 more"}),
    CaseName);

TEST(UserCsvImport, NamesTheColumnsItIgnoresInTheirOrder) {
  // Header cells are trimmed, the empty one is not listed, and the escape byte is shown as \x1b.
  const TUserCsvImport import = ReadUserCsv(
      "User,Department,Code, Start date ,,Name,Bad\x1b[2J\r\n3,Sales,3333,2024-01-02,,Bob,\r\n", Site());
  ASSERT_TRUE(import.Ok()) << import.Errors.front();
  EXPECT_THAT(import.IgnoredColumns, ElementsAre("Department", "Start date", "Bad\\x1b[2J"));
  EXPECT_EQ(import.Summary(),
            "1 user added, 0 changed, 0 unchanged\nIgnored columns: Department, Start date, Bad\\x1b[2J");
}

TEST(UserCsvImport, AFileOfKnownColumnsIgnoresNone) {
  // All six known columns are present, and empty cells in them are accepted.
  const TUserCsvImport import = ReadUserCsv("User,Code,Door 1,Door 2,Name,Note\r\n3,3333,,,,\r\n", Site());
  ASSERT_TRUE(import.Ok()) << import.Errors.front();
  EXPECT_THAT(import.IgnoredColumns, IsEmpty());
}

// Rows after "User,Code" and the summary they must give.
struct TCountCase {
  const char *Name;
  QByteArray Rows; // after the header "User,Code"; Site() has user 1 with 1111
  std::string Summary;
};

class UserCsvCountTest : public testing::TestWithParam<TCountCase> {};

TEST_P(UserCsvCountTest, CountsAgreeWithTheirNoun) {
  const TUserCsvImport import = ReadUserCsv("User,Code\n" + GetParam().Rows, Site());
  ASSERT_TRUE(import.Ok()) << import.Errors.front();
  EXPECT_EQ(import.Summary(), GetParam().Summary);
}

// "user" is singular only for a count of 1. User 1 given 1111 again counts as unchanged; given
// 1112, it counts as changed.
INSTANTIATE_TEST_SUITE_P(
    Files, UserCsvCountTest,
    testing::Values(TCountCase{"None", "1,1111\n", "0 users added, 0 changed, 1 unchanged"},
                    TCountCase{"One", "3,3333\n", "1 user added, 0 changed, 0 unchanged"},
                    TCountCase{"Two", "3,3333\n4,4444\n1,1112\n", "2 users added, 1 changed, 0 unchanged"}),
    CaseName);

} // namespace
