// A Send that writes only what differs, against the virtual decoder: each kind of change ends
// with the decoder holding exactly the window's configuration without the codes being cleared;
// a cable cut mid-Send says how far it got and the next Send finishes it; changes made at the
// keypad since the Get are kept unless the review says to overwrite them.

#include "link/DecoderLink.h"
#include "link/MemoryImage.h"
#include "model/ConfigComparison.h"
#include "sim/SimComPort.h"
#include "support/CaseName.h"
#include "support/RecordingHost.h"
#include "support/SampleDecoders.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr TSendSafeguards Checked{false, false, true};
constexpr std::uint8_t ClearCodesCommand = 0xFB;

// Records the reviews and the phases, and answers the review from a script.
class TReviewHost : public TRecordingHost {
public:
  TReviewAnswer ReviewSend(const TSendReview &review) override {
    ReviewedWrites.push_back(review.Plan.WriteCount());
    ReviewedClearsAll.push_back(review.ClearsAndWritesAll);
    TReviewAnswer answer = Answer;
    if (!OverwriteDecoderChangesAsked)
      answer.OverwriteDecoderChanges = review.Options.OverwriteDecoderChanges;
    return answer;
  }
  void ShowPhase(const std::string &text) override { Phases.push_back(text); }

  TReviewAnswer Answer{};
  bool OverwriteDecoderChangesAsked = false;
  std::vector<std::size_t> ReviewedWrites;
  std::vector<bool> ReviewedClearsAll;
  std::vector<std::string> Phases;
};

bool IsClearCodes(const std::vector<std::uint8_t> &frame) {
  if (frame.size() == 13)
    return frame[5] == 0xFF && frame[6] == ClearCodesCommand;
  return frame.size() == 9 && frame[1] == 0xFF && frame[2] == ClearCodesCommand;
}

// A user frame: long with a user number, short with one, or double.
int UserWritesIn(const std::vector<std::uint8_t> &frame) {
  if (frame.size() == 13)
    return frame[5] != 0xFF ? 1 : 0;
  if (frame.size() == 14)
    return 2;
  return frame.size() == 9 && frame[0] == 0xEC && frame[1] != 0xFF ? 1 : 0;
}

TUserCode User(const std::string &code, TOutputMode mode = omMomentary) {
  return {code, mode, omMomentary};
}

// A virtual decoder holding some users, and the window's configuration as a Get of it shows.
class SendChanges : public ::testing::Test {
protected:
  void Start(const TSampleDecoder &sample, const std::vector<std::pair<int, std::string>> &users,
             bool series2Compatibility = false) {
    TVirtualDecoderOptions options;
    options.Type = sample.Type;
    options.Series = sample.Series;
    options.Series2Compatibility = series2Compatibility;
    Line = std::make_unique<TSimulatedLine>(options);
    for (const auto &[slot, code] : users)
      Hold(slot, User(code));
    Got = Get();
    Window = Got;
  }
  // A change made at the keypad, behind the window's back.
  void Hold(int slot, const TUserCode &user) {
    Line->Decoder().Memory().SetRecord(slot, EncodeUserRecord(user, Line->Decoder().Options().Type));
  }
  // As a Get with the management code the decoder should hold now.
  TDecoderConfiguration Get(const std::string &managementCode = {}) {
    TDecoderConfiguration config;
    config.SetIdentity(Line->Decoder().Options().Type, Line->Decoder().Options().Series);
    config.Settings.SetManagementCode(managementCode);
    TRecordingHost host;
    EXPECT_EQ(GetFromDecoder(config, Line->Port(), Line->Clock(), host, true, true), lrOK);
    return config;
  }
  // A series 1 takes no settings: its codes are sent alone.
  TLinkResult Send(bool settings = true, bool users = true) {
    FramesBefore = Line->Decoder().Frames().size();
    settings = settings && Line->Decoder().Options().Series != TDecoderSeries::Series1;
    return SendToDecoder(Window, Line->Port(), Line->Clock(), Host, settings, users, Checked, {&Got, false});
  }
  std::vector<std::vector<std::uint8_t>> SentFrames() const {
    std::vector<std::vector<std::uint8_t>> frames;
    const auto &all = Line->Decoder().Frames();
    for (std::size_t i = FramesBefore; i < all.size(); ++i)
      frames.push_back(all[i].Bytes);
    return frames;
  }
  int UserWritesSent() const {
    int writes = 0;
    for (const auto &frame : SentFrames())
      writes += UserWritesIn(frame);
    return writes;
  }
  bool ClearedCodes() const {
    for (const auto &frame : SentFrames())
      if (IsClearCodes(frame))
        return true;
    return false;
  }
  // What the decoder holds that the configuration does not, as the Compare dialog lists it.
  std::vector<std::string> DecoderDiffersFrom(const TDecoderConfiguration &config) {
    std::vector<std::string> lines;
    for (const TConfigDifference &difference :
         CompareConfigurations(config, Get(config.Settings.ManagementCode())))
      lines.push_back(difference.Text());
    return lines;
  }

  std::unique_ptr<TSimulatedLine> Line;
  TReviewHost Host;
  TDecoderConfiguration Got;
  TDecoderConfiguration Window;
  std::size_t FramesBefore = 0;
};

// --- each kind of change, on each series ---------------------------------------------------

struct TChangeCase {
  const char *Name;
  std::function<void(TDecoderConfiguration &)> Change;
  bool SettingsOnly = false;
  bool Series1Takes = true; // a series 1 takes no settings and keeps its management code
};

void SetUser(TDecoderConfiguration &config, int slot, const TUserCode &user) {
  config.UserCodes[static_cast<std::size_t>(slot)] = user;
}

const TChangeCase ChangeCases[] = {
    {"OneCode", [](TDecoderConfiguration &c) { SetUser(c, 3, User("5555")); }},
    {"OneMode", [](TDecoderConfiguration &c) { SetUser(c, 3, User("1234", omToggle)); }},
    {"Blank", [](TDecoderConfiguration &c) { SetUser(c, 3, {}); }},
    {"Move",
     [](TDecoderConfiguration &c) {
       SetUser(c, 3, {});
       SetUser(c, 9, User("1234"));
     }},
    {"Swap",
     [](TDecoderConfiguration &c) {
       SetUser(c, 3, User("5678"));
       SetUser(c, 4, User("1234"));
     }},
    {"RingOfThree",
     [](TDecoderConfiguration &c) {
       SetUser(c, 3, User("5678"));
       SetUser(c, 4, User("7777"));
       SetUser(c, 7, User("1234"));
     }},
    {"OntoASlotHeldByAnotherUser",
     [](TDecoderConfiguration &c) {
       SetUser(c, 3, {});
       SetUser(c, 7, User("1234"));
     }},
    {"ManagementCode", [](TDecoderConfiguration &c) { c.Settings.SetManagementCode("13579"); }, false, false},
    {"SettingsOnly",
     [](TDecoderConfiguration &c) {
       c.Settings.Output[0].DOTLTime = "120";
       c.Settings.Output[0].AutoRelock = 0;
     },
     true, false},
};

struct TSeriesChange {
  TSampleDecoder Decoder;
  TChangeCase Case;
};

std::vector<TSeriesChange> SeriesChanges() {
  std::vector<TSeriesChange> cases;
  for (const TSampleDecoder decoder : {Qor2Series1, Qor2Series2, Qor1Series3, Qor2Series3})
    for (const TChangeCase &change : ChangeCases)
      if (decoder.Series != TDecoderSeries::Series1 || change.Series1Takes)
        cases.push_back({decoder, change});
  return cases;
}

class EachChange : public SendChanges, public ::testing::WithParamInterface<TSeriesChange> {};

TEST_P(EachChange, LeavesTheDecoderHoldingTheWindowWithoutClearingIt) {
  const TSeriesChange &param = GetParam();
  Start(param.Decoder, {{3, "1234"}, {4, "5678"}, {7, "7777"}, {20, "2020"}});
  param.Case.Change(Window);
  const TDecoderConfiguration wanted = Window;

  ASSERT_EQ(Send(true, !param.Case.SettingsOnly), lrOK)
      << (Host.Shown.empty() ? "" : Host.Shown[0].Message.Text);
  EXPECT_FALSE(ClearedCodes());
  EXPECT_EQ(DecoderDiffersFrom(wanted), std::vector<std::string>{});
  EXPECT_EQ(CompareConfigurations(wanted, Window), std::vector<TConfigDifference>{});
  ASSERT_EQ(Host.ReviewedWrites.size(), 1u);
  EXPECT_GE(Host.ReviewedWrites[0], 1u);
  // Only the changed slots travel: at most the plan's writes plus one blank to break a cycle.
  EXPECT_LE(UserWritesSent(), 4);
  // The maximum came from the steps the Send would take: the bar ends full, never beyond.
  EXPECT_EQ(Host.Peak, Host.Max);
}

INSTANTIATE_TEST_SUITE_P(Series, EachChange, ::testing::ValuesIn(SeriesChanges()),
                         [](const ::testing::TestParamInfo<TSeriesChange> &caseInfo) {
                           const TSampleDecoder &d = caseInfo.param.Decoder;
                           return std::string(d.Type == TDecoderType::QOR1 ? "QOR1" : "QOR2") + "Series" +
                                  std::to_string(static_cast<int>(d.Series) + 1) + caseInfo.param.Case.Name;
                         });

TEST_F(SendChanges, NothingToSendWritesNothingAndSaysSo) {
  Start(Qor2Series3, {{3, "1234"}});
  ASSERT_EQ(Send(), lrOK);
  EXPECT_EQ(UserWritesSent(), 0);
  EXPECT_FALSE(ClearedCodes());
  ASSERT_FALSE(Host.Phases.empty());
  EXPECT_EQ(Host.Phases.back(), "The decoder already holds these settings and codes.");
}

TEST_F(SendChanges, PhasesNameTheChangesAndTheCheck) {
  Start(Qor2Series3, {{3, "1234"}});
  SetUser(Window, 3, User("5555"));
  ASSERT_EQ(Send(), lrOK);
  EXPECT_EQ(Host.Phases, (std::vector<std::string>{"Reading QOR", "Sending 1 change to QOR", "Checking QOR",
                                                   "QOR holds the 1 change; checked."}));
  EXPECT_LE(Host.Peak, Host.Max);
  EXPECT_EQ(Host.Back, 0);
}

TEST_F(SendChanges, CancelledReviewWritesNothing) {
  Start(Qor2Series2, {{3, "1234"}});
  SetUser(Window, 3, User("5555"));
  Host.Answer.Send = false;
  EXPECT_EQ(Send(), lrCancelled);
  EXPECT_EQ(UserWritesSent(), 0);
  EXPECT_EQ(DecoderDiffersFrom(Got), std::vector<std::string>{});
}

TEST_F(SendChanges, ClearAndWriteAllClearsTheCodes) {
  Start(Qor2Series3, {{3, "1234"}, {4, "5678"}});
  SetUser(Window, 3, User("5555"));
  Host.Answer.ClearAndWriteAll = true;
  ASSERT_EQ(Send(), lrOK);
  EXPECT_TRUE(ClearedCodes());
  EXPECT_EQ(DecoderDiffersFrom(Window), std::vector<std::string>{});
}

// Its read does not show slots 400 to 799, so only clearing them all makes sure of them; the
// review still comes first.
TEST_F(SendChanges, Series3InSeries2CompatibilityIsClearedAndWrittenAfterTheReview) {
  Start(Qor2Series3, {{3, "1234"}}, true);
  SetUser(Window, 3, User("5555"));
  Host.Answer.Send = false;
  EXPECT_EQ(Send(), lrCancelled);
  EXPECT_FALSE(ClearedCodes());
  EXPECT_EQ(UserWritesSent(), 0);
  EXPECT_EQ(Host.ReviewedClearsAll, std::vector<bool>{true});

  Host.Answer.Send = true;
  ASSERT_EQ(Send(), lrOK);
  EXPECT_TRUE(ClearedCodes());
  EXPECT_EQ(DecoderDiffersFrom(Window), std::vector<std::string>{});
}

TEST_F(SendChanges, HeldCodeOnASeries3IsNotCountedAsWritten) {
  Start(Qor2Series3, {{3, "1234"}});
  SetUser(Window, 9, User("4242"));
  TSimFaultSpec held;
  held.Step = TSimStep::UserFrame;
  held.Fault = TSimFault::HeldByOther;
  held.Index = 9;
  held.OtherSlot = 12;
  Line->Decoder().AddFault(held);
  EXPECT_EQ(Send(), lrCodesError);
  ASSERT_EQ(Host.Shown.size(), 1u);
  EXPECT_NE(Host.Shown[0].Message.Text.find("The decoder took 0 of 1 changes."), std::string::npos);
}

// --- a cable cut mid-Send ------------------------------------------------------------------

class CutCable : public SendChanges, public ::testing::WithParamInterface<TSampleDecoder> {};

TEST_P(CutCable, SaysHowFarItGotAndTheNextSendFinishes) {
  // Slots apart, so that a series 3 sends each in its own frame.
  Start(GetParam(), {{0, "1000"}, {2, "1002"}, {4, "1004"}, {6, "1006"}, {8, "1008"}, {10, "1010"}});
  for (int slot = 0; slot <= 10; slot += 2)
    SetUser(Window, slot, User(std::to_string(5000 + slot)));
  const TDecoderConfiguration wanted = Window;
  Line->Decoder().Reconnect(2);

  EXPECT_EQ(Send(), lrCodesError);
  ASSERT_EQ(Host.Shown.size(), 1u);
  EXPECT_EQ(Host.Shown[0].Message.Text,
            "Error programming new codes.\n\nTry again.\n\nThe decoder took 2 of 6 changes. Send again to "
            "finish: only what is still missing will be sent.");
  EXPECT_TRUE(Line->Decoder().IsCut());
  EXPECT_EQ(CompareConfigurations(wanted, Window),
            std::vector<TConfigDifference>{}); // the window keeps its own

  Line->Decoder().Reconnect();
  EXPECT_EQ(DecoderDiffersFrom(wanted).size(), 4u);
  Host.Shown.clear();
  ASSERT_EQ(Send(), lrOK);
  EXPECT_EQ(UserWritesSent(), 4);
  EXPECT_FALSE(ClearedCodes());
  EXPECT_EQ(DecoderDiffersFrom(wanted), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Series, CutCable, ::testing::Values(Qor2Series1, Qor2Series2, Qor2Series3),
                         [](const ::testing::TestParamInfo<TSampleDecoder> &caseInfo) {
                           return "Series" + std::to_string(static_cast<int>(caseInfo.param.Series) + 1);
                         });

// --- changes made at the keypad since the Get ----------------------------------------------

TEST_F(SendChanges, CodeAddedAtTheKeypadIsKeptAndTakenOverByTheWindow) {
  Start(Qor2Series3, {{3, "1234"}});
  SetUser(Window, 3, User("5555"));
  Window.UserCodes[3].Name = "Ann";
  Hold(12, User("4242"));
  ASSERT_EQ(Send(), lrOK);
  EXPECT_EQ(Line->Decoder().Memory().FindCode("4242", -1), 12);
  EXPECT_EQ(Window.UserCodes[12].Code, "4242");
  EXPECT_EQ(Window.UserCodes[3].Name, "Ann");
  EXPECT_EQ(DecoderDiffersFrom(Window), std::vector<std::string>{});
  EXPECT_EQ(Host.ModelChanges, 1);
}

TEST_F(SendChanges, CodeAddedAtTheKeypadIsOverwrittenWhenTheReviewSaysSo) {
  Start(Qor2Series3, {{3, "1234"}});
  SetUser(Window, 3, User("5555"));
  Hold(12, User("4242"));
  Host.Answer.OverwriteDecoderChanges = true;
  Host.OverwriteDecoderChangesAsked = true;
  ASSERT_EQ(Send(), lrOK);
  EXPECT_EQ(Line->Decoder().Memory().FindCode("4242", -1), -1);
  EXPECT_TRUE(Window.UserCodes[12].IsBlank());
  EXPECT_EQ(DecoderDiffersFrom(Window), std::vector<std::string>{});
}

} // namespace
