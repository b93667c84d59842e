/*
 * Runs GetFromDecoder against a fake decoder behind a scripted serial port, with a simulated clock
 * and a host that records everything shown to it. Each test first arranges the fake, the port or
 * the model, then calls Get once. It then checks three things: the returned result, what the host
 * saw (messages, busy state, progress bar moves and maxima, model-change count), and how the
 * values read landed in the configuration. On failure the model is kept, apart from a decoder type
 * and series already identified. On success codes and modes are replaced, while names and notes
 * stay.
 */
#include "link/DecoderLink.h"

#include "link/LinkFakes.h"
#include "support/CaseName.h"
#include "support/SampleDecoders.h"

#include <gtest/gtest.h>

namespace {

class GetFromDecoderTest : public ::testing::Test {
protected:
  // The fake decoder is attached to the scripted port. It starts with a settings block encoded
  // from the model's default settings, so the decoder and the model agree until a test changes one
  // of them.
  GetFromDecoderTest() {
    Decoder.Attach(Port);
    SetDecoderSettings(Config.Settings, false);
  }

  // With compatibility set, the decoder sends only the first 400 users, as the compatible cases
  // below show.
  void SetDecoderSettings(const TDecoderSettings &settings, bool compatibility) {
    Decoder.Settings = SettingsBlockFor(settings, Decoder.Type, compatibility);
  }
  // Writes one encoded record into the fake's user memory at slot × UserRecordSize. The slot must
  // lie within that memory.
  void SetDecoderUser(int slot, const TUserCode &user) {
    const TUserRecord record = EncodeUserRecord(user, Decoder.Type);
    std::copy(record.begin(), record.end(), Decoder.Users.begin() + slot * UserRecordSize);
  }
  TLinkResult Get(bool settings, bool users) {
    return GetFromDecoder(Config, Port, Clock, Host, settings, users);
  }

  // Members are built in declaration order: the port needs the clock and the host needs the port,
  // so these lines must stay in this order.
  TSimClock Clock{TickBeforeWrap};
  TScriptedPort Port{Clock};
  TRecordingHost Host{&Port};
  TDecoderConfiguration Config;
  TFakeDecoder Decoder;
};

// --- Every result from its situation ----------------------------------------------------

struct TFailureCase {
  const char *Name;
  // Breaks the port or the fake before the Get.
  std::function<void(TScriptedPort &, TFakeDecoder &)> Arrange;
  TLinkResult Result;
};

class GetFailureTest : public GetFromDecoderTest, public ::testing::WithParamInterface<TFailureCase> {};

// Every failure must be shown exactly once, while the port is still open unless it never opened.
// Busy must go on and off once, the port must be closed and the bar reset to 0. The model must
// stay unchanged.
TEST_P(GetFailureTest, ShowsTheResultWhileThePortIsOpenAndKeepsTheModel) {
  Qor2Series3.ApplyTo(Config);
  // These values match what the fake reports about itself, so identifying it changes nothing.
  Config.DecoderRevision = "'c'";
  Config.Settings.Output[0].ELCTime = "42";
  Config.Settings.SetManagementCode("1234");
  Config.UserCodes[3] = {"5678", omToggle, omMomentary};
  Decoder.Settings[4] = 99; // the decoder holds other values than the model
  SetDecoderUser(3, {"999", omMomentary, omDisabled});
  const TDecoderConfiguration before = Config;
  GetParam().Arrange(Port, Decoder);

  EXPECT_EQ(Get(true, true), GetParam().Result);

  ASSERT_EQ(Host.Shown.size(), 1u);
  const auto &shown = Host.Shown[0];
  EXPECT_EQ(shown.Result, GetParam().Result);
  const TLinkMessage expected = LinkResultMessage(GetParam().Result, "COM3");
  EXPECT_EQ(shown.Message.Text, expected.Text);
  EXPECT_EQ(shown.Message.Caption, expected.Caption);
  // Only a port that never opened is shown as closed.
  EXPECT_EQ(shown.PortOpen, GetParam().Result != lrPortError);
  EXPECT_FALSE(shown.Busy);
  EXPECT_FALSE(Port.Connected());
  EXPECT_EQ(Host.BusyHistory, (std::vector<bool>{true, false}));
  EXPECT_EQ(Host.Restores, 1);
  EXPECT_EQ(Host.Position, 0);
  // The decoder here is what the model already says, so identification changes nothing.
  EXPECT_EQ(Config, before);
  EXPECT_EQ(Host.ModelChanges, 0);
}

// BadChecksums uses key -1 for the settings block and a block number otherwise. Its count is how
// many times that block comes back bad: one bad copy is read again, two give lrDataError.
// VanishAfterWrites drops the line after that many writes, in the handshake or partway through the
// user blocks.
INSTANTIATE_TEST_SUITE_P(
    Situations, GetFailureTest,
    ::testing::Values(
        TFailureCase{"NoReply", [](TScriptedPort &port, TFakeDecoder &) { port.OnWrite = nullptr; },
                     lrNoResponse},
        TFailureCase{"ConnectRefused", [](TScriptedPort &, TFakeDecoder &d) { d.ConnectReply = TBytes{'B'}; },
                     lrBadManagementCode},
        TFailureCase{"FiveBytesToConnect",
                     [](TScriptedPort &, TFakeDecoder &d) {
                       d.ConnectReply = TBytes{1, 2, 3, 4, 5};
                     },
                     lrUnknownError},
        TFailureCase{"ReadRefused", [](TScriptedPort &, TFakeDecoder &d) { d.HeaderReply = TBytes{'B'}; },
                     lrBadManagementCode},
        TFailureCase{"SettingsChecksumBadTwice",
                     [](TScriptedPort &, TFakeDecoder &d) { d.BadChecksums[-1] = 2; }, lrDataError},
        TFailureCase{"UserChecksumBadTwice", [](TScriptedPort &, TFakeDecoder &d) { d.BadChecksums[7] = 2; },
                     lrDataError},
        TFailureCase{"UserBlockCutShort", [](TScriptedPort &, TFakeDecoder &d) { d.CutBlock = 0; },
                     lrDataError},
        TFailureCase{"PortCannotBeOpened", [](TScriptedPort &port, TFakeDecoder &) { port.FailOpen = true; },
                     lrPortError},
        TFailureCase{"LineVanishesInTheHandshake",
                     [](TScriptedPort &port, TFakeDecoder &) { port.VanishAfterWrites = 1; }, lrNoResponse},
        TFailureCase{"LineVanishesInTheUserBlocks",
                     [](TScriptedPort &port, TFakeDecoder &) { port.VanishAfterWrites = 6; }, lrNoResponse}),
    CaseName);

TEST_F(GetFromDecoderTest, PortErrorNamesThePortAndTheSystemsReasonAndSendsNothing) {
  Port.Name = "/dev/ttyUSB7";
  Port.FailOpen = true;
  Port.RefusalReason = "Permission denied";
  EXPECT_EQ(Get(true, false), lrPortError);
  ASSERT_EQ(Host.Shown.size(), 1u);
  EXPECT_EQ(Host.Shown[0].Message.Text,
            "Unable to open /dev/ttyUSB7.\n\nPort may be in use by another program.\nPermission denied");
  EXPECT_EQ(Host.Shown[0].Message.Caption, "Communications Error");
  // Nothing is written and nothing is closed, because the port never opened.
  EXPECT_TRUE(Port.Writes.empty());
  EXPECT_EQ(Port.Closes, 0);
}

TEST_F(GetFromDecoderTest, FailedReadKeepsSettingsButShowsTheIdentifiedDecoder) {
  Qor2Series3.ApplyTo(Config);
  Config.Settings.Output[0].Egress = 1;
  Config.Settings.Output[1].DOTLTime = "300";
  Config.UserCodes[0].Code = "123";
  Decoder.Type = TDecoderType::QOR1;
  Decoder.Series = TDecoderSeries::Series2;
  Decoder.BadChecksums[2] = 2;
  TDecoderConfiguration expected = Config;
  // The fake identifies itself as a QOR1 series 2 before block 2 fails twice. The model takes that
  // type and series but keeps its revision and the settings it held.
  Qor1Series2.ApplyTo(expected);
  expected.DecoderRevision = Config.DecoderRevision;

  EXPECT_EQ(Get(true, true), lrDataError);
  EXPECT_EQ(Config, expected);
  EXPECT_EQ(Config.UserCount(), 400);
  // The changed user count makes the host redraw the model once, even though the read failed.
  EXPECT_EQ(Host.ModelChanges, 1);
}

// --- Progress ---------------------------------------------------------------------------

struct TProgressCase {
  const char *Name;
  bool Settings, Users;
  TSampleDecoder Decoder;
  bool Compatibility;
  // Every progress maximum the host is given, in order.
  std::vector<int> Maxima;
};

class GetProgressTest : public GetFromDecoderTest, public ::testing::WithParamInterface<TProgressCase> {};

TEST_P(GetProgressTest, MaximumMatchesTheTransfer) {
  const TProgressCase &c = GetParam();
  Qor2Series3.ApplyTo(Config); // the model may say otherwise than the decoder on the line
  Decoder.Type = c.Decoder.Type;
  Decoder.Series = c.Decoder.Series;
  SetDecoderSettings(Config.Settings, c.Compatibility);

  ASSERT_EQ(Get(c.Settings, c.Users), lrOK);
  EXPECT_EQ(Host.MaxHistory, c.Maxima);
  // The bar moves back when a block is read again. Forward minus Back is therefore the net
  // progress.
  EXPECT_EQ(Host.Forward - Host.Back, c.Maxima.back()); // the bar ends exactly full
  EXPECT_EQ(Host.Peak, c.Maxima.back());
  EXPECT_EQ(Host.Position, 0);
  EXPECT_GE(Host.Processed, Host.Forward);
}

// 4050 is 50 plus 250 for each of 16 user blocks of 50 users. Once the decoder shows it sends
// fewer users, the maximum drops to 3050 (12 blocks) or 2050 (8 blocks). Users-only transfers
// start at 4050 as well.
INSTANTIATE_TEST_SUITE_P(
    Transfers, GetProgressTest,
    ::testing::Values(
        TProgressCase{"SettingsOnly", true, false, Qor2Series3, false, {50}},
        TProgressCase{"UsersOnlySeries3", false, true, Qor2Series3, false, {4050}},
        TProgressCase{"UsersSeries1", true, true, Qor2Series1, false, {4050, 2050}},
        TProgressCase{"UsersSeries2", true, true, Qor1Series2, false, {4050, 2050}},
        TProgressCase{"UsersQOR1Series3", true, true, Qor1Series3, false, {4050, 3050}},
        TProgressCase{"UsersQOR2Series3", true, true, Qor2Series3, false, {4050}},
        TProgressCase{"UsersQOR1Series3Compatible", true, true, Qor1Series3, true, {4050, 3050, 2050}},
        TProgressCase{"UsersQOR2Series3Compatible", true, true, Qor2Series3, true, {4050, 2050}}),
    CaseName);

TEST_F(GetFromDecoderTest, RepeatedBlocksMoveTheBarBack) {
  Qor2Series3.ApplyTo(Config);
  Decoder.BadChecksums[-1] = 1;
  Decoder.BadChecksums[4] = 1;
  ASSERT_EQ(Get(true, true), lrOK);
  // One repeated settings block moves the bar back 48, and one repeated user block moves it back
  // 250.
  EXPECT_EQ(Host.Back, 48 + 250);
  EXPECT_EQ(Host.Forward - Host.Back, 4050);
}

// --- Applying what was read -------------------------------------------------------------

TDecoderSettings DistinctSettings(int egress) {
  TDecoderSettings s;
  s.SetManagementCode("2580");
  const std::array<TOutputSettings, 2> outputs{
      TOutputSettings{0, egress, 1, "200", 1, "9999", 0, 1, 3, "5"},
      TOutputSettings{1, 1, 0, "255", 0, "0", 1, 0, 2, "1"},
  };
  s.Output = outputs;
  s.DefaultCodeMode = 2;
  s.MomentaryCodesCancelToggle = 1;
  s.DTAInputtoDoorControl = 2;
  return s;
}

TEST_F(GetFromDecoderTest, SettingsAndUsersOfAQOR2Series3) {
  const TDecoderSettings source = DistinctSettings(3);
  SetDecoderSettings(source, false);
  SetDecoderUser(0, {"123", omMomentary, omToggle});
  SetDecoderUser(799, {"987654321", omToggle, omDisabled});
  // The model says QOR1 series 2, but the decoder's own identity wins.
  Qor1Series2.ApplyTo(Config);

  ASSERT_EQ(Get(true, true), lrOK);
  EXPECT_EQ(Config.DecoderType(), TDecoderType::QOR2);
  EXPECT_EQ(Config.DecoderSeries(), TDecoderSeries::Series3);
  EXPECT_EQ(Config.DecoderRevision, "'c'");
  EXPECT_EQ(Config.Settings, source);
  EXPECT_EQ(Config.UserCodes[0], (TUserCode{"123", omMomentary, omToggle}));
  // A record never written reads as an empty user.
  EXPECT_EQ(Config.UserCodes[1], TUserCode{});
  EXPECT_EQ(Config.UserCodes[799], (TUserCode{"987654321", omToggle, omDisabled}));
  EXPECT_EQ(Host.ModelChanges, 1);
  // A successful Get shows no message.
  EXPECT_TRUE(Host.Shown.empty());
  EXPECT_FALSE(Port.Connected());
}

TEST_F(GetFromDecoderTest, QOR1KeepsOutput2AndItsModes) {
  Decoder.Type = TDecoderType::QOR1;
  SetDecoderSettings(DistinctSettings(1), false);
  SetDecoderUser(0, {"123", omToggle, omDisabled});
  Qor2Series3.ApplyTo(Config);
  Config.Settings.Output[1].ELCTime = "77";
  // A QOR1 has no second output, so output 2's settings and each user's door 2 mode keep the
  // model's values.
  Config.UserCodes[0].Output2Mode = omToggle;
  Config.Settings.DTAInputtoDoorControl = 1;

  ASSERT_EQ(Get(true, true), lrOK);
  EXPECT_EQ(Config.DecoderType(), TDecoderType::QOR1);
  EXPECT_EQ(Config.Settings.Output[0].ELCTime, "200");
  EXPECT_EQ(Config.Settings.Output[1].ELCTime, "77");
  EXPECT_EQ(Config.UserCodes[0], (TUserCode{"123", omToggle, omToggle}));
  EXPECT_EQ(Config.Settings.DTAInputtoDoorControl, 0); // a QOR1 reads as "Each DTA to its door"
}

TEST_F(GetFromDecoderTest, QOR1Series3DefaultModeTwoIsToggle) {
  Decoder.Type = TDecoderType::QOR1;
  // On a QOR1 the value 2 in this byte is read into the model as 1.
  Decoder.Settings[37] = 2;
  ASSERT_EQ(Get(true, false), lrOK);
  EXPECT_EQ(Config.Settings.DefaultCodeMode, 1);
}

// A compatible decoder folds egress 3 into 1 and limits the model to 400 users.
TEST_F(GetFromDecoderTest, EdgeEgressFoldsToLevelWhenTheDecoderIsCompatible) {
  SetDecoderSettings(DistinctSettings(3), true);
  ASSERT_EQ(Get(true, false), lrOK);
  EXPECT_EQ(Config.Settings.Series2Compatibility, 1);
  EXPECT_EQ(Config.Settings.Output[0].Egress, 1);
  EXPECT_EQ(Config.UserCount(), 400);
}

TEST_F(GetFromDecoderTest, Series2ReadsNoSeries3Options) {
  Decoder.Series = TDecoderSeries::Series2;
  SetDecoderSettings(DistinctSettings(1), false);
  ASSERT_EQ(Get(true, true), lrOK);
  EXPECT_EQ(Config.Settings.DefaultCodeMode, 0);
  EXPECT_EQ(Config.Settings.MomentaryCodesCancelToggle, 0);
  // Series 3 options stay at their defaults, while the output settings shared with series 2 are
  // still read.
  EXPECT_EQ(Config.Settings.Output[0].DOTLTime, "9999");
}

TEST_F(GetFromDecoderTest, InvalidManagementCodeBecomesEmpty) {
  TDecoderSettings source;
  source.SetManagementCode("12"); // two characters: no valid code
  SetDecoderSettings(source, false);
  Config.Settings.SetManagementCode("555");
  ASSERT_EQ(Get(true, false), lrOK);
  EXPECT_EQ(Config.Settings.ManagementCode(), "");
  // An empty management code is stored as five 0xFF bytes.
  EXPECT_EQ(Config.Settings.ManagementCodeBytes(), (TManagementCodeBytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// A users-only Get still takes the management code from the decoder, but leaves every other
// setting alone.
TEST_F(GetFromDecoderTest, UsersOnlyTakesTheManagementCodeButNoSetting) {
  SetDecoderSettings(DistinctSettings(0), false);
  SetDecoderUser(5, {"4444", omMomentary, omMomentary});
  const TOutputSettings output0 = Config.Settings.Output[0];
  ASSERT_EQ(Get(false, true), lrOK);
  EXPECT_EQ(Config.Settings.ManagementCode(), "2580");
  EXPECT_EQ(Config.Settings.Output[0], output0);
  EXPECT_EQ(Config.Settings.DefaultCodeMode, 0);
  EXPECT_EQ(Config.UserCodes[5].Code, "4444");
}

TEST_F(GetFromDecoderTest, SettingsOnlyLeavesCodesAndRedrawsTheGrid) {
  SetDecoderSettings(DistinctSettings(0), false);
  SetDecoderUser(5, {"4444", omMomentary, omMomentary});
  Config.UserCodes[5].Code = "777";
  ASSERT_EQ(Get(true, false), lrOK);
  EXPECT_EQ(Config.Settings.ManagementCode(), "2580");
  EXPECT_EQ(Config.UserCodes[5].Code, "777");
  // Settings alone still count as one model change.
  EXPECT_EQ(Host.ModelChanges, 1);
}

TEST_F(GetFromDecoderTest, CompatibleDecoderReplacesOnlyTheFirst400Users) {
  Qor2Series3.ApplyTo(Config);
  SetDecoderSettings(Config.Settings, true);
  SetDecoderUser(399, {"399", omToggle, omToggle});
  SetDecoderUser(400, {"400", omToggle, omToggle}); // not sent by a compatible decoder
  Config.UserCodes[400].Code = "5000";
  Config.UserCodes[799].Code = "7990";
  ASSERT_EQ(Get(false, true), lrOK);
  EXPECT_EQ(Config.UserCodes[399].Code, "399");
  // Slots 400 and above are not sent by a compatible decoder, so they keep the model's codes.
  EXPECT_EQ(Config.UserCodes[400].Code, "5000");
  EXPECT_EQ(Config.UserCodes[799].Code, "7990");
}

// Each 'F' write acknowledges one block: one for settings plus eight for the 400 users of a series
// 2. Slots above 399 keep their codes.
TEST_F(GetFromDecoderTest, Series2DecoderUnderAQOR2Series3ModelReads8Blocks) {
  Qor2Series3.ApplyTo(Config);
  Decoder.Series = TDecoderSeries::Series2;
  SetDecoderUser(100, {"100", omMomentary, omToggle});
  Config.UserCodes[500].Code = "5000";
  ASSERT_EQ(Get(true, true), lrOK);
  EXPECT_EQ(Config.UserCount(), 400);
  EXPECT_EQ(Config.UserCodes[100], (TUserCode{"100", omMomentary, omToggle}));
  EXPECT_EQ(Config.UserCodes[500].Code, "5000");
  int userBlocksAcknowledged = 0;
  for (const TBytes &w : Port.Writes)
    userBlocksAcknowledged += (w == TBytes{'F'});
  EXPECT_EQ(userBlocksAcknowledged, 1 + 8);
}

TEST_F(GetFromDecoderTest, BlankRecordsReadAsEmptyDisabledSlots) {
  // The fake holds no record for slot 10, so the model's code and modes are replaced by an empty
  // user.
  Config.UserCodes[10] = {"1234", omToggle, omToggle};
  ASSERT_EQ(Get(false, true), lrOK);
  EXPECT_EQ(Config.UserCodes[10], TUserCode{});
}

} // namespace

namespace {

// Names and notes live only in the program: a Get replaces codes and modes and keeps them.
TEST_F(GetFromDecoderTest, KeepsNamesAndNotes) {
  Qor2Series3.ApplyTo(Config);
  SetDecoderUser(7, {"7777", omToggle, omMomentary});
  Config.UserCodes[7] = {"1234", omDisabled, omDisabled, "Alice Smith", "Day shift"};
  Config.UserCodes[8] = {"8888", omDisabled, omDisabled, "Bob", ""};
  ASSERT_EQ(Get(true, true), lrOK);
  EXPECT_EQ(Config.UserCodes[7], (TUserCode{"7777", omToggle, omMomentary, "Alice Smith", "Day shift"}));
  // Slot 8 has no code on the decoder, so its code and modes are cleared, while its name stays.
  EXPECT_EQ(Config.UserCodes[8], (TUserCode{"", omDisabled, omDisabled, "Bob", ""}));
}

} // namespace
