/*
 * Tests the KEB serial link against a scripted port and a rule-based fake decoder. The areas
 * covered are frame checksums, input draining, delays across the tick-counter wrap, the reply to a
 * series 3 user frame, decoder identification and the block-by-block memory read. Each test gets a
 * fresh fixture in which port, host, progress and link share one simulated clock, so read
 * time-outs advance time instead of sleeping. Identification tests script one reply per written
 * frame through Port.Replies. Read tests attach the fake decoder, which answers each frame and
 * each one-byte 'F', 'B' or 'D' signal by rule.
 */
#include "link/KebProtocol.h"

#include "link/LinkFakes.h"
#include "support/CaseName.h"
#include "support/SampleDecoders.h"

#include <gtest/gtest.h>

namespace {

class KebLinkTest : public ::testing::Test {
protected:
  // The port is opened first because the scripted port's Write throws on a closed port. The
  // decoder's settings block encodes the model's settings with compatibility off, which sets bit 0
  // of byte 36, so the default fake (QOR2, series 3) sends 16 user blocks.
  KebLinkTest() {
    Port.Open();
    Decoder.Settings = SettingsBlockFor(Config.Settings, TDecoderType::QOR2, false);
  }

  // Starting at TickBeforeWrap puts every test just below the 32-bit counter wrap.
  TSimClock Clock{TickBeforeWrap};
  TScriptedPort Port{Clock};
  TRecordingHost Host{&Port};
  TDecoderConfiguration Config;
  TLinkProgress Progress{Host};
  // Members are built in declaration order, and the link keeps references to port, clock, host,
  // configuration and progress, so it must stay declared after all of them.
  TKebLink Link{Port, Clock, Host, Config, Progress};
  TFakeDecoder Decoder;

  // Lists the ReadTotalConstant in force at each read, in order, so a test can check which
  // time-out the link chose for each step of an exchange.
  std::vector<std::int32_t> ReadConstants() const {
    std::vector<std::int32_t> constants;
    for (const TReadRecord &read : Port.Reads)
      constants.push_back(read.Constant);
    return constants;
  }
};

TEST_F(KebLinkTest, SendFrameAppendsTheEightBitSumOfTheNamedBytes) {
  TFrameBuffer frame{0x10, 0x20, 0xF0, 0x40, 0x01, 0x02};
  Link.SendFrame(frame, 1, 3);
  ASSERT_EQ(Port.Writes.size(), 1u);
  // Bytes 1 to 3 are sent with their sum appended: 0x20 + 0xF0 + 0x40 = 0x150, whose low byte is
  // 0x50.
  EXPECT_EQ(Port.Writes[0], (TBytes{0x20, 0xF0, 0x40, 0x50}));
  EXPECT_EQ(frame[4], 0x50); // the sum lands in the buffer right after the bytes
  // Only the one byte after the named range is overwritten; the next byte keeps its value.
  EXPECT_EQ(frame[5], 0x02);
}

TEST_F(KebLinkTest, DoubleFrameChecksumGoesBeyondThirteenBytes) {
  TFrameBuffer frame;
  // Thirteen bytes of 0x01 sum to 13, so the frame written is 14 bytes long and ends in 13, one
  // byte past a 13-byte frame.
  frame.Fill(0, 13, 0x01);
  Link.SendFrame(frame, 0, 13);
  ASSERT_EQ(Port.Writes[0].size(), 14u);
  EXPECT_EQ(Port.Writes[0][13], 13);
}

TEST_F(KebLinkTest, DrainInputDiscardsWaitingBytesWithoutWaiting) {
  Port.Queue({1, 2, 3, 4});
  const std::int64_t before = Clock.Nanoseconds();
  Link.DrainInput();
  EXPECT_TRUE(Port.Input.empty());
  // An empty read on the scripted port would advance the clock by 50 × count + the constant, so an
  // unchanged clock and no sleeps show that draining never waits on the line.
  EXPECT_EQ(Clock.Nanoseconds(), before);
  EXPECT_EQ(Clock.Sleeps(), 0);
}

TEST_F(KebLinkTest, DelayWaitsAcrossTheCounterWrapAndProcessesMessages) {
  Clock.AdvanceMilliseconds(0xFFFFFF00u - Clock.TickCount()); // 256 ms before the wrap
  const double before = Clock.Milliseconds();
  // The wait starts 256 ms before the wrap, so an elapsed time computed from raw ticks would go
  // wrong. The link must still wait at least 2000 ms and overshoot by less than 10 ms, handing
  // control to the host more than once.
  Link.Delay(2000, true);
  EXPECT_GE(Clock.Milliseconds() - before, 2000.0);
  EXPECT_LT(Clock.Milliseconds() - before, 2000.0 + 10.0);
  EXPECT_GT(Host.Processed, 1);
}

TEST_F(KebLinkTest, DelayWithoutMessagesLeavesTheWindowAlone) {
  Link.Delay(35, false);
  EXPECT_GE(Clock.Milliseconds(), 35.0);
  // With message processing off the host's counter stays at zero while the clock still moves at
  // least 35 ms.
  EXPECT_EQ(Host.Processed, 0);
}

// --- The reply to a series 3 user frame -------------------------------------------------

struct TSeries3ReplyCase {
  const char *Name;
  TBytes Reply; // the first byte, then what follows it on the line
  // Whether the link saw the closing 'F'.
  bool Ended;
  // The user number the link reports as holding the slot, if any.
  std::optional<int> Holder;
  // Bytes still queued on the port afterwards, showing how far the link read.
  std::size_t LeftOnTheLine;
};

class Series3UserReplyTest : public KebLinkTest, public ::testing::WithParamInterface<TSeries3ReplyCase> {};

TEST_P(Series3UserReplyTest, HoldersNumberIsReadAsSuchAndOnlyALaterFEnds) {
  const TSeries3ReplyCase &c = GetParam();
  // The reply is read byte by byte under the block byte time-out, so a missing byte costs one
  // time-out rather than failing at once.
  Link.SetReadTimeout(BlockByteTimeout);
  // The first byte is passed to the call as if already read, and only the rest is queued on the
  // line.
  Port.Queue(TBytes(c.Reply.begin() + 1, c.Reply.end()));
  const TSeries3UserReply reply = Link.ReadSeries3UserReply(c.Reply.front());
  EXPECT_EQ(reply.Ended, c.Ended);
  EXPECT_EQ(reply.Holder, c.Holder);
  EXPECT_EQ(Port.Input.size(), c.LeftOnTheLine);
}

// A leading 'F' ends at once and leaves the second 'F' queued. After ']' the next two bytes are
// read as a big-endian holder number even when they equal 'F': 0x00 0x46 gives 70 and 0x46 0x46
// gives 17990. Only a later 'F' ends the reply. A holder cut to one byte yields no number.
INSTANTIATE_TEST_SUITE_P(
    Replies, Series3UserReplyTest,
    ::testing::Values(TSeries3ReplyCase{"Accepted", {'F', 'F'}, true, std::nullopt, 1},
                      TSeries3ReplyCase{"OtherBytesBeforeF", {0x01, 0x02, 'F'}, true, std::nullopt, 0},
                      // User 70 is 0x00 0x46, the byte of 'F'.
                      TSeries3ReplyCase{"HeldByUser70", {']', 0x00, 0x46, 'F'}, true, 70, 0},
                      TSeries3ReplyCase{"HeldByUser70WithoutF", {']', 0x00, 0x46}, false, 70, 0},
                      TSeries3ReplyCase{"HeldByUser0x4646", {']', 0x46, 0x46, 'F'}, true, 0x4646, 0},
                      TSeries3ReplyCase{"HoldersNumberCutShort", {']', 0x00}, false, std::nullopt, 0},
                      TSeries3ReplyCase{"Silence", {'?'}, false, std::nullopt, 0}),
    CaseName);

// --- Identification -------------------------------------------------------------------

struct TIdentifyCase {
  const char *Name;
  std::vector<TBytes> Replies; // one per frame written: connect, identify, short identify, revision
  // The result IdentifyDecoder is expected to return.
  TLinkResult Result;
  TSampleDecoder Decoder;
  // The revision text the model must hold afterwards; "'z'" means it was left untouched.
  std::string Revision;
  // Frames the link must have written, which shows how far the exchange went.
  int FramesWritten;
};

class IdentifyTest : public KebLinkTest, public ::testing::WithParamInterface<TIdentifyCase> {};

TEST_P(IdentifyTest, ResultAndIdentityFollowTheReplies) {
  const TIdentifyCase &c = GetParam();
  // The model starts as QOR2 series 2 with revision "'z'", so any change the link makes to the
  // identity is visible.
  Config.SetDecoderType(TDecoderType::QOR2);
  Config.SetDecoderSeries(TDecoderSeries::Series2);
  Config.DecoderRevision = "'z'";
  // Each written frame takes the next reply; frames beyond the list get nothing and their read
  // times out.
  Port.Replies.assign(c.Replies.begin(), c.Replies.end());

  EXPECT_EQ(Link.IdentifyDecoder(), c.Result);
  EXPECT_EQ(Config.DecoderType(), c.Decoder.Type);
  EXPECT_EQ(Config.DecoderSeries(), c.Decoder.Series);
  EXPECT_EQ(Config.DecoderRevision, c.Revision);
  EXPECT_EQ(static_cast<int>(Port.Writes.size()), c.FramesWritten);
}

// A six-byte reply is what the link takes as an accepted connect.
const TBytes Six{0, 0, 0, 0, 0, 0};

// Connect needs exactly six bytes, with 'B' meaning a bad management code and silence meaning no
// response. To identify, 'B' means series 1. Three bytes need type 0x01 or 0x02 and series 0x22 or
// 0x23 and set the revision. Two bytes 0x01 0x22 trigger a short identify, and only a matching
// short answer, type 0x01 or 0x02 with series 0x22, makes an old series 3. That decoder then needs
// a revision reply; if the reply fails, the new type and series stay set.
INSTANTIATE_TEST_SUITE_P(
    Replies, IdentifyTest,
    ::testing::Values(
        TIdentifyCase{"NoReplyToConnect", {}, lrNoResponse, Qor2Series2, "'z'", 1},
        TIdentifyCase{"ConnectRefused", {{'B'}}, lrBadManagementCode, Qor2Series2, "'z'", 1},
        TIdentifyCase{"ConnectOneOtherByte", {{'X'}}, lrUnknownError, Qor2Series2, "'z'", 1},
        TIdentifyCase{"ConnectFiveBytes", {{0, 0, 0, 0, 0}}, lrUnknownError, Qor2Series2, "'z'", 1},
        TIdentifyCase{"ConnectTwoBytes", {{0, 0}}, lrUnknownError, Qor2Series2, "'z'", 1},
        TIdentifyCase{"NoReplyToIdentify", {Six}, lrNoResponse, Qor2Series2, "'z'", 2},
        TIdentifyCase{"Series1KeepsTypeAndRevision", {Six, {'B'}}, lrOK, Qor2Series1, "'z'", 2},
        TIdentifyCase{"OneOtherByteToIdentify", {Six, {'Q'}}, lrUnknownError, Qor2Series2, "'z'", 2},
        TIdentifyCase{"ThreeBytesQOR2Series3", {Six, {0x02, 0x23, 'a'}}, lrOK, Qor2Series3, "'a'", 2},
        TIdentifyCase{"ThreeBytesQOR1Series2", {Six, {0x01, 0x22, 'b'}}, lrOK, Qor1Series2, "'b'", 2},
        // The reply has no checksum: a type or series byte no decoder sends is a garbled reply,
        // and the model keeps its whole identity.
        TIdentifyCase{
            "ThreeBytesWithoutListEntries", {Six, {0x07, 0x30, 'c'}}, lrUnknownError, Qor2Series2, "'z'", 2},
        TIdentifyCase{"ThreeBytesType00", {Six, {0x00, 0x23, 'c'}}, lrUnknownError, Qor2Series2, "'z'", 2},
        TIdentifyCase{"ThreeBytesType03", {Six, {0x03, 0x23, 'c'}}, lrUnknownError, Qor2Series2, "'z'", 2},
        TIdentifyCase{"ThreeBytesSeries20", {Six, {0x01, 0x20, 'c'}}, lrUnknownError, Qor2Series2, "'z'", 2},
        TIdentifyCase{"ThreeBytesSeries24", {Six, {0x01, 0x24, 'c'}}, lrUnknownError, Qor2Series2, "'z'", 2},
        TIdentifyCase{"TwoBytesType00", {Six, {0x00, 0x22}}, lrUnknownError, Qor2Series2, "'z'", 2},
        TIdentifyCase{"TwoBytesSeries24", {Six, {0x01, 0x24}}, lrUnknownError, Qor2Series2, "'z'", 2},
        TIdentifyCase{"ShortAnswerType00", {Six, {0x01, 0x22}, {0x00, 0x22}}, lrUnknownError, Qor2Series2, "'z'", 3},
        TIdentifyCase{
            "ShortAnswerSeries20", {Six, {0x01, 0x22}, {0x01, 0x20}}, lrUnknownError, Qor2Series2, "'z'", 3},
        TIdentifyCase{
            "ShortAnswerSeries24", {Six, {0x01, 0x22}, {0x01, 0x24}}, lrUnknownError, Qor2Series2, "'z'", 3},
        TIdentifyCase{"ShortAnswerSeries21", {Six, {0x01, 0x22}, {0x01, 0x21}}, lrOK, Qor1Series2, "'z'", 3},
        TIdentifyCase{"TwoBytesSeries2NoShortAnswer", {Six, {0x01, 0x22}, {}}, lrOK, Qor1Series2, "'z'", 3},
        TIdentifyCase{
            "TwoBytesSeries2OtherTypeAnswer", {Six, {0x01, 0x22}, {0x02, 0x22}}, lrOK, Qor1Series2, "'z'", 3},
        TIdentifyCase{
            "TwoBytesSeries2OneByteAnswer", {Six, {0x01, 0x22}, {0x01}}, lrOK, Qor1Series2, "'z'", 3},
        TIdentifyCase{
            "OldSeries3WithoutRevision", {Six, {0x01, 0x22}, {0x01, 0x22}, {'B'}}, lrOK, Qor1Series3, "", 4},
        TIdentifyCase{"OldSeries3WithRevision",
                      {Six, {0x02, 0x22}, {0x02, 0x22}, {0x02, 0x2F, 'd'}},
                      lrOK,
                      Qor2Series3,
                      "'d'",
                      4},
        TIdentifyCase{"OldSeries3RevisionSilent",
                      {Six, {0x01, 0x22}, {0x01, 0x22}, {}},
                      lrUnknownError,
                      Qor1Series3,
                      "'z'",
                      4},
        TIdentifyCase{"OldSeries3RevisionMarkOutOfRange",
                      {Six, {0x01, 0x22}, {0x01, 0x22}, {0x01, 0x30, 'd'}},
                      lrUnknownError,
                      Qor1Series3,
                      "'z'",
                      4},
        TIdentifyCase{"OldSeries3RevisionCutShort",
                      {Six, {0x01, 0x22}, {0x01, 0x22}, {0x01, 0x23}},
                      lrUnknownError,
                      Qor1Series3,
                      "'z'",
                      4}),
    CaseName);

TEST_F(KebLinkTest, IdentificationFramesAndTheirChecksums) {
  // Empty management code: the long frames open with 0xFF x 5.
  Port.Replies = {Six, {0x01, 0x22}, {0x01, 0x22}, {'B'}};
  // Four replies walk the full path: connect, identify, short identify and revision.
  ASSERT_EQ(Link.IdentifyDecoder(), lrOK);
  ASSERT_EQ(Port.Writes.size(), 4u);
  // The long frames are five management-code bytes (0xFF when the code is empty), 0xFF, the
  // command, five zeros and the sum. For connect that is 6 × 0xFF + 0xFD = 0x6F7, sent as 0xF7.
  EXPECT_EQ(Port.Writes[0], (TBytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFD, 0, 0, 0, 0, 0, 0xF7}));
  EXPECT_EQ(Port.Writes[1], (TBytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFA, 0, 0, 0, 0, 0, 0xF4}));
  // The short frames open with 0xEC 0xFF. The short identify sum is 0xEC + 0xFF + 0xFA = 0x2E5,
  // giving 0xE5, and the revision sum with 0xF9 gives 0xE4.
  EXPECT_EQ(Port.Writes[2], (TBytes{0xEC, 0xFF, 0xFA, 0, 0, 0, 0, 0, 0xE5}));
  EXPECT_EQ(Port.Writes[3], (TBytes{0xEC, 0xFF, 0xF9, 0, 0, 0, 0, 0, 0xE4}));
  // Connect 800 (6 bytes), identify 800, short identify 1000, revision 500.
  EXPECT_EQ(ReadConstants(), (std::vector<std::int32_t>{800, 800, 1000, 500}));
  // Each read asks for exactly the reply length its step expects: 6, 3, 2 and 1 bytes.
  EXPECT_EQ(Port.Reads[0].Count, 6);
  EXPECT_EQ(Port.Reads[1].Count, 3);
  EXPECT_EQ(Port.Reads[2].Count, 2);
  EXPECT_EQ(Port.Reads[3].Count, 1);
}

TEST_F(KebLinkTest, ConnectCarriesTheModelsManagementCode) {
  Config.Settings.SetManagementCode("1234");
  Port.Replies = {Six, {'B'}};
  ASSERT_EQ(Link.IdentifyDecoder(), lrOK);
  // "1234" is packed as the bytes 0x12 0x34 followed by 0xFF filler. The sum is 0x12 + 0x34 + 4 ×
  // 0xFF + 0xFD = 0x53F, which is sent as 0x3F.
  EXPECT_EQ(Port.Writes[0], (TBytes{0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFF, 0xFD, 0, 0, 0, 0, 0,
                                    static_cast<std::uint8_t>(0x12 + 0x34 + 4 * 0xFF + 0xFD)}));
}

TEST_F(KebLinkTest, IdentificationDrainsStaleInputAndStepsTwice) {
  Port.Queue({'x', 'y'});
  Port.Replies = {Six, {0x02, 0x23, 'c'}};
  ASSERT_EQ(Link.IdentifyDecoder(), lrOK);
  // The stale 'x' 'y' must be gone before the exchange, and the host's forward counter ends at 2.
  EXPECT_EQ(Host.Forward, 2);
  EXPECT_TRUE(Port.Input.empty());
}

TEST_F(KebLinkTest, IdentifiedQOR2Series3GetsItsIdentityRules) {
  Config.SetDecoderType(TDecoderType::QOR1);
  Config.SetDecoderSeries(TDecoderSeries::Series2);
  Port.Replies = {Six, {0x02, 0x23, 'c'}};
  ASSERT_EQ(Link.IdentifyDecoder(), lrOK);
  // Once QOR2 series 3 is identified the model allows 800 users, which is 16 blocks of 50 records.
  EXPECT_EQ(Config.UserCount(), 800);
}

// --- Read transfer --------------------------------------------------------------------

class ReadMemoryTest : public KebLinkTest {
protected:
  TMemoryRead Memory;
  void SetUp() override {
    // The model takes the fake decoder's identity, so the read expects as many blocks as the
    // decoder sends.
    Config.SetIdentity(Decoder.Type, Decoder.Series);
    for (int i = 0; i < 16 * UserBlockSize; ++i)
      Decoder.Users[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 7 + i / 250);
    Decoder.Attach(Port);
    Progress.ExpectRead(FirstRead, SettingsBlockSize, MaxUserBlocks * UserBlockSize);
  }
  // One-byte writes are the link's signals to the decoder, 'F' to go on, 'B' to resend and 'D' to
  // end; longer writes are frames and are skipped.
  std::vector<std::uint8_t> Signals() const {
    std::vector<std::uint8_t> sent;
    for (const TBytes &w : Port.Writes)
      if (w.size() == 1)
        sent.push_back(w[0]);
    return sent;
  }
};

TEST_F(ReadMemoryTest, ReadFrameWithEmptyManagementCodeEndsInF8) {
  ASSERT_EQ(Link.ReadDecoderMemory(false, Memory), lrOK);
  // The read command is 0xFE, so with an empty code the sum is 6 × 0xFF + 0xFE = 0x6F8, sent as
  // 0xF8.
  EXPECT_EQ(Port.Writes[0], (TBytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 0, 0, 0xF8}));
}

struct THeaderCase {
  const char *Name;
  // The decoder's reply to the read frame; an empty reply sends nothing.
  std::optional<TBytes> Header;
  TLinkResult Result;
};

class HeaderTest : public ReadMemoryTest, public ::testing::WithParamInterface<THeaderCase> {};

TEST_P(HeaderTest, HeaderByteDecides) {
  Decoder.HeaderReply = GetParam().Header;
  EXPECT_EQ(Link.ReadDecoderMemory(true, Memory), GetParam().Result);
}

// Header 1 or 2 starts the transfer, 'B' is a refused management code, any other byte is an
// unknown error and silence is no response.
INSTANTIATE_TEST_SUITE_P(Headers, HeaderTest,
                         ::testing::Values(THeaderCase{"None", TBytes{}, lrNoResponse},
                                           THeaderCase{"Refused", TBytes{'B'}, lrBadManagementCode},
                                           THeaderCase{"Other", TBytes{0x03}, lrUnknownError},
                                           THeaderCase{"One", TBytes{0x01}, lrOK},
                                           THeaderCase{"Two", TBytes{0x02}, lrOK}),
                         CaseName);

// The fake adds the header into the settings checksum only. Header 0x02 must still check out,
// giving 17 'F's (settings plus 16 blocks) and 48 + 16 × 250 = 4048 steps forward.
TEST_F(ReadMemoryTest, HeaderCountsInTheSettingsSumOnly) {
  Decoder.Header = 0x02;
  ASSERT_EQ(Link.ReadDecoderMemory(true, Memory), lrOK);
  EXPECT_EQ(Memory.UserBlocks, 16);
  EXPECT_TRUE(std::equal(Decoder.Users.begin(), Decoder.Users.end(), Memory.Users.begin()));
  EXPECT_TRUE(std::equal(Decoder.Settings.begin(), Decoder.Settings.end(), Memory.Settings.begin()));
  EXPECT_EQ(Signals(), TBytes(17, 'F'));
  EXPECT_EQ(Host.Forward, 48 + 16 * 250);
  EXPECT_EQ(Host.Back, 0);
}

TEST_F(ReadMemoryTest, TimeoutsOfTheTransfer) {
  ASSERT_EQ(Link.ReadDecoderMemory(true, Memory), lrOK);
  // One header read, 48 settings bytes plus a checksum, then 16 blocks of 250 bytes plus a
  // checksum, all read one byte at a time: 1 + 49 + 4016.
  ASSERT_EQ(Port.Reads.size(), 1u + 49u + 16u * 251u);
  EXPECT_EQ(Port.Reads[0].Constant, 1000); // header
  for (std::size_t i = 1; i < 50; ++i)
    EXPECT_EQ(Port.Reads[i].Constant, 200) << i; // settings bytes and checksum
  EXPECT_EQ(Port.Reads[50].Constant, 1000);      // user blocks
  EXPECT_EQ(Port.Reads.back().Constant, 1000);
}

TEST_F(ReadMemoryTest, SettingsBlockAskedForAgainOnce) {
  Decoder.BadChecksums[-1] = 1;
  ASSERT_EQ(Link.ReadDecoderMemory(true, Memory), lrOK);
  // A bad settings sum is answered with 'B', after which the fake resends the header and block.
  // Progress goes back by the 48 settings bytes, so the net forward total is unchanged.
  EXPECT_EQ(Signals()[0], 'B');
  EXPECT_EQ(Signals()[1], 'F');
  EXPECT_EQ(Host.Back, 48);
  EXPECT_EQ(Host.Forward - Host.Back, 48 + 16 * 250);
}

TEST_F(ReadMemoryTest, SettingsBlockBadTwiceIsADataError) {
  Decoder.BadChecksums[-1] = 2;
  EXPECT_EQ(Link.ReadDecoderMemory(true, Memory), lrDataError);
  // Only one resend of the settings block is asked for; a second bad sum ends the read.
  EXPECT_EQ(Signals(), TBytes{'B'});
}

TEST_F(ReadMemoryTest, SettingsBlockCutShortIsAskedForAgain) {
  Decoder.CutBlock = -1;
  Decoder.CutAfter = 20;
  // The decoder cuts the block only once: after the 'B' it sends it whole.
  const auto attached = Port.OnWrite;
  // Wraps the decoder's handler so that the 'B' turns the cut off, and the resent block arrives
  // whole.
  Port.OnWrite = [this, attached](const TBytes &w) {
    if (w.size() == 1 && w[0] == 'B')
      Decoder.CutBlock = -2;
    attached(w);
  };
  ASSERT_EQ(Link.ReadDecoderMemory(false, Memory), lrOK);
  // This is a settings-only read, so after the resend it ends with 'D'.
  EXPECT_EQ(Signals(), (TBytes{'B', 'D'}));
}

TEST_F(ReadMemoryTest, NoHeaderAfterTheRetryIsNoResponse) {
  Decoder.BadChecksums[-1] = 1;
  const auto attached = Port.OnWrite;
  // The 'B' is swallowed, so the decoder sends nothing more, and the link's wait for the resent
  // header ends as no response.
  Port.OnWrite = [attached](const TBytes &w) {
    if (!(w.size() == 1 && w[0] == 'B'))
      attached(w);
  };
  EXPECT_EQ(Link.ReadDecoderMemory(true, Memory), lrNoResponse);
}

TEST_F(ReadMemoryTest, UserBlockBadOnceIsStoredOnceInItsPlace) {
  Decoder.BadChecksums[3] = 1;
  ASSERT_EQ(Link.ReadDecoderMemory(true, Memory), lrOK);
  // With block 3 bad once, the signals are settings and blocks 0 to 2 accepted, 'B' for block 3,
  // then 13 'F's for block 3 and blocks 4 to 15. Progress goes back by one 250-byte block.
  TBytes expected(4, 'F'); // settings, blocks 0 to 2
  expected.push_back('B');
  expected.insert(expected.end(), 13, 'F');
  EXPECT_EQ(Signals(), expected);
  EXPECT_TRUE(std::equal(Decoder.Users.begin(), Decoder.Users.end(), Memory.Users.begin()));
  EXPECT_EQ(Host.Back, 250);
}

TEST_F(ReadMemoryTest, BadBlocksSeparatedByAGoodOneAreEachRetried) {
  Decoder.BadChecksums[2] = 1;
  Decoder.BadChecksums[3] = 1;
  // Blocks 2 and 3 each go bad once and the read still succeeds, so each block has its own resend.
  EXPECT_EQ(Link.ReadDecoderMemory(true, Memory), lrOK);
}

TEST_F(ReadMemoryTest, UserBlockBadTwiceIsADataError) {
  Decoder.BadChecksums[5] = 2;
  EXPECT_EQ(Link.ReadDecoderMemory(true, Memory), lrDataError);
  // Blocks 0 to 4 were stored before block 5 failed twice.
  EXPECT_EQ(Memory.UserBlocks, 5);
}

TEST_F(ReadMemoryTest, SettingsRetryCountsAgainstTheFirstUserBlock) {
  Decoder.BadChecksums[-1] = 1;
  Decoder.BadChecksums[0] = 1;
  // Settings and block 0 are each bad once yet the read fails, so the settings resend uses up
  // block 0's one retry.
  EXPECT_EQ(Link.ReadDecoderMemory(true, Memory), lrDataError);
}

TEST_F(ReadMemoryTest, UserBlockCutShortIsADataErrorAtOnce) {
  Decoder.CutBlock = 2;
  EXPECT_EQ(Link.ReadDecoderMemory(true, Memory), lrDataError);
  // Block 2 stops after 100 bytes. Only settings, block 0 and block 1 were accepted, and a short
  // block gets no resend.
  EXPECT_EQ(Signals(), TBytes(3, 'F')); // no 'B' for missing bytes
}

struct TEndCase {
  const char *Name;
  TDecoderSeries Series;
  int BadSettings;
  TBytes Signals;
  // The least time the settings-only read must take; the test allows up to 100 ms more.
  double MinimumPause; // milliseconds
};

class SettingsOnlyEndTest : public ReadMemoryTest, public ::testing::WithParamInterface<TEndCase> {};

TEST_P(SettingsOnlyEndTest, EndsTheTransferAsTheSeriesNeeds) {
  const TEndCase &c = GetParam();
  Config.SetDecoderSeries(c.Series);
  Decoder.Series = c.Series;
  Decoder.BadChecksums[-1] = c.BadSettings;
  const double before = Clock.Milliseconds();
  ASSERT_EQ(Link.ReadDecoderMemory(false, Memory), lrOK);
  EXPECT_EQ(Signals(), c.Signals);
  // Series 1 sends no end signal but pauses at least 2000 ms; after a resend it ends with 'D'
  // instead. Series 2 and 3 end with 'D' at once.
  EXPECT_GE(Clock.Milliseconds() - before, c.MinimumPause);
  EXPECT_LT(Clock.Milliseconds() - before, c.MinimumPause + 100);
  // Whatever the series, the read time-out is left at 1000 ms.
  EXPECT_EQ(Port.ConstantsSet.back(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Series, SettingsOnlyEndTest,
                         ::testing::Values(TEndCase{"Series1", TDecoderSeries::Series1, 0, {}, 2000},
                                           TEndCase{
                                               "Series1Retried", TDecoderSeries::Series1, 1, {'B', 'D'}, 0},
                                           TEndCase{"Series2", TDecoderSeries::Series2, 0, {'D'}, 0},
                                           TEndCase{"Series3", TDecoderSeries::Series3, 0, {'D'}, 0}),
                         CaseName);

struct TBlocksCase {
  const char *Name;
  TSampleDecoder Decoder;
  bool Compatibility;
  // User blocks the read must store, 50 records each.
  int Blocks;
  // The value the host's Max must hold after the read.
  int MaxAfter;
};

class UserBlocksTest : public ReadMemoryTest, public ::testing::WithParamInterface<TBlocksCase> {};

TEST_P(UserBlocksTest, BlockCountFollowsTheDecoder) {
  const TBlocksCase &c = GetParam();
  // Both the model and the fake get the same type, series and compatibility flag, so the link's
  // expected block count and the decoder's sent count can be compared.
  c.Decoder.ApplyTo(Config);
  Decoder.Type = c.Decoder.Type;
  Decoder.Series = c.Decoder.Series;
  Decoder.Settings = SettingsBlockFor(Config.Settings, c.Decoder.Type, c.Compatibility);
  ASSERT_EQ(Link.ReadDecoderMemory(true, Memory), lrOK);
  EXPECT_EQ(Memory.UserBlocks, c.Blocks);
  EXPECT_EQ(Memory.RecordsReceived(), c.Blocks * 50);
  EXPECT_EQ(Host.Max, c.MaxAfter);
  EXPECT_EQ(Host.Forward, 48 + c.Blocks * 250);
}

// The fake sends 16 blocks for QOR2 and 12 for QOR1 only on series 3 with compatibility off; every
// other case sends 8. The host's Max is 4050 in all cases except compatible series 3, where it is
// 2050.
INSTANTIATE_TEST_SUITE_P(Decoders, UserBlocksTest,
                         ::testing::Values(TBlocksCase{"QOR2Series3", Qor2Series3, false, 16, 4050},
                                           TBlocksCase{"QOR1Series3", Qor1Series3, false, 12, 4050},
                                           TBlocksCase{"QOR2Series3Compatible", Qor2Series3, true, 8, 2050},
                                           TBlocksCase{"QOR1Series3Compatible", Qor1Series3, true, 8, 2050},
                                           TBlocksCase{"QOR2Series2", Qor2Series2, false, 8, 4050},
                                           TBlocksCase{"QOR1Series1", Qor1Series1, true, 8, 4050}),
                         CaseName);

} // namespace
