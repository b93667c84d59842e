/*
 * Tests for the settings reader, which reads through three entry points: ReadSettingsLine takes
 * one line from a device, ReadSettings reads a whole device, and ReadSettingsBytes reads bytes in
 * memory and must agree with the device reader. Nothing is applied until a line holding the header
 * "[QOR SETTINGS FILES]", in any case and anywhere in the line, has been ended; without one the
 * configuration is left as it was. After the header, "Key = value" lines are applied in order onto
 * the configuration passed in, and only keys the file names are changed. Unknown keys are skipped,
 * and out-of-range values are clamped, cleared or set to nothing chosen. Input with no end stops
 * at a bound as TooLarge.
 */
#include "files/SettingsFile.h"
#include "support/CaseName.h"
#include "support/SampleDecoders.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>

#include <random>
#include <vector>

namespace {

// The header line and an empty line, put in front of a body so that every line of the body counts
// as a setting.
const QByteArray Header = "[QOR SETTINGS FILES]\n\n";

// A QOR2 series 3 with one recognisable user, into which single lines are read.
class SettingsReaderTest : public ::testing::Test {
protected:
  // User 10 holds "999" so a test can see whether lines about other slots leave it alone.
  void SetUp() override {
    Qor2Series3.ApplyTo(config);
    config.UserCodes[10] = {"999", omToggle, omToggle};
  }
  // Most callers ignore the result and check config, which is changed in place.
  TLoadResult Read(const QByteArray &body) { return ReadSettingsBytes(Header + body, config); }

  TDecoderConfiguration config;
};

// A CR ends a line on its own, so "\r\n" gives two lines: "a\r", then "\n" as an empty line. Each
// line keeps its terminator. The bytes after the last terminator come back with EndOfFile, and any
// further call gives an empty line with EndOfFile again.
TEST(ReadSettingsLine, KeepsTheTerminatorAndSplitsCRLF) {
  QBuffer buffer;
  buffer.setData("a\r\nb\rc\nlast");
  buffer.open(QIODevice::ReadOnly);
  QByteArray line;
  EXPECT_EQ(ReadSettingsLine(buffer, line), TLineEnd::Terminator);
  EXPECT_EQ(line, "a\r");
  EXPECT_EQ(ReadSettingsLine(buffer, line), TLineEnd::Terminator);
  EXPECT_EQ(line, "\n");
  EXPECT_EQ(ReadSettingsLine(buffer, line), TLineEnd::Terminator);
  EXPECT_EQ(line, "b\r");
  EXPECT_EQ(ReadSettingsLine(buffer, line), TLineEnd::Terminator);
  EXPECT_EQ(line, "c\n");
  EXPECT_EQ(ReadSettingsLine(buffer, line), TLineEnd::EndOfFile);
  EXPECT_EQ(line, "last");
  EXPECT_EQ(ReadSettingsLine(buffer, line), TLineEnd::EndOfFile);
  EXPECT_EQ(line, "");
}

// 100000 'x', a zero byte and "\n" come back as MaxSettingsLineLength bytes ending in 'x' plus the
// '\n'. The bytes past the cap, the zero byte among them, are dropped, and the next call starts at
// "next".
TEST(ReadSettingsLine, CapsALongLineButFindsTheNextOne) {
  QBuffer buffer;
  buffer.setData(QByteArray(100000, 'x') + QByteArray(1, '\0') + "\nnext\n");
  buffer.open(QIODevice::ReadOnly);
  QByteArray line;
  EXPECT_EQ(ReadSettingsLine(buffer, line), TLineEnd::Terminator);
  EXPECT_EQ(line.size(), MaxSettingsLineLength + 1);
  EXPECT_TRUE(line.endsWith("x\n"));
  EXPECT_EQ(ReadSettingsLine(buffer, line), TLineEnd::Terminator);
  EXPECT_EQ(line, "next\n");
}

// Files are read from a device line by line, bytes in memory in place: both must make the same
// configuration of the same bytes, at every line end, cut and edge.
TEST(ReadSettingsBytes, MakesWhatReadingTheSameBytesFromADeviceMakes) {
  // Longer than the cap, so both readers must cut the user line at the same place.
  const QByteArray longLine = "User001 = " + QByteArray(MaxSettingsLineLength, '1') + ", 2, 2\n";
  // The spaces fill the line up to three bytes before the cap, so the cut falls inside the key
  // "User002" and only "Use" is kept.
  const QByteArray cutKey = QByteArray(MaxSettingsLineLength - 3, ' ') + "User002 = 222, 1, 1\n";
  // A zero byte inside a code and another inside a name; the array's own closing zero is left out
  // by sizeof - 1 below.
  const char zeroBytes[] = "[QOR SETTINGS FILES]\nUser005 = 5\0 55, 1, 1\nName005 = A\0B\n";
  // The cases cover empty input, a header with no line end, a lower-case header after junk with
  // CRLF ends, CR-only ends with an empty line, the over-long and cut lines, and zero bytes.
  const std::vector<QByteArray> cases = {
      "",
      "[QOR SETTINGS FILES]",
      "[QOR SETTINGS FILES]\nUser000 = 1234, 2, 1",
      "junk\r\n[qor settings files]\r\n\r\nUser000 = 1234, 2, 1\r\nManagementCode = 99\r\n",
      "[QOR SETTINGS FILES]\rUser003 = 333, 1, 2\rNote003 = old\r\rOP1ELCTime = 20\r",
      "[QOR SETTINGS FILES]\n" + longLine + cutKey + "User004 = 444, 2, 2",
      QByteArray(zeroBytes, sizeof zeroBytes - 1),
  };
  for (const QByteArray &bytes : cases) {
    TDecoderConfiguration fromMemory;
    TDecoderConfiguration fromDevice;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Both readers start from a default configuration, and both the result and the configuration
    // must match.
    EXPECT_EQ(ReadSettingsBytes(bytes, fromMemory), ReadSettings(buffer, fromDevice)) << bytes.toStdString();
    EXPECT_EQ(fromMemory, fromDevice) << bytes.toStdString();
  }
}

// To the line reader a zero byte is an ordinary byte: all four bytes of "a\0b\n" come back.
TEST(ReadSettingsLine, KeepsZeroBytes) {
  QBuffer buffer;
  buffer.setData(QByteArray("a\0b\n", 4));
  buffer.open(QIODevice::ReadOnly);
  QByteArray line;
  EXPECT_EQ(ReadSettingsLine(buffer, line), TLineEnd::Terminator);
  EXPECT_EQ(line, QByteArray("a\0b\n", 4));
}

// The same body with LF, CRLF and CR ends must give equal configurations, so the empty line that
// the LF after each CR makes must change nothing. In the LF reading, DecoderType 3 gives a QOR2
// series 2, and "222, 1, 2" gives Output1 momentary and Output2 toggle.
TEST(ReadSettings, LineEndsAllReadAlike) {
  const QByteArray body = "DecoderType = 3\nManagementCode = 4567\nOP1ELCTime = 25\nUser002 = 222, 1, 2\n"
                          "OP2TwoCodesTime = 7";
  TDecoderConfiguration lf, crlf, cr;
  ASSERT_EQ(ReadSettingsBytes(Header + body, lf), TLoadResult::Loaded);
  QByteArray crlfBytes = Header + body;
  crlfBytes.replace("\n", "\r\n");
  ASSERT_EQ(ReadSettingsBytes(crlfBytes, crlf), TLoadResult::Loaded);
  QByteArray crBytes = Header + body;
  crBytes.replace("\n", "\r");
  ASSERT_EQ(ReadSettingsBytes(crBytes, cr), TLoadResult::Loaded);
  EXPECT_EQ(lf.DecoderType(), TDecoderType::QOR2);
  EXPECT_EQ(lf.DecoderSeries(), TDecoderSeries::Series2);
  EXPECT_EQ(lf.Settings.ManagementCode(), "4567");
  EXPECT_EQ(lf.Settings.Output[0].ELCTime, "25");
  EXPECT_EQ(lf.UserCodes[2], (TUserCode{"222", omMomentary, omToggle}));
  EXPECT_EQ(lf.Settings.Output[1].TwoCodesTime, "7"); // the last line has no line end
  EXPECT_EQ(crlf, lf);
  EXPECT_EQ(cr, lf);
}

// The header is found inside a longer line in mixed case, and OP1ELCTime above it stays at the
// default "10".
TEST(ReadSettings, HeaderAnywhereInAnyCaseAfterOtherLines) {
  TDecoderConfiguration config;
  ASSERT_EQ(ReadSettingsBytes("OP1ELCTime = 99\nnoise\r\n-- [qor Settings files] --\r\nOP2ELCTime = 42\r\n",
                              config),
            TLoadResult::Loaded);
  EXPECT_EQ(config.Settings.Output[0].ELCTime, "10"); // before the header: ignored
  EXPECT_EQ(config.Settings.Output[1].ELCTime, "42");
}

// Each case must give NoHeader and leave the configuration equal to the copy taken before: empty
// input, settings with no header, a header without its final S, and a header with no line end.
TEST(ReadSettings, WithoutHeaderNothingChanges) {
  const QByteArray cases[] = {
      "",
      "DecoderType = 5\nOP1ELCTime = 99\n",
      "[QOR SETTINGS FILE]\nOP1ELCTime = 99\n",
      // a header line that meets the end of the file has nothing after it
      "OP1ELCTime = 99\n[QOR SETTINGS FILES]",
  };
  for (const QByteArray &bytes : cases) {
    TDecoderConfiguration config;
    const TDecoderConfiguration before = config;
    EXPECT_EQ(ReadSettingsBytes(bytes, config), TLoadResult::NoHeader) << bytes.constData();
    EXPECT_EQ(config, before) << bytes.constData();
  }
}

// Three million bytes from a generator with a fixed seed, so every run sees the same noise.
TEST(ReadSettings, FindsTheHeaderAfterHugeBinaryNoise) {
  std::mt19937 random(7);
  QByteArray bytes(3'000'000, '\0');
  for (char &c : bytes) {
    c = static_cast<char>(random() & 0xFF);
    // Noise must not end a line by chance: the only line ends are the ones the next loop puts in.
    if (c == '\n' || c == '\r')
      c = 'x';
  }
  // In lines the reader still takes.
  for (qsizetype at = MaxSettingsLineSize; at < bytes.size(); at += MaxSettingsLineSize)
    bytes[at] = '\n';
  // The noise alone gives NoHeader. With the header between two copies of it, the header is found
  // after three million bytes, and the noise that follows spoils nothing already read.
  TDecoderConfiguration config;
  EXPECT_EQ(ReadSettingsBytes(bytes, config), TLoadResult::NoHeader);
  ASSERT_EQ(ReadSettingsBytes(bytes + "\n[QOR SETTINGS FILES]\nOP1ELCTime = 5\n" + bytes, config),
            TLoadResult::Loaded);
  EXPECT_EQ(config.Settings.Output[0].ELCTime, "5");
}

// A device that never ends, as /dev/zero or a pipe from an endless program: the pattern over
// and over.
class TEndlessDevice : public QIODevice {
public:
  // The device opens itself read-only. Being sequential, it offers no size and cannot be seeked,
  // so a reader can only keep reading from it.
  explicit TEndlessDevice(QByteArray pattern) : Pattern_(std::move(pattern)) { open(QIODevice::ReadOnly); }
  bool isSequential() const override { return true; }

protected:
  // Fills every byte asked for from Pattern_, and At_ carries the position across calls so the
  // pattern runs on. It never returns 0 or -1, so the stream never ends. Pattern_ must not be
  // empty, since At_ is taken modulo its size.
  qint64 readData(char *data, qint64 maxSize) override {
    for (qint64 i = 0; i < maxSize; ++i, ++At_)
      data[i] = Pattern_[static_cast<qsizetype>(At_ % Pattern_.size())];
    return maxSize;
  }
  // Writes are refused with -1.
  qint64 writeData(const char *, qint64) override { return -1; }

private:
  QByteArray Pattern_;
  qint64 At_ = 0;
};

struct TEndlessInput {
  const char *Name;
  QByteArray Pattern;
};

class EndlessInputTest : public testing::TestWithParam<TEndlessInput> {};

// User 10 is set so that a configuration changed by the read cannot still equal the copy taken
// before. Even the pattern with a header and a DecoderType line must change nothing when reading
// stops at the bound.
TEST_P(EndlessInputTest, StopsAtTheBoundAsNoSettingsFileAndChangesNothing) {
  TDecoderConfiguration config;
  config.UserCodes[10] = {"999", omToggle, omToggle};
  const TDecoderConfiguration before = config;
  TEndlessDevice device(GetParam().Pattern);
  EXPECT_EQ(ReadSettings(device, config), TLoadResult::TooLarge);
  EXPECT_TRUE(config == before);
}

// Endless zero bytes never end a line; endless short lines never hold a header; and a header
// followed by "DecoderType = 5" and endless lines of spaces.
INSTANTIATE_TEST_SUITE_P(
    Devices, EndlessInputTest,
    testing::Values(TEndlessInput{"Zeros", QByteArray(1, '\0')},
                    TEndlessInput{"ShortLinesWithoutHeader", QByteArray(1000, 'x') + '\n'},
                    TEndlessInput{"LinesAfterAHeader",
                                  "[QOR SETTINGS FILES]\nDecoderType = 5\n" + QByteArray(1000, ' ') + '\n'}),
    CaseName);

// Twenty rounds of 5000 characters after the header. About one in four is a random byte and the
// rest come from key-like characters, so lines often come close to real keys. The result is not
// checked: whatever is read, every code must be valid, every mode at most omToggle, and the user
// count one of the three counts the decoder types give.
TEST(ReadSettings, RandomBytesAfterTheHeaderKeepTheConfigurationSound) {
  std::mt19937 random(11);
  for (int round = 0; round < 20; ++round) {
    QByteArray bytes = Header;
    for (int i = 0; i < 5000; ++i) {
      // sizeof pick - 1 leaves out the closing zero, so it is never picked.
      const char pick[] = "User0123456789=, *#\r\nOP1ELCTimeDecoderType-";
      bytes += random() % 4 == 0 ? static_cast<char>(random() & 0xFF) : pick[random() % (sizeof pick - 1)];
    }
    TDecoderConfiguration config;
    ReadSettingsBytes(bytes, config);
    EXPECT_TRUE(IsValidCode(config.Settings.ManagementCode()));
    for (const TUserCode &user : config.UserCodes) {
      EXPECT_TRUE(IsValidCode(user.Code));
      EXPECT_LE(user.Output1Mode, omToggle);
      EXPECT_LE(user.Output2Mode, omToggle);
    }
    EXPECT_TRUE(config.UserCount() == 400 || config.UserCount() == 600 || config.UserCount() == 800);
  }
}

struct DecoderTypeCase {
  const char *Value;
  TSampleDecoder Decoder;
  int UserCount;
};

class DecoderTypeLineTest : public ::testing::TestWithParam<DecoderTypeCase> {};

// The configuration starts as a QOR2 series 2 with revision 'c'. The line must set type, series
// and user count together and never touch the revision.
TEST_P(DecoderTypeLineTest, SelectsTypeThenSeries) {
  TDecoderConfiguration config;
  Qor2Series2.ApplyTo(config);
  config.DecoderRevision = "'c'";
  ReadSettingsBytes(Header + "DecoderType = " + GetParam().Value + "\n", config);
  EXPECT_EQ(config.DecoderType(), GetParam().Decoder.Type);
  EXPECT_EQ(config.DecoderSeries(), GetParam().Decoder.Series);
  EXPECT_EQ(config.UserCount(), GetParam().UserCount);
  EXPECT_EQ(config.DecoderRevision, "'c'");
}

// Values 0 to 5 select the six type and series pairs, with 600 users for QOR1 series 3 and 800 for
// QOR2 series 3. "x" and "" give the same result as "0".
INSTANTIATE_TEST_SUITE_P(
    Values, DecoderTypeLineTest,
    ::testing::Values(DecoderTypeCase{"0", Qor1Series1, 400}, DecoderTypeCase{"1", Qor2Series1, 400},
                      DecoderTypeCase{"2", Qor1Series2, 400}, DecoderTypeCase{"3", Qor2Series2, 400},
                      DecoderTypeCase{"4", Qor1Series3, 600}, DecoderTypeCase{"5", Qor2Series3, 800},
                      DecoderTypeCase{"x", Qor1Series1, 400}, DecoderTypeCase{"", Qor1Series1, 400},
                      // no such decoder: the line is ignored
                      DecoderTypeCase{"6", Qor2Series2, 400}, DecoderTypeCase{"-1", Qor2Series2, 400},
                      DecoderTypeCase{"99999999999", Qor2Series2, 400}));

// DefaultCodeMode 4 ends at 1 with two choices. A value read when the type does not offer it
// becomes -1 instead, as in SelectorsWithoutAnEntryBecomeNothingChosen, so the type change moves
// the stored value and does not clear it.
TEST_F(SettingsReaderTest, DecoderTypeRunsTheRulesForTheTypeFirst) {
  config.Settings.DefaultCodeMode = 4; // "OP1 Toggle, OP2 Momentary"
  Read("DecoderType = 0\n");           // QOR1 while still a series 3, then series 1
  EXPECT_EQ(config.Settings.DefaultCodeMode, 1);
  EXPECT_EQ(config.ChoiceCount(TChoice::DefaultCodeMode), 2);
}

// Compatibility on the QOR2 series 3 drops the users to 400 and moves Egress 3 to 1, leaving two
// choices. Turning it back off restores 800 users. That line comes before OP1Egress in the same
// read, so the 2 is taken under the full choices.
TEST_F(SettingsReaderTest, Series2CompatibilityRunsTheRules) {
  config.Settings.Output[0].Egress = 3;
  Read("Series2Compatibility = 1\n");
  EXPECT_EQ(config.Settings.Series2Compatibility, 1);
  EXPECT_EQ(config.UserCount(), 400);
  EXPECT_EQ(config.Settings.Output[0].Egress, 1);
  EXPECT_EQ(config.ChoiceCount(TChoice::Egress), 2);
  Read("Series2Compatibility = 0\nOP1Egress = 2\n");
  EXPECT_EQ(config.UserCount(), 800);
  EXPECT_EQ(config.Settings.Output[0].Egress, 2);
}

// Under series 3, OP1Egress 3, DefaultCodeMode 7 and OP1TwoCodesMode 3 are kept, while OP2Egress
// 4, DTAInputtoDoorControl 3, OP2TwoCodesMode -1 and OP2AutoRelock 2 have no entry and become -1.
// After DecoderType 2, the same OP1Egress 3 becomes -1 and 1 is kept.
TEST_F(SettingsReaderTest, SelectorsWithoutAnEntryBecomeNothingChosen) {
  Read("OP1Egress = 3\nOP2Egress = 4\nDefaultCodeMode = 7\nDTAInputtoDoorControl = 3\nOP1TwoCodesMode = 3\n"
       "OP2TwoCodesMode = -1\nOP1AutoRelock = x\nOP2AutoRelock = 2\nMomentaryCodesCancelToggle = 1\n");
  EXPECT_EQ(config.Settings.Output[0].Egress, 3);
  EXPECT_EQ(config.Settings.Output[1].Egress, -1);
  EXPECT_EQ(config.Settings.DefaultCodeMode, 7);
  EXPECT_EQ(config.Settings.DTAInputtoDoorControl, -1);
  EXPECT_EQ(config.Settings.Output[0].TwoCodesMode, 3);
  EXPECT_EQ(config.Settings.Output[1].TwoCodesMode, -1);
  EXPECT_EQ(config.Settings.Output[0].AutoRelock, 0); // not a number counts as 0
  EXPECT_EQ(config.Settings.Output[1].AutoRelock, -1);
  EXPECT_EQ(config.Settings.MomentaryCodesCancelToggle, 1);
  Read("DecoderType = 2\nOP1Egress = 3\nOP2Egress = 1\n"); // series 2: two egress entries
  EXPECT_EQ(config.Settings.Output[0].Egress, -1);
  EXPECT_EQ(config.Settings.Output[1].Egress, 1);
  Read("DecoderType = 4\nDefaultCodeMode = 2\n"); // QOR1 series 3: "Momentary", "Toggle"
  EXPECT_EQ(config.Settings.DefaultCodeMode, -1);
}

// Only the listed fields differ from a default TOutputSettings, so a key that reached the wrong
// output or field shows up as a mismatch.
TEST_F(SettingsReaderTest, EveryOutputKeyReachesItsField) {
  Read("OP1AutoRelock = 0\nOP1ELCType = 1\nOP1DoorInput = 1\nOP1DoorForced = 0\nOP1MinLockout = 1\n"
       "OP1DOTLTime = 123\nOP1TwoCodesTime = 45\n"
       "OP2ELCType = 1\nOP2ELCTime = 77\nOP2DoorInput = 1\nOP2DOTLTime = 321\nOP2DoorForced = 0\n"
       "OP2MinLockout = 1\n");
  TOutputSettings one, two;
  one.AutoRelock = 0;
  one.ELCType = 1;
  one.DoorInput = 1;
  one.DoorForced = 0;
  one.MinLockout = 1;
  one.DOTLTime = "123";
  one.TwoCodesTime = "45";
  two.ELCType = 1;
  two.ELCTime = "77";
  two.DoorInput = 1;
  two.DOTLTime = "321";
  two.DoorForced = 0;
  two.MinLockout = 1;
  EXPECT_EQ(config.Settings.Output[0], one);
  EXPECT_EQ(config.Settings.Output[1], two);
}

struct TimeCase {
  const char *Key;
  const char *Value;
  const char *Shown;
};

class TimeLineTest : public ::testing::TestWithParam<TimeCase> {};

// The value goes through the reader and then through SettingsFileBytes, and the test looks for the
// whole line, so the value stored is the one shown.
TEST_P(TimeLineTest, IsClampedLikeTheTimeField) {
  TDecoderConfiguration config;
  ReadSettingsBytes(Header + GetParam().Key + " = " + GetParam().Value + "\n", config);
  const QByteArray bytes = SettingsFileBytes(config);
  EXPECT_TRUE(bytes.contains("\n" + QByteArray(GetParam().Key) + " = " + GetParam().Shown + "\n"))
      << GetParam().Key << " " << GetParam().Value;
}

// ELC and two-codes times clamp to 1 to 255, and DOTL times to 0 to 9999. Leading zeros and a '+'
// are dropped, non-numbers and "12 3" give the low end, and an empty value stays empty.
INSTANTIATE_TEST_SUITE_P(
    Values, TimeLineTest,
    ::testing::Values(TimeCase{"OP1ELCTime", "300", "255"}, TimeCase{"OP1ELCTime", "0", "1"},
                      TimeCase{"OP1ELCTime", "0060", "60"}, TimeCase{"OP1ELCTime", "", ""},
                      TimeCase{"OP1ELCTime", "abc", "1"}, TimeCase{"OP2ELCTime", "-5", "1"},
                      TimeCase{"OP1DOTLTime", "abc", "0"}, TimeCase{"OP1DOTLTime", "10000", "9999"},
                      TimeCase{"OP2DOTLTime", "99999999999999999999", "9999"},
                      TimeCase{"OP2DOTLTime", "9999", "9999"}, TimeCase{"OP1TwoCodesTime", "256", "255"},
                      TimeCase{"OP2TwoCodesTime", "12 3", "1"}, TimeCase{"OP2TwoCodesTime", "+7", "7"}));

struct ManagementCodeCase {
  const char *Line;
  const char *Code;
};

class ManagementCodeLineTest : public ::testing::TestWithParam<ManagementCodeCase> {};

// The code starts as "1111". Any value the reader refuses clears the code instead of keeping the
// old one, and the stored bytes must always match ManagementCodeBytesFor the expected code.
TEST_P(ManagementCodeLineTest, TakesOnlyValidCodes) {
  TDecoderConfiguration config;
  config.Settings.SetManagementCode("1111");
  ReadSettingsBytes(Header + GetParam().Line + "\n", config);
  EXPECT_EQ(config.Settings.ManagementCode(), GetParam().Code);
  EXPECT_EQ(config.Settings.ManagementCodeBytes(), ManagementCodeBytesFor(GetParam().Code));
}

// Spaces and tabs around key and value are trimmed, and '*' and '#' inside a code are kept. "12",
// a leading '*', ten digits and an '=' inside all clear the code. Only the lower-case key leaves
// "1111".
INSTANTIATE_TEST_SUITE_P(Lines, ManagementCodeLineTest,
                         ::testing::Values(ManagementCodeCase{"ManagementCode = 4567", "4567"},
                                           ManagementCodeCase{"ManagementCode =", ""},
                                           ManagementCodeCase{"  ManagementCode\t=  1*#  ", "1*#"},
                                           ManagementCodeCase{"ManagementCode = 12", ""},
                                           ManagementCodeCase{"ManagementCode = *123", ""},
                                           ManagementCodeCase{"ManagementCode = 1234567890", ""},
                                           ManagementCodeCase{"ManagementCode = 12=3", ""},
                                           ManagementCodeCase{"managementcode = 4567", "1111"}));

// Slot -1 means the line must change no slot.
struct UserCase {
  const char *Line;
  int Slot;
  TUserCode User;
};

class UserLineTest : public ::testing::TestWithParam<UserCase> {};

TEST_P(UserLineTest, SetsTheNamedSlot) {
  TDecoderConfiguration config;
  Qor2Series1.ApplyTo(config); // 400 in use: the index is not compared with it
  config.Settings.SetManagementCode("555");
  config.UserCodes[10] = {"999", omToggle, omToggle};
  // Expected is a copy with only the named slot replaced, so a change to any other user or setting
  // fails.
  TDecoderConfiguration expected = config;
  if (GetParam().Slot >= 0)
    expected.UserCodes[static_cast<std::size_t>(GetParam().Slot)] = GetParam().User;
  ReadSettingsBytes(Header + GetParam().Line + "\n", config);
  EXPECT_EQ(config, expected) << GetParam().Line;
}

// As the cases show, the code is the first field, Output2's mode the last, and Output1's the
// second when there are three or more. "User010 = 2" therefore gives an empty code (too short),
// Output1 disabled and Output2 toggle. Only the first three digits of the index count, so User0123
// sets slot 12. A code longer than nine digits is cut to nine. The last pair of code cases pins
// where nine-character codes start to be refused.
INSTANTIATE_TEST_SUITE_P(
    Lines, UserLineTest,
    ::testing::Values(UserCase{"User005 = 123, 1, 2", 5, {"123", omMomentary, omToggle}},
                      UserCase{"User5 = 123, 1, 2", 5, {"123", omMomentary, omToggle}},
                      UserCase{"User0123 = 456, 2, 1", 12, {"456", omToggle, omMomentary}},
                      UserCase{"User799 = 456, 2, 1", 799, {"456", omToggle, omMomentary}},
                      UserCase{"User700 = 456, 2, 1", 700, {"456", omToggle, omMomentary}},
                      UserCase{"User800 = 123, 1, 1", -1, {}}, UserCase{"UserABC = 123, 1, 1", -1, {}},
                      UserCase{"User = 123, 1, 1", -1, {}}, UserCase{"User-01 = 123, 1, 1", -1, {}},
                      UserCase{"user010 = 123, 1, 1", -1, {}},
                      UserCase{"User010 = 1234567890123, 1, 1", 10, {"123456789", omMomentary, omMomentary}},
                      UserCase{"User010 = *123, 1, 2", 10, {"", omMomentary, omToggle}},
                      UserCase{"User010 = #123, 1, 2", 10, {"", omMomentary, omToggle}},
                      UserCase{"User010 = 12, 2, 2", 10, {"", omToggle, omToggle}},
                      UserCase{"User010 = 9#*461594, 1, 1", 10, {"", omMomentary, omMomentary}},
                      UserCase{"User010 = 9#*461593, 1, 1", 10, {"9#*461593", omMomentary, omMomentary}},
                      UserCase{"User010 = , 1, 2", 10, {"", omMomentary, omToggle}},
                      UserCase{"User010 = 2", 10, {"", omDisabled, omToggle}},
                      UserCase{"User010 =", 10, {"", omDisabled, omDisabled}},
                      UserCase{"User010 = 555, 2", 10, {"555", omDisabled, omToggle}},
                      UserCase{"User010 =  77 7 , 1, 1", 10, {"", omMomentary, omMomentary}},
                      UserCase{"  User010  =  321 ,  1 ,  2  ", 10, {"321", omMomentary, omToggle}},
                      UserCase{"User010 = 321, 1, 2, 9", 10, {"321", omMomentary, omDisabled}},
                      // modes that are no output mode are stored as disabled
                      UserCase{"User010 = 321, 3, 2", 10, {"321", omDisabled, omToggle}},
                      UserCase{"User010 = 321, 1, 258", 10, {"321", omMomentary, omDisabled}},
                      UserCase{"User010 = 321, -1, x", 10, {"321", omDisabled, omDisabled}}));

// User 1 reuses the management code and user 2 reuses user 10's code; the reader keeps all three.
TEST_F(SettingsReaderTest, NoDuplicateChecksForUserLines) {
  config.Settings.SetManagementCode("4444");
  Read("User001 = 4444, 1, 1\nUser002 = 999, 1, 1\n");
  EXPECT_EQ(config.UserCodes[1].Code, "4444");
  EXPECT_EQ(config.UserCodes[2].Code, "999");
  EXPECT_EQ(config.UserCodes[10].Code, "999");
}

// Keys match only in their exact case, and lines with no '=' or no key are skipped like the
// unknown MainForm, so the last exact OP1ELCTime line wins with 50.
TEST_F(SettingsReaderTest, LinesAreAppliedInOrderAndUnknownOnesSkipped) {
  Read("OP1ELCTime = 20\nno equals sign\nOP1ELCTIME = 30\nMainForm = 1\nop1elctime = 40\nOP1ELCTime = 50\n"
       "= 60\n");
  EXPECT_EQ(config.Settings.Output[0].ELCTime, "50");
}

// The file from a 400-user configuration makes the count 400 and writes slot 10 as empty. Slot 600
// lies past the file's users and keeps its code, because the reader changes only what the lines
// name.
TEST_F(SettingsReaderTest, DoesNotClearWhatTheFileLeavesOut) {
  config.UserCodes[600] = {"6000", omMomentary, omToggle};
  TDecoderConfiguration small;
  Qor2Series1.ApplyTo(small);
  ASSERT_EQ(ReadSettingsBytes(SettingsFileBytes(small), config), TLoadResult::Loaded);
  EXPECT_EQ(config.UserCount(), 400);
  EXPECT_EQ(config.UserCodes[10], TUserCode{});
  EXPECT_EQ(config.UserCodes[600], (TUserCode{"6000", omMomentary, omToggle}));
}

// A missing file and a folder path both fail to open and leave the configuration as it was. The
// "%s" in the path comes out in the message unchanged.
TEST(ReadSettingsFile, MissingFileOrFolderIsAnOpenFailure) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TDecoderConfiguration config;
  const TDecoderConfiguration before = config;
  EXPECT_EQ(ReadSettingsFile(dir.filePath("missing.qor"), config), TLoadResult::OpenFailed);
  EXPECT_EQ(ReadSettingsFile(dir.path(), config), TLoadResult::OpenFailed);
  EXPECT_EQ(config, before);
  EXPECT_EQ(SettingsOpenForReadingMessage("/tmp/a%s b.qor"),
            "Error opening file '/tmp/a%s b.qor' for reading");
}

} // namespace
