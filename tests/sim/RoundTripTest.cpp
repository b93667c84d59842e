/*
 * Runs the program's Get and Send against a virtual decoder on a simulated line for each type,
 * series and compatibility variant, and checks the model against the decoder's memory. FillDecoder
 * writes memory directly and RichModel builds a model. Both use values that differ from the start
 * values, so any field that is not transferred shows up as a mismatch. Send is followed by a Get,
 * which shows what the decoder really took. The later tests drive single decoder behaviours and
 * injected faults through Get and Send. Each checks the TLinkResult and that the port is closed
 * afterwards.
 */
#include "link/DecoderLink.h"
#include "sim/SimComPort.h"
#include "support/CaseName.h"
#include "support/RecordingHost.h"
#include "support/SampleDecoders.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// One decoder variant under test, with the user count and options derived from its fields.
struct TVariant {
  const char *Name;
  TDecoderType Type;
  TDecoderSeries Series;
  bool Compatibility;

  bool Qor2() const { return Type == TDecoderType::QOR2; }
  bool NativeSeries3() const { return Series == TDecoderSeries::Series3 && !Compatibility; }
  // Only a native series 3 goes past 400 users: a QOR2 has 800 and a QOR1 has 600. A series 1, a
  // series 2, or a series 3 in compatibility mode has 400.
  int Users() const { return NativeSeries3() ? (Qor2() ? 800 : 600) : 400; }
  TVirtualDecoderOptions Options() const {
    TVirtualDecoderOptions options;
    options.Type = Type;
    options.Series = Series;
    options.Series2Compatibility = Compatibility;
    return options;
  }
};

// The decoder's own list of default code mode bit sets, in the order the program lists them.
int CodeModeIndex(int value, bool qor2) {
  // A QOR1 knows only two modes: location value 2 gives index 1, and every other value gives 0.
  if (!qor2)
    return value == 2 ? 1 : 0;
  // Maps a memory value to its list index, and any value not listed gives 0. Example: FillDecoder
  // writes 9 to location 90 on a QOR2, so a Get must show DefaultCodeMode 2. That matches what
  // RichModel sends.
  static const std::map<int, int> index{{5, 0}, {10, 1}, {9, 2}, {1, 3}, {6, 4}, {2, 5}, {4, 6}, {8, 7}};
  const auto found = index.find(value);
  return found == index.end() ? 0 : found->second;
}

std::string TimeText(const TDecoderMemory &memory, int output, int location) {
  // Dereferences without a check, so it is only called for locations FillDecoder has written.
  // Times are compared as decimal text because the model holds them as strings.
  return std::to_string(*memory.Location(output, location));
}

// What the model must show for output n after a Get from this decoder memory.
void ExpectOutputMatches(const TOutputSettings &shown, const TDecoderMemory &memory, int output,
                         const TVariant &v) {
  const int egress = *memory.Location(output, 81);
  EXPECT_EQ(shown.AutoRelock, memory.Location(output, 80));
  // Outside native series 3 the model shows only the low bit of location 81. Example: a compatible
  // series 3 holds 3 for output 1, which must show as 1, while a native one shows 3.
  EXPECT_EQ(shown.Egress, v.NativeSeries3() ? egress : egress % 2);
  EXPECT_EQ(shown.ELCType, memory.Location(output, 82));
  EXPECT_EQ(shown.ELCTime, TimeText(memory, output, 83));
  EXPECT_EQ(shown.DoorInput, memory.Location(output, 84));
  EXPECT_EQ(shown.DOTLTime, TimeText(memory, output, 85));
  EXPECT_EQ(shown.DoorForced, memory.Location(output, 86));
  EXPECT_EQ(shown.MinLockout, memory.Location(output, 87));
  EXPECT_EQ(shown.TwoCodesMode, memory.Location(output, 88));
  EXPECT_EQ(shown.TwoCodesTime, TimeText(memory, output, 89));
}

struct TSampleUser {
  int Slot;
  const char *Code;
  TOutputMode Mode1, Mode2;
};
// The slots sit on both sides of the 400, 600 and 800 user limits (398 to 400, 599 and 600, 799),
// so each variant's cut-off is checked at its edge. Slot 5's two-digit code is written into memory
// by FillDecoder and must be read back as it is. RichModel leaves it out.
const std::vector<TSampleUser> SampleUsers{
    {0, "1234", omMomentary, omToggle},      {1, "5*#", omToggle, omMomentary},
    {2, "123456789", omDisabled, omToggle},  {5, "42", omMomentary, omDisabled}, // invalid, kept as read
    {398, "9999", omToggle, omToggle},       {399, "3#3#3", omMomentary, omMomentary},
    {400, "4000", omMomentary, omMomentary}, {599, "5990", omToggle, omDisabled},
    {600, "6000", omMomentary, omMomentary}, {799, "7990", omDisabled, omMomentary},
};

// Each test reads its variant from GetParam, so the helpers only work inside a test body.
class RoundTripTest : public testing::TestWithParam<TVariant> {
protected:
  // A decoder whose every setting differs from the program's start values.
  void FillDecoder(TVirtualDecoder &decoder) const {
    const TVariant &v = GetParam();
    TDecoderMemory &memory = decoder.Memory();
    memory.SetManagementCode("4321");
    // Only a QOR2 has a second output. k gives output 2 values one step off output 1's (26 against
    // 25, 9999 against 300), so swapped outputs would not pass.
    for (int output = 1; output <= (v.Qor2() ? 2 : 1); ++output) {
      const int k = output - 1;
      ASSERT_TRUE(memory.SetLocation(output, 80, 0));
      // On series 3, output 1 gets 3 and output 2 gets 2, which needs more than the low bit. Older
      // series get 1.
      ASSERT_TRUE(memory.SetLocation(output, 81, v.Series == TDecoderSeries::Series3 ? 3 - k : 1));
      ASSERT_TRUE(memory.SetLocation(output, 82, 1));
      ASSERT_TRUE(memory.SetLocation(output, 83, 25 + k));
      ASSERT_TRUE(memory.SetLocation(output, 84, 1));
      ASSERT_TRUE(memory.SetLocation(output, 85, k == 0 ? 300 : 9999));
      ASSERT_TRUE(memory.SetLocation(output, 86, 0));
      ASSERT_TRUE(memory.SetLocation(output, 87, 1));
      ASSERT_TRUE(memory.SetLocation(output, 88, 2 + k));
      ASSERT_TRUE(memory.SetLocation(output, 89, 45 + k));
    }
    // Locations 90 and 91 are written for every series 3, compatible or not, and 98 only on a
    // QOR2. The Get test expects 90 through CodeModeIndex, MomentaryCodesCancelToggle as 1 and
    // DTAInputtoDoorControl as 2 on a QOR2.
    if (v.Series == TDecoderSeries::Series3) {
      ASSERT_TRUE(memory.SetLocation(0, 90, v.Qor2() ? 9 : 2));
      ASSERT_TRUE(memory.SetLocation(0, 91, 1));
      if (v.Qor2()) {
        ASSERT_TRUE(memory.SetLocation(0, 98, 2));
      }
    }
    // Every sample user is written, including slots past this variant's count. This lets the Get
    // test see that those slots are neither read nor copied.
    for (const TSampleUser &user : SampleUsers)
      memory.SetUser(user.Slot, user.Code, user.Mode1, user.Mode2);
  }

  // A model whose every setting differs from the start values and is valid for the variant.
  TDecoderConfiguration RichModel() const {
    const TVariant &v = GetParam();
    TDecoderConfiguration config;
    config.SetIdentity(v.Type, v.Series);
    // The compatibility flag only exists on series 3, so it is only set there.
    if (v.Series == TDecoderSeries::Series3)
      config.SetSeries2Compatibility(v.Compatibility ? 1 : 0);
    config.Settings.SetManagementCode("4321");
    for (int k = 0; k < 2; ++k) {
      TOutputSettings &o = config.Settings.Output[static_cast<std::size_t>(k)];
      o.AutoRelock = 0;
      // Outside native series 3, Egress stays in 0 and 1 (output 1 gets 1, output 2 gets 0),
      // because only the low bit survives there.
      o.Egress = v.NativeSeries3() ? 3 - k : 1 - k;
      o.ELCType = 1;
      o.ELCTime = std::to_string(25 + k);
      o.DoorInput = 1;
      o.DOTLTime = k == 0 ? "300" : "9999";
      o.DoorForced = 0;
      o.MinLockout = 1;
      o.TwoCodesMode = 2 + k;
      o.TwoCodesTime = std::to_string(45 + k);
    }
    // The series-3-only settings are changed only on a native series 3. A compatible model keeps
    // the start values, which is what SendThenGet expects to read back there.
    if (v.NativeSeries3()) {
      config.Settings.DefaultCodeMode = v.Qor2() ? 2 : 1;
      config.Settings.MomentaryCodesCancelToggle = 1;
      config.Settings.DTAInputtoDoorControl = v.Qor2() ? 2 : 0;
    }
    // Codes shorter than three characters are skipped, so slot 5 stays empty in the model.
    for (const TSampleUser &user : SampleUsers)
      if (std::string(user.Code).size() >= 3)
        config.UserCodes[static_cast<std::size_t>(user.Slot)] = {user.Code, user.Mode1, user.Mode2};
    return config;
  }

  TRecordingHost Host = TRecordingHost::GoingOn();
};

TEST_P(RoundTripTest, GetBringsTheDecodersSettingsCodeAndUsers) {
  const TVariant &v = GetParam();
  TSimulatedLine line(v.Options());
  FillDecoder(line.Decoder());
  const TDecoderMemory &memory = line.Decoder().Memory();
  TDecoderConfiguration config;
  // Get cannot learn a series 1's type, so the model must already hold the variant's type before
  // the transfer.
  config.SetDecoderType(v.Type); // a series 1 does not say its type: the user chose it
  config.Settings.SetManagementCode("4321");
  config.Settings.Output[1].ELCTime = "77"; // a QOR1 leaves output 2 alone

  ASSERT_EQ(GetFromDecoder(config, line.Port(), line.Clock(), Host, true, true), lrOK);
  EXPECT_TRUE(Host.Results().empty());
  EXPECT_EQ(config.DecoderType(), v.Type);
  EXPECT_EQ(config.DecoderSeries(), v.Series);
  EXPECT_EQ(config.UserCount(), v.Users());
  EXPECT_EQ(config.Settings.ManagementCode(), "4321");

  ExpectOutputMatches(config.Settings.Output[0], memory, 1, v);
  if (v.Qor2()) {
    ExpectOutputMatches(config.Settings.Output[1], memory, 2, v);
  } else {
    EXPECT_EQ(config.Settings.Output[1].ELCTime, "77");
  }
  if (v.Series == TDecoderSeries::Series3) {
    EXPECT_EQ(config.Settings.Series2Compatibility, v.Compatibility ? 1 : 0);
    EXPECT_EQ(config.Settings.MomentaryCodesCancelToggle, 1);
    EXPECT_EQ(config.Settings.DefaultCodeMode, CodeModeIndex(*memory.Location(0, 90), v.Qor2()));
    EXPECT_EQ(config.Settings.DTAInputtoDoorControl, v.Qor2() ? 2 : 0);
  }

  // Every slot up to the decoder's count must match memory. A slot whose code reads back empty
  // must show both modes as disabled, whatever memory holds there.
  for (int slot = 0; slot < config.UserCount(); ++slot) {
    const TUserCode &user = config.UserCodes[static_cast<std::size_t>(slot)];
    EXPECT_EQ(user.Code, memory.Code(slot)) << "slot " << slot;
    EXPECT_EQ(user.Output1Mode, user.Code.empty() ? omDisabled : memory.Mode(slot, 1)) << "slot " << slot;
    if (v.Qor2()) {
      EXPECT_EQ(user.Output2Mode, user.Code.empty() ? omDisabled : memory.Mode(slot, 2)) << "slot " << slot;
    }
  }
  // Slot 799 is filled only on an 800-user decoder. For the others the model started empty and the
  // Get must not fill it from memory.
  EXPECT_EQ(config.UserCodes[799].Code, v.Users() == 800 ? "7990" : "") << "slots beyond the decoder's stay";
  // Progress runs to 50 plus 250 per 50 users. Example: 800 users give 50 + 250 × 16 = 4050 and
  // 400 users give 2050. Peak equal to Max means the bar reached its end.
  EXPECT_EQ(Host.Max, 50 + 250 * (v.Users() / 50));
  EXPECT_EQ(Host.Peak, Host.Max);
  EXPECT_FALSE(line.Port().Connected());
}

TEST_P(RoundTripTest, SendThenGetReproducesWhatTheDecoderTakes) {
  const TVariant &v = GetParam();
  TSimulatedLine line(v.Options());
  const TDecoderConfiguration sent = RichModel();
  TDecoderConfiguration model = sent;
  ASSERT_EQ(SendToDecoder(model, line.Port(), line.Clock(), Host, true, true), lrOK);
  EXPECT_TRUE(Host.Results().empty());
  // The host is asked its series 1 question exactly once on a series 1 and never otherwise.
  EXPECT_EQ(Host.Series1Questions, v.Series == TDecoderSeries::Series1 ? 1 : 0);
  EXPECT_FALSE(line.Port().Connected());

  TDecoderConfiguration read;
  read.SetDecoderType(v.Type);
  read.Settings.SetManagementCode("4321");
  ASSERT_EQ(GetFromDecoder(read, line.Port(), line.Clock(), Host, true, true), lrOK);
  EXPECT_EQ(read.UserCount(), v.Users());

  // A default-built configuration stands for the start values that untouched fields must still
  // show.
  const TDecoderConfiguration factory;
  if (v.Series == TDecoderSeries::Series1) {
    // Settings and the management code cannot be programmed into a series 1.
    EXPECT_EQ(read.Settings.ManagementCode(), "");
    EXPECT_EQ(read.Settings.Output[0], factory.Settings.Output[0]);
  } else {
    EXPECT_EQ(read.Settings.ManagementCode(), "4321");
    EXPECT_EQ(read.Settings.Output[0], sent.Settings.Output[0]);
    if (v.Qor2()) {
      EXPECT_EQ(read.Settings.Output[1], sent.Settings.Output[1]);
    }
  }
  if (v.Series == TDecoderSeries::Series3) {
    EXPECT_EQ(read.Settings.Series2Compatibility, sent.Settings.Series2Compatibility);
    // With compatibility on only location 99 is programmed; the others keep the decoder's.
    const TDecoderSettings &expected = v.Compatibility ? factory.Settings : sent.Settings;
    EXPECT_EQ(read.Settings.DefaultCodeMode, expected.DefaultCodeMode);
    EXPECT_EQ(read.Settings.MomentaryCodesCancelToggle, expected.MomentaryCodesCancelToggle);
    EXPECT_EQ(read.Settings.DTAInputtoDoorControl, expected.DTAInputtoDoorControl);
  }

  for (int slot = 0; slot < v.Users(); ++slot) {
    const TUserCode &want = sent.UserCodes[static_cast<std::size_t>(slot)];
    const TUserCode &got = read.UserCodes[static_cast<std::size_t>(slot)];
    EXPECT_EQ(got.Code, want.Code) << "slot " << slot;
    // Blank slots are skipped only after a clear. On a series 1 their modes must also read back as
    // they were sent.
    if (want.Code.empty() && v.Series != TDecoderSeries::Series1)
      continue; // blanks are not sent after the clear; their modes read back as disabled
    EXPECT_EQ(got.Output1Mode, want.Output1Mode) << "slot " << slot;
    if (v.Qor2()) {
      EXPECT_EQ(got.Output2Mode, want.Output2Mode) << "slot " << slot;
    }
  }
}

TEST_P(RoundTripTest, SendWritesNothingTheDecoderAlreadyHolds) {
  const TVariant &v = GetParam();
  if (v.Series == TDecoderSeries::Series1)
    GTEST_SKIP() << "a series 1 takes no settings";
  TSimulatedLine line(v.Options());
  TDecoderConfiguration model = RichModel();
  // Both Sends use the same model and flags. The first leaves the decoder holding the model, so
  // the second must find nothing to write.
  ASSERT_EQ(SendToDecoder(model, line.Port(), line.Clock(), Host, true, false), lrOK);
  const std::size_t framesAfterFirst = line.Decoder().Frames().size();
  ASSERT_EQ(SendToDecoder(model, line.Port(), line.Clock(), Host, true, false), lrOK);
  // Connect, identify (and the short identify queries), read: no setting frame.
  for (std::size_t i = framesAfterFirst; i < line.Decoder().Frames().size(); ++i) {
    const std::vector<std::uint8_t> &frame = line.Decoder().Frames()[i].Bytes;
    // The command byte is read at index 6 of a 13-byte frame and at index 2 of any other frame. A
    // command from 0x80 to 0x99 is taken as a location write.
    const std::uint8_t command = frame.size() == 13 ? frame[6] : frame[2];
    EXPECT_FALSE(command >= 0x80 && command <= 0x99)
        << "frame " << i << " writes location " << std::hex << int(command);
  }
}

// Eight variants: each type with each series, and compatibility only on series 3, where it exists.
INSTANTIATE_TEST_SUITE_P(
    Decoders, RoundTripTest,
    testing::Values(TVariant{"Qor1Series1", TDecoderType::QOR1, TDecoderSeries::Series1, false},
                    TVariant{"Qor2Series1", TDecoderType::QOR2, TDecoderSeries::Series1, false},
                    TVariant{"Qor1Series2", TDecoderType::QOR1, TDecoderSeries::Series2, false},
                    TVariant{"Qor2Series2", TDecoderType::QOR2, TDecoderSeries::Series2, false},
                    TVariant{"Qor1Series3", TDecoderType::QOR1, TDecoderSeries::Series3, false},
                    TVariant{"Qor2Series3", TDecoderType::QOR2, TDecoderSeries::Series3, false},
                    TVariant{"Qor1Series3Compatible", TDecoderType::QOR1, TDecoderSeries::Series3, true},
                    TVariant{"Qor2Series3Compatible", TDecoderType::QOR2, TDecoderSeries::Series3, true}),
    CaseName);

// --- the decoder's behaviours seen through the program ---

TEST(DecoderThroughProgram, IdentificationVariantsGiveTypeSeriesAndRevision) {
  struct TCase {
    TVirtualDecoderOptions Options;
    TSampleDecoder Decoder;
    const char *Revision;
  };
  const auto options = [](TDecoderType type, TDecoderSeries series, char revision, bool shortIdentify) {
    TVirtualDecoderOptions o;
    o.Type = type;
    o.Series = series;
    o.Revision = revision;
    o.ShortIdentify = shortIdentify;
    return o;
  };
  // A revision of 0 must give an empty revision. A series 2 must give none even when its options
  // hold 'c'.
  const std::vector<TCase> cases{
      {options(TDecoderType::QOR2, TDecoderSeries::Series3, 'c', false), Qor2Series3, "'c'"},
      {options(TDecoderType::QOR1, TDecoderSeries::Series3, 'b', true), Qor1Series3, "'b'"},
      {options(TDecoderType::QOR2, TDecoderSeries::Series3, 0, false), Qor2Series3, ""},
      {options(TDecoderType::QOR1, TDecoderSeries::Series2, 'c', false), Qor1Series2, ""},
  };
  for (const TCase &c : cases) {
    TSimulatedLine line(c.Options);
    TRecordingHost host = TRecordingHost::GoingOn();
    TDecoderConfiguration config;
    // A series 3 starts with a stale revision that the Get must replace. The other series start
    // empty and must stay empty.
    config.DecoderRevision = "'z'";
    if (c.Decoder.Series != TDecoderSeries::Series3)
      config.DecoderRevision.clear();
    ASSERT_EQ(GetFromDecoder(config, line.Port(), line.Clock(), host, true, false), lrOK);
    EXPECT_EQ(config.DecoderType(), c.Decoder.Type);
    EXPECT_EQ(config.DecoderSeries(), c.Decoder.Series);
    EXPECT_EQ(config.DecoderRevision, c.Revision);
  }
}

TEST(DecoderThroughProgram, SeriesOneSettingsOnlyLetsTheDecoderTimeOut) {
  TVirtualDecoderOptions options;
  options.Series = TDecoderSeries::Series1;
  TSimulatedLine line(options);
  TRecordingHost host = TRecordingHost::GoingOn();
  TDecoderConfiguration config;
  ASSERT_EQ(GetFromDecoder(config, line.Port(), line.Clock(), host, true, false), lrOK);
  // The first Get ends without the decoder hearing any signal, so it must be left to time out on
  // its own.
  EXPECT_TRUE(line.Decoder().Signals().empty());
  // The next Get starts afresh although the decoder heard no signal.
  ASSERT_EQ(GetFromDecoder(config, line.Port(), line.Clock(), host, false, true), lrOK);
  // A second Get still completes, and the decoder counts two read transfers.
  EXPECT_EQ(line.Decoder().ReadTransfers(), 2);
}

TEST(DecoderThroughProgram, EarlyRevisionIsProgrammedAfterTheButtonIsPressed) {
  TVirtualDecoderOptions options;
  options.Revision = 'a';
  TSimulatedLine line(options);
  TRecordingHost host = TRecordingHost::GoingOn();
  // Revision 'a' only takes settings once its program button is pressed, so the host presses it
  // when asked. The question must come exactly once.
  host.OnProgramModeQuestion = [&] { line.Decoder().PressProgramButton(); };
  TDecoderConfiguration model;
  Qor2Series3.ApplyTo(model);
  model.Settings.Output[0].ELCTime = "99";
  model.Settings.DefaultCodeMode = 3;
  ASSERT_EQ(SendToDecoder(model, line.Port(), line.Clock(), host, true, false), lrOK);
  EXPECT_EQ(host.ProgramModeQuestions, 1);
  EXPECT_EQ(line.Decoder().Memory().Location(1, 83), 99);
  // Location 90 ends at 1 because CodeModeIndex maps QOR2 value 1 to index 3, the DefaultCodeMode
  // sent.
  EXPECT_EQ(line.Decoder().Memory().Location(0, 90), 1);
}

TEST(DecoderThroughProgram, EarlyQor2Location88IsTakenDespiteItsAnswer) {
  TVirtualDecoderOptions options;
  options.Revision = 'b';
  TSimulatedLine line(options);
  TRecordingHost host = TRecordingHost::GoingOn();
  TDecoderConfiguration model;
  Qor2Series3.ApplyTo(model);
  model.Settings.Output[0].TwoCodesMode = 3;
  model.Settings.Output[1].TwoCodesMode = 1;
  ASSERT_EQ(SendToDecoder(model, line.Port(), line.Clock(), host, true, false), lrOK);
  // Revision 'b' answers location 88 in its own way, yet both outputs must end with the modes sent
  // (3 and 1).
  EXPECT_EQ(line.Decoder().Memory().Location(1, 88), 3);
  EXPECT_EQ(line.Decoder().Memory().Location(2, 88), 1);
}

TEST(DecoderThroughProgram, Series2DuplicateIsClearedInTheDecoderAndResent) {
  TVirtualDecoderOptions options;
  // The decoder already holds "2468" in slot 5, which the model moves to slot 2. The Send must
  // clear it there and still end with both slots as the model has them.
  options.Series = TDecoderSeries::Series1; // no clear before the upload, so old codes are still there
  TSimulatedLine line(options);
  line.Decoder().Memory().SetUser(5, "2468", omMomentary, omMomentary);
  TRecordingHost host = TRecordingHost::GoingOn();
  TDecoderConfiguration model;
  Qor2Series1.ApplyTo(model);
  model.UserCodes[2] = {"2468", omToggle, omToggle};
  model.UserCodes[5] = {"1357", omMomentary, omDisabled};
  ASSERT_EQ(SendToDecoder(model, line.Port(), line.Clock(), host, false, true), lrOK);
  EXPECT_EQ(line.Decoder().Memory().Code(2), "2468");
  EXPECT_EQ(line.Decoder().Memory().Code(5), "1357");
}

TEST(DecoderThroughProgram, WrongManagementCodeIsReported) {
  TVirtualDecoderOptions options;
  options.ManagementCode = "1111";
  TSimulatedLine line(options);
  TRecordingHost host = TRecordingHost::GoingOn();
  TDecoderConfiguration config;
  config.Settings.SetManagementCode("2222");
  // The decoder's code 1111 is not the model's 2222. The Get must fail with lrBadManagementCode
  // and show exactly one result.
  EXPECT_EQ(GetFromDecoder(config, line.Port(), line.Clock(), host, true, true), lrBadManagementCode);
  ASSERT_EQ(host.Results().size(), 1u);
}

struct TFaultCase {
  const char *Name;
  TSimFaultSpec Fault;
  TLinkResult Expected;
};

class FaultThroughGetTest : public testing::TestWithParam<TFaultCase> {};

// User 0 is filled so the user blocks carry data. Whatever the result, the port must be closed
// afterwards.
TEST_P(FaultThroughGetTest, GivesTheResultOfItsSituation) {
  TSimulatedLine line;
  line.Decoder().AddFault(GetParam().Fault);
  line.Decoder().Memory().SetUser(0, "1234", omMomentary, omMomentary);
  TRecordingHost host = TRecordingHost::GoingOn();
  TDecoderConfiguration config;
  EXPECT_EQ(GetFromDecoder(config, line.Port(), line.Clock(), host, true, true), GetParam().Expected);
  EXPECT_FALSE(line.Port().Connected());
}

// A single bad checksum in the settings or a user block still ends in lrOK, while two give
// lrDataError. A missing reply before any data gives lrNoResponse, and a cut connect or identify
// reply gives lrUnknownError.
INSTANTIATE_TEST_SUITE_P(
    Faults, FaultThroughGetTest,
    testing::Values(
        TFaultCase{
            "NoConnectReply", {.Step = TSimStep::ConnectReply, .Fault = TSimFault::NoReply}, lrNoResponse},
        TFaultCase{"FiveByteConnect",
                   {.Step = TSimStep::ConnectReply, .Fault = TSimFault::CutReply, .CutLength = 5},
                   lrUnknownError},
        TFaultCase{"GarbageIdentify",
                   {.Step = TSimStep::IdentifyReply, .Fault = TSimFault::CutReply},
                   lrUnknownError},
        TFaultCase{"NoHeader", {.Step = TSimStep::HeaderByte, .Fault = TSimFault::NoReply}, lrNoResponse},
        TFaultCase{
            "SettingsChecksumOnce", {.Step = TSimStep::SettingsBlock, .Fault = TSimFault::BadChecksum}, lrOK},
        TFaultCase{"SettingsChecksumTwice",
                   {.Step = TSimStep::SettingsBlock, .Fault = TSimFault::BadChecksum, .Times = 2},
                   lrDataError},
        TFaultCase{"UserChecksumOnce",
                   {.Step = TSimStep::UserBlock, .Fault = TSimFault::BadChecksum, .Index = 3},
                   lrOK},
        TFaultCase{"UserChecksumTwice",
                   {.Step = TSimStep::UserBlock, .Fault = TSimFault::BadChecksum, .Index = 3, .Times = 2},
                   lrDataError},
        TFaultCase{"UserBlockCut",
                   {.Step = TSimStep::UserBlock, .Fault = TSimFault::CutReply, .Index = 15},
                   lrDataError},
        TFaultCase{"LineClosedInUsers",
                   {.Step = TSimStep::UserBlock, .Fault = TSimFault::LineClosed, .Index = 4},
                   lrDataError}),
    CaseName);

} // namespace

namespace {

struct TSendFaultCase {
  const char *Name;
  TSimFaultSpec Fault;
  TDecoderSeries Series;
  TLinkResult Expected;
};

class FaultThroughSendTest : public testing::TestWithParam<TSendFaultCase> {};

TEST_P(FaultThroughSendTest, GivesTheResultOfItsSituation) {
  TVirtualDecoderOptions options;
  options.Series = GetParam().Series;
  TSimulatedLine line(options);
  line.Decoder().AddFault(GetParam().Fault);
  TRecordingHost host = TRecordingHost::GoingOn();
  TDecoderConfiguration model;
  model.SetIdentity(TDecoderType::QOR2, GetParam().Series);
  model.Settings.Output[0].ELCTime = "33";
  model.UserCodes[0] = {"1234", omMomentary, omToggle};
  model.UserCodes[1] = {"5678", omToggle, omMomentary};
  if (GetParam().Series == TDecoderSeries::Series3)
    model.DecoderRevision = "'c'"; // what identification sets; nothing else may change
  const TDecoderConfiguration before = model;
  // Only the full Send clears the codes.
  const TSendRequest request{nullptr, GetParam().Fault.Step == TSimStep::ClearCodes};
  EXPECT_EQ(SendToDecoder(model, line.Port(), line.Clock(), host, true, true, {}, request),
            GetParam().Expected);
  EXPECT_EQ(model, before);
  EXPECT_FALSE(line.Port().Connected());
}

// Series 3 and series 2 each cover an unanswered clear (lrUnknownError) and a garbled user frame
// (lrCodesError). Series 3 adds a setting that is never answered, and series 2 a slot that stays
// held by slot 5 for 100 tries.
INSTANTIATE_TEST_SUITE_P(
    Faults, FaultThroughSendTest,
    testing::Values(
        TSendFaultCase{"SettingNotAnswered",
                       {.Step = TSimStep::SettingLocation, .Fault = TSimFault::NoReply, .Index = 83},
                       TDecoderSeries::Series3,
                       lrSettingsError},
        TSendFaultCase{"ClearNotAnswered",
                       {.Step = TSimStep::ClearCodes, .Fault = TSimFault::NoReply},
                       TDecoderSeries::Series3,
                       lrUnknownError},
        TSendFaultCase{"UserFrameGarbage",
                       {.Step = TSimStep::UserFrame, .Fault = TSimFault::Garbage, .Index = 0},
                       TDecoderSeries::Series3,
                       lrCodesError},
        TSendFaultCase{"Series2ClearNotAnswered",
                       {.Step = TSimStep::ClearCodes, .Fault = TSimFault::NoReply},
                       TDecoderSeries::Series2,
                       lrUnknownError},
        TSendFaultCase{"Series2UserFrameGarbage",
                       {.Step = TSimStep::UserFrame, .Fault = TSimFault::Garbage, .Index = 1},
                       TDecoderSeries::Series2,
                       lrCodesError},
        TSendFaultCase{"Series2AlwaysHeldByOther",
                       {.Step = TSimStep::UserFrame,
                        .Fault = TSimFault::HeldByOther,
                        .Index = 0,
                        .Times = 100,
                        .OtherSlot = 5},
                       TDecoderSeries::Series2,
                       lrCodesError}),
    CaseName);

} // namespace
