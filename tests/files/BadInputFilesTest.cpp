// Files that are not what a settings file should be: huge, binary, cut short, or made of very
// long lines. Reading them must not crash, must apply the lenient rules to what can be used,
// and must not take memory in proportion to the file.

#include "files/SettingsFile.h"
#include "model/SettingsTable.h"
#include "support/CaseName.h"
#include "support/PeakMemory.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <random>

namespace {

// Every case that should load starts with this header line and a blank line; a file cut off inside
// it, or with none at all, is expected to give NoHeader.
const QByteArray Header = "[QOR SETTINGS FILES]\n\n";

// Writes a file piece by piece, so that a huge one never sits in memory here either.
using TWriteChunks = std::function<void(QFile &)>;

// One case of the table: how the file is written, the result ReadSettingsFile must return, and a
// check run on the configuration afterwards.
struct TBadFile {
  const char *Name;
  TWriteChunks Write;
  TLoadResult Expected;
  // What must hold of the configuration read (it starts as a fresh one with user 10 "999").
  std::function<void(const TDecoderConfiguration &)> Check;
};

// Writes whole pieces until at least total bytes are out, so the file may run past total by less
// than one piece; a 64 KiB piece with HugeSize takes exactly 3200 pieces.
void WriteRepeated(QFile &file, const QByteArray &piece, qint64 total) {
  for (qint64 written = 0; written < total; written += piece.size())
    file.write(piece);
}

QByteArray RandomBytes(int size, unsigned seed) {
  // A fixed seed gives the same bytes on every run, so a failing binary case can be repeated.
  std::mt19937 random(seed);
  QByteArray bytes(size, '\0');
  for (char &byte : bytes)
    byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

// For files whose content cannot be predicted: whatever was read, the type's and series' list
// indices must each give back an entry, and each user code must be blank or valid.
void ExpectSane(const TDecoderConfiguration &config) {
  EXPECT_TRUE(DecoderTypeAt(ListIndex(config.DecoderType())));
  EXPECT_TRUE(DecoderSeriesAt(ListIndex(config.DecoderSeries())));
  for (const TUserCode &user : config.UserCodes)
    EXPECT_TRUE(user.IsBlank() || IsValidCode(user.Code)) << user.Code;
}

TDecoderConfiguration FreshWithUser10() {
  TDecoderConfiguration config;
  // Slot 10 is filled in the starting configuration so that the checks can tell whether reading
  // left the users as they were.
  config.UserCodes[10] = {"999", omToggle, omToggle};
  return config;
}

void ExpectUnchanged(const TDecoderConfiguration &config) {
  EXPECT_TRUE(config == FreshWithUser10());
}

// 200 MiB, that is 209715200 bytes.
constexpr qint64 HugeSize = 200LL * 1024 * 1024;

const std::vector<TBadFile> BadFiles{
    // No settings file has a line of a mebibyte: reading stops there, and what came before it
    // is not applied either.
    {"Huge200MBLineThenAUser",
     [](QFile &f) {
       f.write(Header + "DecoderType = 5\n");
       // No newline appears among these bytes, so together they form a single line far longer than
       // MaxSettingsLineSize.
       WriteRepeated(f, QByteArray(64 * 1024, 'x'), HugeSize);
       f.write("\nUser005 = 5555, 2, 1\n");
     },
     TLoadResult::TooLarge, ExpectUnchanged},
    {"LineOfOneMiBThenAUser",
     [](QFile &f) {
       // A line of exactly MaxSettingsLineSize bytes is still read and the junk skipped, while the
       // next case, one byte longer, is refused; the user line's modes 2, 1 read as omToggle,
       // omMomentary.
       f.write(Header + "DecoderType = 5\n" + QByteArray(MaxSettingsLineSize, 'x') +
               "\nUser005 = 5555, 2, 1\n");
     },
     TLoadResult::Loaded,
     [](const TDecoderConfiguration &c) {
       EXPECT_EQ(c.DecoderType(), TDecoderType::QOR2);
       EXPECT_EQ(c.UserCodes[5], (TUserCode{"5555", omToggle, omMomentary}));
     }},
    {"LineOfOneMiBAndOneByte",
     [](QFile &f) {
       f.write(Header + "DecoderType = 5\n" + QByteArray(MaxSettingsLineSize + 1, 'x') + "\n");
     },
     TLoadResult::TooLarge, ExpectUnchanged},
    {"LastLineOfOneMiBAndOneByteWithoutTerminator",
     [](QFile &f) { f.write(Header + "DecoderType = 5\n" + QByteArray(MaxSettingsLineSize + 1, 'x')); },
     TLoadResult::TooLarge, ExpectUnchanged},
    {"Over64MiBOfShortLines",
     [](QFile &f) {
       f.write(Header + "DecoderType = 5\n");
       // At least MaxSettingsFileSize bytes of user lines plus the header put the file over the
       // limit, so even lines that would load are not applied.
       WriteRepeated(f, QByteArray("User005 = 5555, 2, 1\n").repeated(1000), MaxSettingsFileSize);
     },
     TLoadResult::TooLarge, ExpectUnchanged},
    {"Over64MiBWithoutHeader",
     [](QFile &f) { WriteRepeated(f, QByteArray(1000, 'x') + '\n', MaxSettingsFileSize + 1); },
     TLoadResult::TooLarge, ExpectUnchanged},
    {"Huge20MBOfShortJunkLines",
     [](QFile &f) {
       f.write(Header);
       // HugeSize / 10 is 20 MiB of malformed lines; since Loaded is expected, this size is within
       // the file limit, and the junk must leave slot 10 as it was.
       WriteRepeated(f, QByteArray("User1 = = ,,\nOP1DOTLTime = \n"), HugeSize / 10);
     },
     TLoadResult::Loaded, [](const TDecoderConfiguration &c) { EXPECT_EQ(c.UserCodes[10].Code, "999"); }},
    {"BinaryAfterTheHeader",
     [](QFile &f) {
       f.write(Header);
       // Four MiB of random bytes may hold newlines, equals signs or zero bytes anywhere, so only
       // ExpectSane is checked.
       f.write(RandomBytes(4 * 1024 * 1024, 7));
     },
     TLoadResult::Loaded, ExpectSane},
    {"BinaryWithoutHeader", [](QFile &f) { f.write(RandomBytes(1024 * 1024, 11)); }, TLoadResult::NoHeader,
     [](const TDecoderConfiguration &c) { EXPECT_TRUE(c == FreshWithUser10()); }},
    {"TruncatedInAUserLine",
     [](QFile &f) { f.write(Header + "DecoderType = 5\nUser000 = 1234, 1, 2\nUser001 = 98"); },
     TLoadResult::Loaded,
     [](const TDecoderConfiguration &c) {
       // Mode digits 1 and 2 give omMomentary and omToggle, the reverse of the 2, 1 line in the
       // cases above.
       EXPECT_EQ(c.UserCodes[0], (TUserCode{"1234", omMomentary, omToggle}));
       EXPECT_TRUE(c.UserCodes[1].IsBlank()) << "two characters are no code";
       ExpectSane(c);
     }},
    {"TruncatedInTheHeader", [](QFile &f) { f.write("[QOR SETTINGS FI"); }, TLoadResult::NoHeader,
     [](const TDecoderConfiguration &c) { EXPECT_EQ(c.UserCodes[10].Code, "999"); }},
    {"ManyVeryLongLines",
     [](QFile &f) {
       f.write(Header);
       // The 2000 passes cover slots 000 to 799 (line % 800 padded to three digits, 5 giving
       // "005"), so each slot gets two or three 20003-digit codes; the lines add up to about 40
       // MB.
       for (int line = 0; line < 2000; ++line)
         f.write("User" + QByteArray::number(line % 800).rightJustified(3, '0') + " = 777" +
                 QByteArray(20000, '7') + ", 1, 1\n");
       f.write("User011 = 1111, 1, 1\n");
     },
     TLoadResult::Loaded,
     [](const TDecoderConfiguration &c) {
       // Slot 11 also got long codes from passes 11, 811 and 1611; the final short line must still
       // leave "1111".
       EXPECT_EQ(c.UserCodes[11].Code, "1111");
       ExpectSane(c);
     }},
};

class BadInputFilesTest : public testing::TestWithParam<TBadFile> {};

TEST_P(BadInputFilesTest, ReadsWhatCanBeUsedInBoundedMemory) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("bad.qor");
  {
    // The file sits in its own block so that QFile's destructor closes it before it is read.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    GetParam().Write(file);
    // A failed flush would leave the file shorter than the case wrote, so the test stops there.
    ASSERT_TRUE(file.flush());
  }
  TDecoderConfiguration config = FreshWithUser10();

  // Peaks are read just around ReadSettingsFile so the growth covers reading alone; if either
  // reading is an empty optional, the memory check is skipped.
  const std::optional<long> peakBefore = PeakResidentKb();
  EXPECT_EQ(ReadSettingsFile(path, config), GetParam().Expected);
  const std::optional<long> peakAfter = PeakResidentKb();
  GetParam().Check(config);
  if (peakBefore && peakAfter) {
    RecordProperty("peak_growth_kb", static_cast<int>(*peakAfter - *peakBefore));
    // 32 MiB is less than the 200 MiB and 40 MB files, so reading cannot hold any of those whole.
    EXPECT_LT(*peakAfter - *peakBefore, 32 * 1024)
        << "reading grew the peak memory by " << *peakAfter - *peakBefore << " kB";
  }
}

INSTANTIATE_TEST_SUITE_P(Files, BadInputFilesTest, testing::ValuesIn(BadFiles), CaseName);

} // namespace
