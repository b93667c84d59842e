/*
 * Runs SendToDecoder end to end against a TFakeDecoder that answers over a TScriptedPort, driven
 * by a TSimClock and watched by a TRecordingHost. The fixture builds a QOR2 series 3 revision 'c'
 * model and fills the fake decoder's memory from that same model, so a Send starts with nothing to
 * write. Each test changes the model, the decoder's identity or its replies, then checks the
 * frames recorded by kind, their exact bytes and order, the port's reads and timeouts, and what
 * the host was shown or asked. The sections cover setting writes, program-mode questions and
 * refusals, code uploads per series, and failures.
 */
#include "link/DecoderLink.h"

#include "link/LinkFakes.h"
#include "support/CaseName.h"
#include "support/SampleDecoders.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TBytes WithSum(TBytes frame) {
  // Expected frames are built with the same Sum as the last byte, so comparisons cover the whole
  // frame, checksum included.
  frame.push_back(Sum(frame));
  return frame;
}

TBytes Record(const TUserCode &user, TDecoderType type) {
  // Expected user bytes come from EncodeUserRecord itself, so these tests check framing and slot
  // order, not the record layout.
  const TUserRecord record = EncodeUserRecord(user, type);
  return TBytes(record.begin(), record.end());
}

TBytes Concat(std::initializer_list<TBytes> parts) {
  TBytes all;
  for (const TBytes &part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A QOR2 series 3 revision 'c' whose memory holds exactly the model's settings.
class SendToDecoderTest : public ::testing::Test {
protected:
  SendToDecoderTest() {
    // Revision 'c' is a late revision: refusals there end the Send without a program-mode
    // question, as LateRevisionRefusalIsASettingsErrorAtOnce shows.
    Qor2Series3.ApplyTo(Config);
    Config.DecoderRevision = "'c'";
    // Attach must come before DecoderHoldsTheModel, so the decoder answering the port holds the
    // model's settings.
    Decoder.Attach(Port);
    DecoderHoldsTheModel();
  }

  void SetDecoder(TSampleDecoder decoder, char revision) {
    // Keeps the fake decoder's identity and the model in step. A revision of 0 leaves
    // DecoderRevision empty, which the tests below treat as an early revision.
    Decoder.Type = decoder.Type;
    Decoder.Series = decoder.Series;
    Decoder.Revision = revision;
    decoder.ApplyTo(Config);
    Config.DecoderRevision = revision ? std::string{'\'', revision, '\''} : std::string{};
    // Refills decoder memory after ApplyTo, so it matches the model just applied.
    DecoderHoldsTheModel();
  }
  void DecoderHoldsTheModel() { DecoderHolds(Config.Settings); }
  void DecoderHolds(const TDecoderSettings &settings) {
    // The block is built for the decoder's type, with the compatibility flag taken from the
    // settings given.
    Decoder.Settings = SettingsBlockFor(settings, Decoder.Type, settings.Series2Compatibility != 0);
  }
  TLinkResult Send(bool settings, bool users) {
    // Full picks the Send that clears the codes and writes every one, instead of writing only what
    // differs.
    return SendToDecoder(Config, Port, Clock, Host, settings, users, {}, TSendRequest{nullptr, Full});
  }

  std::vector<TBytes> Frames(TFrameKind kind) const { return Decoder.FramesOf(kind); }
  // Single and paired user frames together, in the order they were sent.
  std::vector<TBytes> UserFrames() const {
    std::vector<TBytes> frames;
    for (const auto &[kind, bytes] : Decoder.Frames)
      if (kind == TFrameKind::User || kind == TFrameKind::DoubleUser)
        frames.push_back(bytes);
    return frames;
  }
  // The location byte of every setting frame, in order.
  std::vector<std::uint8_t> SettingLocations() const {
    std::vector<std::uint8_t> locations;
    for (const auto &[kind, bytes] : Decoder.Frames) {
      // A series 3 frame is eight bytes plus the sum, with the location at byte 2. The longer
      // series 2 output frame has it at byte 6.
      if (kind == TFrameKind::Option || (kind == TFrameKind::OutputSetting && bytes.size() == 9))
        locations.push_back(bytes[2]);
      else if (kind == TFrameKind::OutputSetting)
        locations.push_back(bytes[6]);
    }
    return locations;
  }
  // Replies to setting frames from a list, then 'F'.
  void SettingReplies(std::vector<TBytes> replies) {
    // The deque lives in the mutable lambda, so each setting frame takes the next reply. An empty
    // TBytes in the list stands for silence, and other frame kinds, or setting frames after the
    // list runs out, get 'F'.
    Decoder.WriteReply = [replies = std::deque<TBytes>(replies.begin(), replies.end())](
                             const TBytes &, TFrameKind kind) mutable {
      if ((kind == TFrameKind::Option || kind == TFrameKind::OutputSetting) && !replies.empty()) {
        TBytes reply = replies.front();
        replies.pop_front();
        return reply;
      }
      return TBytes{'F'};
    };
  }

  TSimClock Clock{TickBeforeWrap};
  TScriptedPort Port{Clock};
  TRecordingHost Host{&Port};
  TDecoderConfiguration Config;
  TFakeDecoder Decoder;
  bool Full = false; // the Send that clears the codes and writes them all
};

// --- Settings -----------------------------------------------------------------------------

struct TUnchangedCase {
  const char *Name;
  TDecoderType Type;
  char Revision;
  std::vector<std::uint8_t> Locations;
};

class UnchangedSettingsTest : public SendToDecoderTest,
                              public ::testing::WithParamInterface<TUnchangedCase> {};

TEST_P(UnchangedSettingsTest, SendsNoSettingTheDecoderHolds) {
  const TUnchangedCase &c = GetParam();
  // With memory already matching the model, no revision (early or late, QOR1 or QOR2) may send any
  // location, code or message.
  SetDecoder({c.Type, TDecoderSeries::Series3}, c.Revision);
  EXPECT_EQ(Send(true, false), lrOK);
  EXPECT_EQ(SettingLocations(), c.Locations);
  EXPECT_TRUE(Host.Shown.empty());
  EXPECT_TRUE(Frames(TFrameKind::SetManagementCode).empty());
  EXPECT_TRUE(UserFrames().empty());
  // The port must be closed again once the Send ends.
  EXPECT_FALSE(Port.Connected());
}

INSTANTIATE_TEST_SUITE_P(Revisions, UnchangedSettingsTest,
                         ::testing::Values(TUnchangedCase{"QOR2RevisionC", TDecoderType::QOR2, 'c', {}},
                                           TUnchangedCase{"QOR2RevisionB", TDecoderType::QOR2, 'b', {}},
                                           TUnchangedCase{"QOR2RevisionA", TDecoderType::QOR2, 'a', {}},
                                           TUnchangedCase{"QOR2WithoutRevision", TDecoderType::QOR2, 0, {}},
                                           TUnchangedCase{"QOR1RevisionA", TDecoderType::QOR1, 'a', {}}),
                         CaseName);

// A Send with nothing to write sends nothing, an early QOR2 included; one with settings to write
// sends an early QOR2 location 80 of output 1 first, as it is.
TEST_F(SendToDecoderTest, EarlyQOR2SendsLocation80OfOutput1AsItIs) {
  // Revision 'b' sends location 80 of output 1 with the value it holds before the real change, so
  // two output frames go out for one change.
  SetDecoder(Qor2Series3, 'b');
  Config.Settings.Output[1].ELCTime = "200";
  ASSERT_EQ(Send(true, false), lrOK);
  ASSERT_EQ(Frames(TFrameKind::OutputSetting).size(), 2u);
  EXPECT_EQ(Frames(TFrameKind::OutputSetting)[0], WithSum({0xEC, 0xFF, 0x80, 0x01, 0x01, 0x00, 0x00, 0x00}));
}

TEST_F(SendToDecoderTest, Location85CarriesDotlTimeHighByteFirst) {
  // 300 is 0x012C, which travels as 0x01 then 0x2C at bytes 4 and 5.
  Config.Settings.Output[0].DOTLTime = "300";
  ASSERT_EQ(Send(true, false), lrOK);
  ASSERT_EQ(Frames(TFrameKind::OutputSetting).size(), 1u);
  // Bytes 10 and 11 of the buffer are carried over: still the 0x00 the Send started with.
  EXPECT_EQ(Frames(TFrameKind::OutputSetting)[0], WithSum({0xEC, 0xFF, 0x85, 0x01, 0x01, 0x2C, 0x00, 0x00}));
}

// Locations are 0x80 plus the field index: 0x83 is ELCTime and 0x88 is TwoCodesMode, both for
// output 0x02. No 0x89 frame goes out because "x" already matches the decoder.
TEST_F(SendToDecoderTest, OutputSettingsSendOneValueByteThenZero) {
  Config.Settings.Output[1].ELCTime = "200";
  Config.Settings.Output[1].TwoCodesMode = 3;
  Config.Settings.Output[1].TwoCodesTime = "x"; // not a number: counts as 60, the decoder's value
  ASSERT_EQ(Send(true, false), lrOK);
  const std::vector<TBytes> frames = Frames(TFrameKind::OutputSetting);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0], WithSum({0xEC, 0xFF, 0x83, 0x02, 200, 0x00, 0x00, 0x00}));
  EXPECT_EQ(frames[1], WithSum({0xEC, 0xFF, 0x88, 0x02, 3, 0x00, 0x00, 0x00}));
}

TEST_F(SendToDecoderTest, Series2SendsLongFramesCarryingTheNewCodeAfterTheCodeChange) {
  // On a series 2, the management code frame is seven 0xFF bytes followed by the new five-byte
  // code. The output frame then begins with that new code, followed by 0xFF, location 0x85, output
  // 1, and 0x01 0x2C.
  SetDecoder(Qor2Series2, 0);
  DecoderHoldsTheModel(); // empty management code in the decoder
  Config.Settings.SetManagementCode("123456789");
  Config.Settings.Output[0].DOTLTime = "300";
  ASSERT_EQ(Send(true, false), lrOK);

  const TBytes newCode{0x12, 0x34, 0x56, 0x78, 0x9F};
  ASSERT_EQ(Frames(TFrameKind::SetManagementCode).size(), 1u);
  EXPECT_EQ(Frames(TFrameKind::SetManagementCode)[0],
            WithSum(Concat({{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, newCode})));
  ASSERT_EQ(Frames(TFrameKind::OutputSetting).size(), 1u);
  // Bytes 10 and 11 still hold the end of the new code from the management code frame.
  EXPECT_EQ(Frames(TFrameKind::OutputSetting)[0],
            WithSum({0x12, 0x34, 0x56, 0x78, 0x9F, 0xFF, 0x85, 0x01, 0x01, 0x2C, 0x78, 0x9F}));
  // Series 2 has no option locations, so no option frame is sent.
  EXPECT_TRUE(Frames(TFrameKind::Option).empty());
}

TEST_F(SendToDecoderTest, Series3ManagementCodeAndOptionFramesByteForByte) {
  Config.Settings.SetManagementCode("123456789");
  Config.Settings.MomentaryCodesCancelToggle = 1;
  // Series 3 writes options in OptionLocations order. Only 91 and 90 changed, so 99 and 98 are
  // skipped. DefaultCodeMode 2 travels as table value 9, and the frame is padded with 0xFF.
  Config.Settings.DefaultCodeMode = 2; // "OP1 Momentary, OP2 Toggle": value 9
  Config.Settings.Output[0].DOTLTime = "300";
  ASSERT_EQ(Send(true, false), lrOK);

  ASSERT_EQ(Frames(TFrameKind::SetManagementCode).size(), 1u);
  EXPECT_EQ(Frames(TFrameKind::SetManagementCode)[0],
            WithSum({0xEC, 0xFF, 0xFF, 0x12, 0x34, 0x56, 0x78, 0x9F}));
  EXPECT_EQ(Frames(TFrameKind::Option), (std::vector<TBytes>{
                                            WithSum({0xEC, 0xFF, 0x91, 0x01, 0x01, 0xFF, 0xFF, 0xFF}),
                                            WithSum({0xEC, 0xFF, 0x90, 0x01, 0x09, 0xFF, 0xFF, 0xFF}),
                                        }));
  ASSERT_EQ(Frames(TFrameKind::OutputSetting).size(), 1u);
  // Bytes 6 and 7 are 0x78 0x9F, left in the buffer by the management code frame.
  EXPECT_EQ(Frames(TFrameKind::OutputSetting)[0], WithSum({0xEC, 0xFF, 0x85, 0x01, 0x01, 0x2C, 0x78, 0x9F}));
  // The management code goes first of all writes.
  const auto firstWrite = std::find_if(Decoder.Frames.begin(), Decoder.Frames.end(), [](const auto &frame) {
    return frame.first == TFrameKind::SetManagementCode || frame.first == TFrameKind::Option ||
           frame.first == TFrameKind::OutputSetting;
  });
  ASSERT_NE(firstWrite, Decoder.Frames.end());
  EXPECT_EQ(firstWrite->first, TFrameKind::SetManagementCode);
}

TEST_F(SendToDecoderTest, CompatibilityEnabledWritesOnlyLocation99) {
  Config.Settings.MomentaryCodesCancelToggle = 1;
  Config.Settings.DTAInputtoDoorControl = 2;
  // With compatibility enabled, option 99 is the only option written, and the changes to 98 and 91
  // are not sent; the output change 0x83 still follows.
  Config.SetSeries2Compatibility(1);
  Config.Settings.Output[0].ELCTime = "11";
  ASSERT_EQ(Send(true, false), lrOK);
  EXPECT_EQ(SettingLocations(), (std::vector<std::uint8_t>{0x99, 0x83}));
  EXPECT_EQ(Frames(TFrameKind::Option)[0], WithSum({0xEC, 0xFF, 0x99, 0x01, 0x01, 0xFF, 0xFF, 0xFF}));
}

TEST_F(SendToDecoderTest, QOR1NeverWritesLocation98NorOutput2) {
  // A QOR1 skips location 98 and all of output 2, even when they changed. DefaultCodeMode 1
  // travels as QOR1 table value 2.
  SetDecoder(Qor1Series3, 'c');
  Config.Settings.DTAInputtoDoorControl = 2;
  Config.Settings.DefaultCodeMode = 1; // "Toggle"
  Config.Settings.Output[1].ELCTime = "99";
  ASSERT_EQ(Send(true, false), lrOK);
  EXPECT_EQ(SettingLocations(), (std::vector<std::uint8_t>{0x90}));
  EXPECT_EQ(Frames(TFrameKind::Option)[0][4], 2);
}

// -1 travels as 0xFF at byte 4, the value byte.
TEST_F(SendToDecoderTest, MinusOneTravelsAs0xFF) {
  Config.Settings.MomentaryCodesCancelToggle = -1;
  ASSERT_EQ(Send(true, false), lrOK);
  EXPECT_EQ(Frames(TFrameKind::Option)[0][4], 0xFF);
}

TEST_F(SendToDecoderTest, ManagementCodeReplyIsNotExamined) {
  Config.Settings.SetManagementCode("4321");
  // A 'B' reply to the code frame does not stop the Send. A users-only Send still sends the
  // changed management code first.
  Decoder.WriteReply = [](const TBytes &, TFrameKind kind) {
    return kind == TFrameKind::SetManagementCode ? TBytes{'B'} : TBytes{'F'};
  };
  Config.UserCodes[0].Code = "123";
  EXPECT_EQ(Send(false, true), lrOK); // users only gets the code frame too
  EXPECT_EQ(Frames(TFrameKind::SetManagementCode).size(), 1u);
  EXPECT_EQ(UserFrames().size(), 1u);
}

TEST_F(SendToDecoderTest, ExtraBytesAreReadAfterLocations81And84) {
  SetDecoder(Qor2Series2, 0);
  // On a series 2, locations 81 (Egress), 82 (ELCType) and 84 (DoorInput) are sent in that order
  // and are the last three writes.
  Config.Settings.Output[0].Egress = 1;
  Config.Settings.Output[0].DoorInput = 1;
  Config.Settings.Output[0].ELCType = 1;
  SettingReplies({{'F', 0x01, 0x02}, {'F'}, {'F'}});
  ASSERT_EQ(Send(true, false), lrOK);
  // Egress: reply, then two more bytes that came. ELC type: one reply. Door input: reply,
  // then one try that gets nothing.
  const auto &at = Port.ReadsAtWrite;
  const std::size_t n = Port.Writes.size();
  ASSERT_GE(n, 3u);
  const std::size_t egress = n - 3, elc = n - 2, door = n - 1;
  // ReadsAtWrite holds the read count at each write, so each difference is the number of reads
  // spent on the frame before it.
  EXPECT_EQ(at[elc] - at[egress], 3u);
  EXPECT_EQ(at[door] - at[elc], 1u);
  EXPECT_EQ(Port.Reads.size() - at[door], 2u);
  EXPECT_EQ(Port.Reads.back().Got, 0);
}

// --- Program mode and refusals ----------------------------------------------------------

TEST_F(SendToDecoderTest, EarlyRevisionAsksForProgramModeAndRetryResendsTheLocation) {
  // Revision 'a': a 'B' to option 91 asks the host about program mode. Retry resends the same
  // frame, then option 90 follows without any message.
  SetDecoder(Qor2Series3, 'a');
  Config.Settings.MomentaryCodesCancelToggle = 1;
  Config.Settings.DefaultCodeMode = 3;
  SettingReplies({{'B'}});
  Host.ProgramModeAnswers = {ILinkHost::TAnswer::Retry};
  ASSERT_EQ(Send(true, false), lrOK);
  EXPECT_EQ(Host.ProgramModeQuestions, 1);
  const std::vector<TBytes> options = Frames(TFrameKind::Option);
  ASSERT_EQ(options.size(), 3u);
  EXPECT_EQ(options[0], options[1]);
  EXPECT_EQ(options[0][2], 0x91);
  EXPECT_EQ(options[2][2], 0x90);
  EXPECT_TRUE(Host.Shown.empty());
}

TEST_F(SendToDecoderTest, SilenceToAnOptionAlsoBringsTheQuestion) {
  SetDecoder(Qor2Series3, 'a');
  Config.Settings.MomentaryCodesCancelToggle = 1;
  // An empty reply to an option is handled like 'B' and brings the same question.
  SettingReplies({{}});
  Host.ProgramModeAnswers = {ILinkHost::TAnswer::Retry};
  EXPECT_EQ(Send(true, false), lrOK);
  EXPECT_EQ(Host.ProgramModeQuestions, 1);
}

// Once one setting has been accepted, a later refusal ends the Send without a question. The
// message counts the changes taken.
TEST_F(SendToDecoderTest, RefusalAfterAnAcceptedSettingIsASettingsError) {
  SetDecoder(Qor2Series3, 'a');
  Config.Settings.MomentaryCodesCancelToggle = 1;
  Config.Settings.Output[0].ELCTime = "30";
  SettingReplies({{'F'}, {'B'}});
  EXPECT_EQ(Send(true, false), lrSettingsError);
  EXPECT_EQ(Host.ProgramModeQuestions, 0);
  ASSERT_EQ(Host.Shown.size(), 1u);
  EXPECT_EQ(Host.Shown[0].Message.Text,
            "Error programming new settings.\n\nTry again.\n\nThe decoder took 1 of 2 changes. Send again to "
            "finish: only what is still missing will be sent.");
  EXPECT_EQ(Host.Shown[0].Message.Caption, "Programming Error");
}

TEST_F(SendToDecoderTest, FirstRefusedOutputSettingOfAnEarlyRevisionAsksToo) {
  // No revision counts as early. DoorForced at 0x86 is refused twice; each refusal asks, and each
  // Retry resends, so three frames go out.
  SetDecoder(Qor1Series3, 0);
  Config.Settings.Output[0].DoorForced = 0;
  SettingReplies({{'B'}, {'B'}});
  Host.ProgramModeAnswers = {ILinkHost::TAnswer::Retry, ILinkHost::TAnswer::Retry};
  ASSERT_EQ(Send(true, false), lrOK);
  EXPECT_EQ(Host.ProgramModeQuestions, 2);
  EXPECT_EQ(SettingLocations(), (std::vector<std::uint8_t>{0x86, 0x86, 0x86}));
}

TEST_F(SendToDecoderTest, SilenceToAnOutputSettingIsASettingsErrorWithoutQuestion) {
  SetDecoder(Qor1Series3, 'a');
  Config.Settings.Output[0].DoorForced = 0;
  // Unlike silence to an option, silence to an output setting ends the Send at once.
  SettingReplies({{}});
  EXPECT_EQ(Send(true, false), lrSettingsError);
  EXPECT_EQ(Host.ProgramModeQuestions, 0);
}

TEST_F(SendToDecoderTest, LateRevisionRefusalIsASettingsErrorAtOnce) {
  Config.Settings.MomentaryCodesCancelToggle = 1;
  // Revision 'c' asks nothing: the first refusal is a settings error.
  SettingReplies({{'B'}});
  EXPECT_EQ(Send(true, false), lrSettingsError);
  EXPECT_EQ(Host.ProgramModeQuestions, 0);
}

TEST_F(SendToDecoderTest, EarlyQOR2RefusingLocation88AfterAnAcceptedOneIsTakenAsAccepted) {
  // On an early QOR2, 80 is sent first and accepted. The 'B' to 88 is then taken as accepted, so
  // 89 follows and the Send succeeds.
  SetDecoder(Qor2Series3, 'b');
  Config.Settings.Output[0].TwoCodesMode = 2;
  Config.Settings.Output[0].TwoCodesTime = "20";
  SettingReplies({{'F'}, {'B'}, {'F'}});
  EXPECT_EQ(Send(true, false), lrOK);
  EXPECT_EQ(SettingLocations(), (std::vector<std::uint8_t>{0x80, 0x88, 0x89}));
}

// --- Codes --------------------------------------------------------------------------------

// The full Send.
TEST_F(SendToDecoderTest, Series3UploadPairsFilledSlotsAndSkipsBlanks) {
  // The clear frame comes first. Filled neighbours travel in pairs: slots 0 and 1 share one 0xED
  // frame starting at slot 0x0000. Slot 2 goes alone in an 0xEC frame at 0x0002 because slot 3 is
  // blank.
  Full = true;
  Config.UserCodes[0] = {"111", omMomentary, omToggle};
  Config.UserCodes[1] = {"222", omToggle, omDisabled};
  Config.UserCodes[2] = {"333", omMomentary, omMomentary};
  ASSERT_EQ(Send(false, true), lrOK);
  // The clear frame's bytes 3 to 7 are what the buffer held: 0xFF, 0xFF, 0xFF, 0xFD, 0x00.
  ASSERT_EQ(Frames(TFrameKind::ClearCodes).size(), 1u);
  EXPECT_EQ(Frames(TFrameKind::ClearCodes)[0], WithSum({0xEC, 0xFF, 0xFB, 0xFF, 0xFF, 0xFF, 0xFD, 0x00}));
  const std::vector<TBytes> users = UserFrames();
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(users[0], WithSum(Concat({{0xED, 0x00, 0x00},
                                      Record(Config.UserCodes[0], TDecoderType::QOR2),
                                      Record(Config.UserCodes[1], TDecoderType::QOR2)})));
  EXPECT_EQ(users[1], WithSum(Concat({{0xEC, 0x00, 0x02}, Record(Config.UserCodes[2], TDecoderType::QOR2)})));
}

// The full Send.
TEST_F(SendToDecoderTest, Series3UploadPairsUpToTheLastSlotInUse) {
  Full = true;
  // 0x0255 is slot 597, paired with 598, and 0x0257 is slot 599 alone. Slot 600 lies outside the
  // 600 users and is never sent.
  SetDecoder(Qor1Series3, 'c'); // 600 users
  Config.UserCodes[597].Code = "597";
  Config.UserCodes[598].Code = "598";
  Config.UserCodes[599].Code = "599";
  Config.UserCodes[600].Code = "600"; // not in use
  ASSERT_EQ(Send(false, true), lrOK);
  const std::vector<TBytes> users = UserFrames();
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(users[0][0], 0xED);
  EXPECT_EQ((TBytes{users[0][1], users[0][2]}), (TBytes{0x02, 0x55}));
  EXPECT_EQ(users[1][0], 0xEC);
  EXPECT_EQ((TBytes{users[1][1], users[1][2]}), (TBytes{0x02, 0x57}));
  EXPECT_EQ(Host.Forward, 2 + 48 + 1 + 12 * UserBlockSize + 600); // the read, then a step a slot
}

TEST_F(SendToDecoderTest, Series3UserReplySkipsBytesUntilF) {
  Config.UserCodes[0].Code = "111";
  Decoder.WriteReply = [](const TBytes &, TFrameKind kind) {
    // Bytes before 'F' are skipped, so this reply counts as accepted.
    return kind == TFrameKind::User ? TBytes{0x01, 0x02, 'F'} : TBytes{'F'};
  };
  EXPECT_EQ(Send(false, true), lrOK);
}

struct TSeries3HeldCase {
  const char *Name;
  TBytes Reply;
};

class Series3HeldCodeTest : public SendToDecoderTest,
                            public ::testing::WithParamInterface<TSeries3HeldCase> {};

// A code held by another user was not stored, whatever follows the holder's number.
TEST_P(Series3HeldCodeTest, IsACodesError) {
  Config.UserCodes[0].Code = "111";
  Config.UserCodes[5].Code = "555";
  Decoder.WriteReply = [reply = GetParam().Reply](const TBytes &, TFrameKind kind) {
    // On a series 3, a ']' reply ends the Send after the one frame, whatever holder number
    // follows, even a cut-short one.
    return kind == TFrameKind::User ? reply : TBytes{'F'};
  };
  EXPECT_EQ(Send(false, true), lrCodesError);
  EXPECT_EQ(UserFrames().size(), 1u) << "the Send ends at the frame not stored";
  EXPECT_EQ(Host.Results(), std::vector<TLinkResult>{lrCodesError});
}

INSTANTIATE_TEST_SUITE_P(Replies, Series3HeldCodeTest,
                         ::testing::Values(TSeries3HeldCase{"User70ThenF", {']', 0x00, 0x46, 'F'}},
                                           TSeries3HeldCase{"User70Alone", {']', 0x00, 0x46}},
                                           TSeries3HeldCase{"User5ThenF", {']', 0x00, 0x05, 'F'}},
                                           TSeries3HeldCase{"NumberCutShort", {']', 0x00}}),
                         CaseName);

// The full Send.
TEST_F(SendToDecoderTest, Series1UploadSendsEverySlotWithoutClearing) {
  Full = true;
  // Series 1 sends neither a clear nor a code frame. Each of the 400 slots goes in a long frame:
  // five 0xFF, the slot number high byte first, then the record. The last frame is slot 0x018F
  // (399), sent blank.
  SetDecoder(Qor2Series1, 0);
  Config.UserCodes[0] = {"123", omMomentary, omToggle};
  ASSERT_EQ(Send(false, true), lrOK);
  EXPECT_TRUE(Frames(TFrameKind::ClearCodes).empty());
  EXPECT_TRUE(Frames(TFrameKind::SetManagementCode).empty());
  const std::vector<TBytes> users = UserFrames();
  ASSERT_EQ(users.size(), 400u);
  EXPECT_EQ(users[0], WithSum(Concat({{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00},
                                      Record(Config.UserCodes[0], TDecoderType::QOR2)})));
  EXPECT_EQ(users[399], WithSum({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0}));
  // The read of the decoder the model names, then the writes from where the read ended.
  EXPECT_EQ(Host.MaxHistory, (std::vector<int>{2051, 2051, 2451}));
}

// The full Send.
TEST_F(SendToDecoderTest, Series2UploadClearsThenSendsUsedSlots) {
  Full = true;
  // The series 2 clear is six 0xFF, then 0xFB, then zeros. Only slot 7 is sent: "777" packs as
  // 0x77 0x7F, and Toggle/Toggle on a QOR1 gives mode nibble 2.
  SetDecoder(Qor1Series2, 0);
  Config.UserCodes[7] = {"777", omToggle, omToggle};
  ASSERT_EQ(Send(false, true), lrOK);
  ASSERT_EQ(Frames(TFrameKind::ClearCodes).size(), 1u);
  EXPECT_EQ(Frames(TFrameKind::ClearCodes)[0],
            WithSum({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFB, 0, 0, 0, 0, 0}));
  const std::vector<TBytes> users = UserFrames();
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0], WithSum({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x07, 0x77, 0x7F, 0xFF, 0xFF, 0xF2}));
}

// The full Send.
TEST_F(SendToDecoderTest, ReadTimeoutsOfTheCodeSteps) {
  Full = true;
  SetDecoder(Qor1Series2, 0);
  Config.UserCodes[0].Code = "123";
  ASSERT_EQ(Send(false, true), lrOK);
  // ... clear 15000, back to 1000 for the users; user frame 1200, then 200.
  const std::vector<std::int32_t> &set = Port.ConstantsSet;
  ASSERT_GE(set.size(), 4u);
  // The last four timeouts set are the clear's, the value restored for the users, the user
  // frame's, and one more after it; the last read still used 1200.
  EXPECT_EQ((std::vector<std::int32_t>(set.end() - 4, set.end())),
            (std::vector<std::int32_t>{15000, 1000, 1200, 200}));
  EXPECT_EQ(Port.Reads.back().Constant, 1200);
}

// The full Send.
TEST_F(SendToDecoderTest, Series3CodeTimeouts) {
  Full = true;
  Config.UserCodes[0].Code = "123";
  ASSERT_EQ(Send(false, true), lrOK);
  const std::vector<std::int32_t> &set = Port.ConstantsSet;
  ASSERT_GE(set.size(), 4u);
  // A series 3 clear waits 3000 instead of the series 2 value of 15000.
  EXPECT_EQ((std::vector<std::int32_t>(set.end() - 4, set.end())),
            (std::vector<std::int32_t>{3000, 1000, 1000, 200}));
}

class DuplicateTest : public SendToDecoderTest {
protected:
  void SetUp() override {
    // Series 2 frames carry the slot's low byte at index 6. The reply lambda tells slot 0's frames
    // apart from the frame that blanks slot 5 that way.
    SetDecoder(Qor2Series2, 0);
    Config.UserCodes[0] = {"123", omMomentary, omMomentary};
    Full = true;
  }
  // Replies to the frames of slot 0 from the list, then 'F'; clearings get ClearReply.
  void Replies(std::vector<TBytes> slot0, TBytes clearReply = {'F'}) {
    Decoder.WriteReply = [slot0 = std::deque<TBytes>(slot0.begin(), slot0.end()),
                          clearReply](const TBytes &frame, TFrameKind kind) mutable {
      if (kind == TFrameKind::User && frame[6] == 0x00 && !slot0.empty()) {
        TBytes reply = slot0.front();
        slot0.pop_front();
        return reply;
      }
      if (kind == TFrameKind::User && frame[6] == 0x05)
        return clearReply;
      return TBytes{'F'};
    };
  }
  const TBytes Slot0 = WithSum(Concat({{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00},
                                       Record({"123", omMomentary, omMomentary}, TDecoderType::QOR2)}));
  // A blanking frame ends in 0xFF, not the 0xF0 that EncodeUserRecord gives an empty code.
  const TBytes Clear5 = WithSum({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x05, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
};

TEST_F(DuplicateTest, HolderIsBlankedAndTheSlotSentAgain) {
  // ']' 0x00 0x05 names slot 5 as the holder. That slot is blanked, slot 0 is sent again, and
  // Host.Back records one step back in progress.
  Replies({{']', 0x00, 0x05}});
  ASSERT_EQ(Send(false, true), lrOK);
  EXPECT_EQ(UserFrames(), (std::vector<TBytes>{Slot0, Clear5, Slot0}));
  EXPECT_EQ(Host.Back, 1);
}

TEST_F(DuplicateTest, OneSlotIsSentAtMostThreeTimes) {
  // Two blankings allow three sends of slot 0; the fourth reply is never used, and the third
  // refusal is a codes error.
  Replies({{']', 0x00, 0x05}, {']', 0x00, 0x05}, {']', 0x00, 0x05}, {']', 0x00, 0x05}});
  EXPECT_EQ(Send(false, true), lrCodesError);
  EXPECT_EQ(UserFrames(), (std::vector<TBytes>{Slot0, Clear5, Slot0, Clear5, Slot0}));
  ASSERT_EQ(Host.Shown.size(), 1u);
  EXPECT_EQ(Host.Shown[0].Message.Text, "Error programming new codes.\n\nTry again.");
}

TEST_F(DuplicateTest, ThirdSendAcceptedIsFine) {
  Replies({{']', 0x00, 0x05}, {']', 0x00, 0x05}, {'F'}});
  EXPECT_EQ(Send(false, true), lrOK);
}

TEST_F(DuplicateTest, HolderNumberCutShortGoesOnWithTheNextSlot) {
  Config.UserCodes[1].Code = "456";
  // A holder number cut short does not stop the upload; slot 1 follows.
  Replies({{']', 0x00}});
  EXPECT_EQ(Send(false, true), lrOK);
  ASSERT_EQ(UserFrames().size(), 2u);
  EXPECT_EQ(UserFrames()[1][6], 0x01);
}

// A holder number that names no user is not blanked: 0xFF 0xFB would make the clearing frame
// a clear-all-codes command, 0xFF 0xFF a management code change.
TEST_F(DuplicateTest, HolderNumberThatIsNoUserIsACodesErrorWithNothingCleared) {
  // Each reply names no user, so the Send ends after slot 0 with nothing blanked. Decoder.Frames
  // is cleared so each reply is checked on its own.
  for (const TBytes &reply : {TBytes{']', 0xFF, 0xFB}, TBytes{']', 0xFF, 0xFF}, TBytes{']', 0x03, 0x20}}) {
    Decoder.Frames.clear();
    Replies({reply});
    EXPECT_EQ(Send(false, true), lrCodesError);
    EXPECT_EQ(UserFrames(), (std::vector<TBytes>{Slot0}));
    EXPECT_EQ(Frames(TFrameKind::ClearCodes).size(), 1u) << "only the clear before the upload";
    EXPECT_TRUE(Frames(TFrameKind::SetManagementCode).empty());
  }
}

TEST_F(DuplicateTest, RefusedClearingIsACodesError) {
  // A 'B' to the blanking frame ends the Send with a codes error.
  Replies({{']', 0x00, 0x05}}, {'B'});
  EXPECT_EQ(Send(false, true), lrCodesError);
}

// --- Failures -----------------------------------------------------------------------------

struct TSendFailureCase {
  const char *Name;
  bool Settings, Users;
  std::function<void(SendToDecoderTest &, TScriptedPort &, TFakeDecoder &, TRecordingHost &)> Arrange;
  TLinkResult Result;
};

class SendFailureTest : public SendToDecoderTest, public ::testing::WithParamInterface<TSendFailureCase> {
public:
  void Identity(TSampleDecoder decoder, char revision) { SetDecoder(decoder, revision); }
  void Holds(const TDecoderSettings &settings) { DecoderHolds(settings); }
  void SendsEverything() { Full = true; }
};

TEST_P(SendFailureTest, EndsWithTheResultAndLeavesTheModel) {
  const TSendFailureCase &c = GetParam();
  Config.UserCodes[4] = {"4444", omToggle, omMomentary};
  Config.Settings.Output[0].ELCTime = "33";
  Config.Settings.SetManagementCode("999");
  // Arrange runs before the copy, so any identity it sets is part of the expected model.
  c.Arrange(*this, Port, Decoder, Host);
  const TDecoderConfiguration before = Config;

  EXPECT_EQ(Send(c.Settings, c.Users), c.Result);

  // Every failure must leave the model untouched, close the port, set and clear busy once, reset
  // the position and restore once.
  EXPECT_EQ(Config, before);
  EXPECT_FALSE(Port.Connected());
  EXPECT_EQ(Host.BusyHistory, (std::vector<bool>{true, false}));
  EXPECT_EQ(Host.Position, 0);
  EXPECT_EQ(Host.Restores, 1);
  // A cancelled Send shows no message; every other result shows exactly one.
  if (c.Result == lrCancelled) {
    EXPECT_TRUE(Host.Shown.empty());
    return;
  }
  ASSERT_EQ(Host.Shown.size(), 1u);
  // A Send stopped while writing adds how far it got.
  const TLinkMessage expected = LinkResultMessage(c.Result, "COM3");
  // Only the prefix is compared, because a Send stopped while writing appends its progress to the
  // text.
  EXPECT_EQ(Host.Shown[0].Message.Text.substr(0, expected.Text.size()), expected.Text);
  EXPECT_EQ(Host.Shown[0].Message.Caption, expected.Caption);
  EXPECT_FALSE(Host.Shown[0].PortOpen); // the port closes before the message
  EXPECT_FALSE(Host.Shown[0].Busy);
}

using TArrange = std::function<void(SendToDecoderTest &, TScriptedPort &, TFakeDecoder &, TRecordingHost &)>;

// The full Send, its clearing answered so.
TArrange ClearReply(TBytes reply) {
  return [reply](SendToDecoderTest &fixture, TScriptedPort &, TFakeDecoder &d, TRecordingHost &) {
    // Only the full Send sends a clear frame, so the clear reply would never be used without it.
    static_cast<SendFailureTest &>(fixture).SendsEverything();
    d.WriteReply = [reply](const TBytes &, TFrameKind kind) {
      return kind == TFrameKind::ClearCodes ? reply : TBytes{'F'};
    };
  };
}

TArrange ReplyTo(TFrameKind which, TBytes reply) {
  return [which, reply](SendToDecoderTest &, TScriptedPort &, TFakeDecoder &d, TRecordingHost &) {
    d.WriteReply = [which, reply](const TBytes &, TFrameKind kind) {
      return kind == which ? reply : TBytes{'F'};
    };
  };
}

INSTANTIATE_TEST_SUITE_P(
    Situations, SendFailureTest,
    ::testing::Values(
        TSendFailureCase{
            "PortCannotBeOpened", true, true,
            [](auto &, TScriptedPort &p, TFakeDecoder &, TRecordingHost &) { p.FailOpen = true; },
            lrPortError},
        TSendFailureCase{
            "IdentificationRefused", true, true,
            [](auto &, TScriptedPort &, TFakeDecoder &d, TRecordingHost &) { d.ConnectReply = TBytes{'B'}; },
            lrBadManagementCode},
        TSendFailureCase{
            "SettingsReadSilent", true, true,
            [](auto &, TScriptedPort &, TFakeDecoder &d, TRecordingHost &) { d.HeaderReply = TBytes{}; },
            lrNoResponse},
        TSendFailureCase{
            "SettingsReadBadTwice", false, true,
            [](auto &, TScriptedPort &, TFakeDecoder &d, TRecordingHost &) { d.BadChecksums[-1] = 2; },
            lrDataError},
        TSendFailureCase{"Series1SettingsOnly", true, false,
                         [](auto &fixture, TScriptedPort &, TFakeDecoder &, TRecordingHost &) {
                           static_cast<SendFailureTest &>(fixture).Identity(Qor2Series1, 0);
                         },
                         lrSeries1Settings},
        TSendFailureCase{"Series1AnsweredNo", true, true,
                         [](auto &fixture, TScriptedPort &, TFakeDecoder &, TRecordingHost &h) {
                           static_cast<SendFailureTest &>(fixture).Identity(Qor2Series1, 0);
                           h.Series1Answers = {ILinkHost::TAnswer::No};
                         },
                         lrCancelled},
        TSendFailureCase{"SettingRefused", true, false,
                         [](auto &fixture, TScriptedPort &, TFakeDecoder &d, TRecordingHost &) {
                           // Empty settings differ from the model, so output setting frames are
                           // sent, and the fake refuses them.
                           static_cast<SendFailureTest &>(fixture).Holds(TDecoderSettings{});
                           d.WriteReply = [](const TBytes &, TFrameKind kind) {
                             return kind == TFrameKind::OutputSetting ? TBytes{'B'} : TBytes{'F'};
                           };
                         },
                         lrSettingsError},
        TSendFailureCase{"ProgramModeCancelled", true, false,
                         [](auto &fixture, TScriptedPort &, TFakeDecoder &d, TRecordingHost &) {
                           static_cast<SendFailureTest &>(fixture).Identity(Qor2Series3, 'a');
                           static_cast<SendFailureTest &>(fixture).Holds(TDecoderSettings{});
                           // A 'B' to every frame on revision 'a' brings the program-mode
                           // question; with no answer given, the Send ends as cancelled.
                           d.WriteReply = [](const TBytes &, TFrameKind) { return TBytes{'B'}; };
                         },
                         lrCancelled},
        TSendFailureCase{"ClearNotAnsweredF", false, true, ClearReply({'X'}), lrUnknownError},
        TSendFailureCase{"ClearSilent", false, true, ClearReply({}), lrUnknownError},
        TSendFailureCase{"UserFrameRefused", false, true, ReplyTo(TFrameKind::User, {'B'}), lrCodesError},
        TSendFailureCase{"UserFrameSilent", false, true, ReplyTo(TFrameKind::User, {}), lrCodesError},
        TSendFailureCase{"LineVanishesInTheSettings", true, true,
                         [](auto &fixture, TScriptedPort &p, TFakeDecoder &, TRecordingHost &) {
                           // Empty decoder settings force setting writes, so the line vanishes
                           // partway through them.
                           static_cast<SendFailureTest &>(fixture).Holds(TDecoderSettings{});
                           p.VanishAfterWrites = 6;
                         },
                         lrNoResponse},
        TSendFailureCase{
            "LineVanishesInTheCodes", false, true,
            [](auto &, TScriptedPort &p, TFakeDecoder &, TRecordingHost &) { p.VanishAfterWrites = 6; },
            lrNoResponse}),
    CaseName);

TEST_F(SendToDecoderTest, Series1AnsweredYesSendsJustTheCodes) {
  SetDecoder(Qor2Series1, 0);
  Config.Settings.Output[0].ELCTime = "99";
  Config.UserCodes[5].Code = "555";
  // Answering Yes skips every setting and sends only the changed code slot.
  Host.Series1Answers = {ILinkHost::TAnswer::Yes};
  ASSERT_EQ(Send(true, true), lrOK);
  EXPECT_EQ(Host.Series1Questions, 1);
  EXPECT_TRUE(SettingLocations().empty());
  EXPECT_EQ(UserFrames().size(), 1u);
}

// The read of the decoder the model names; once the plan is made, its writes from there.
TEST_F(SendToDecoderTest, ProgressMaximumFromTheReadAndThePlan) {
  Config.UserCodes[0].Code = "123";
  ASSERT_EQ(Send(true, true), lrOK);
  // The first maximum comes from the read alone. Max ending equal to Peak means the progress
  // reached its maximum.
  EXPECT_EQ(Host.MaxHistory.front(), 51 + 16 * UserBlockSize);
  EXPECT_EQ(Host.Max, Host.Peak);
  EXPECT_EQ(Host.Back, 0);
  EXPECT_EQ(Host.Position, 0);
}

TEST_F(SendToDecoderTest, IdentificationChangesAreReported) {
  // The decoder identifies as QOR1 series 2 without a revision. The Send adopts that identity and
  // tells the host once.
  Decoder.Type = TDecoderType::QOR1;
  Decoder.Series = TDecoderSeries::Series2;
  Decoder.Revision = 0;
  ASSERT_EQ(Send(false, true), lrOK);
  EXPECT_EQ(Config.DecoderType(), TDecoderType::QOR1);
  EXPECT_EQ(Config.DecoderSeries(), TDecoderSeries::Series2);
  EXPECT_EQ(Host.ModelChanges, 1);
}

TEST_F(SendToDecoderTest, UnchangedIdentitySendsNoModelChange) {
  ASSERT_EQ(Send(true, true), lrOK);
  EXPECT_EQ(Host.ModelChanges, 0);
}

} // namespace
