/*
 * Tests MakeSendPlan, which compares what a decoder holds with what the window wants, optionally
 * with the origin read by the last Get, and turns the difference into ordered user writes, setting
 * writes, summary texts and review groups. Each table case edits a copy of the origin into the
 * wanted configuration and another copy into the decoder, then checks the plan's write texts,
 * summary and erase warning. ExpectSafeAndComplete replays the user writes on its own copy of the
 * slots and fails if any write would leave one code in two slots. ExpectNothingLeft applies every
 * write through DecoderAfterWrites and expects a second plan to be empty. Later tests cover the
 * review groups, refusal of duplicate targets, Sends stopped part way, and how PairUserWrites
 * frames writes in pairs.
 */
#include "model/SendPlan.h"
#include "support/CaseName.h"
#include "support/SampleDecoders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using TEdit = std::function<void(TDecoderConfiguration &)>;
// Leaves a configuration as the origin left it; a case uses it when the window wants nothing
// changed or nothing changed at the decoder.
const TEdit NoEdit = [](TDecoderConfiguration &) {};

// Indexes UserCodes by an int slot with no bounds check, so callers must pass a slot below the
// array's size.
TUserCode &User(TDecoderConfiguration &config, int slot) {
  return config.UserCodes[static_cast<std::size_t>(slot)];
}

// Pairs a printable name with a sample decoder so that each generated test name shows which
// decoder the case ran on.
struct TIdentity {
  const char *Name;
  TSampleDecoder Decoder;
};

// Every user case runs once for each of these five entries, so the 21 user cases give 105 test
// instances.
const TIdentity Identities[]{{"Qor1Series1", Qor1Series1},
                             {"Qor1Series2", Qor1Series2},
                             {"Qor2Series2", Qor2Series2},
                             {"Qor1Series3", Qor1Series3},
                             {"Qor2Series3", Qor2Series3}};

// The decoder as a Get left it: four users and a management code.
TDecoderConfiguration Origin(const TIdentity &identity) {
  // Starts from the sample decoder's identity and then fills in the codes a Get would have read.
  TDecoderConfiguration config;
  identity.Decoder.ApplyTo(config);
  config.Settings.SetManagementCode("9999");
  // Slots 3 and 4 stay blank, so cases can add adjacent users there, and slot 5 is the first used
  // slot after that gap.
  User(config, 0) = {"1111", omMomentary, omMomentary};
  User(config, 1) = {"2222", omMomentary, omToggle};
  User(config, 2) = {"3333", omToggle, omDisabled};
  User(config, 5) = {"5555", omMomentary, omDisabled};
  return config;
}

// "003:4444 000:_": each user write as slot and code, "_" for a blank.
std::string WritesText(const std::vector<TUserWrite> &writes) {
  std::string text;
  for (const TUserWrite &write : writes) {
    char slot[8];
    // "%.3d" pads the slot to three digits, so slot 3 prints as "003:" and slot 799 as "799:",
    // which fits the 8-byte buffer.
    std::snprintf(slot, sizeof slot, "%.3d:", write.Slot);
    // A blank record prints as "_" whatever its Code field holds, and a space goes only between
    // writes.
    text +=
        (text.empty() ? "" : " ") + std::string(slot) + (write.Record.IsBlank() ? "_" : write.Record.Code);
  }
  return text;
}

// "mc 98 91 1:89 2:80": the management code, then each setting write.
std::string SettingWritesText(const TSendPlan &plan) {
  // A management code write, when planned, always comes first as "mc", ahead of the setting writes
  // in plan order.
  std::string text = plan.WriteManagementCode ? "mc" : "";
  for (const TSettingWrite &write : plan.SettingWrites) {
    text += text.empty() ? "" : " ";
    // Output 0 marks a setting that belongs to no door; door settings get a prefix, so output 1 at
    // location 85 prints as "1:85".
    if (write.Output != 0)
      text += std::to_string(write.Output) + ":";
    text += std::to_string(write.Location);
  }
  return text;
}

// The decoder's user slots, kept apart from the plan's code: applies the user writes one by
// one, fails when a code goes into a slot while another slot holds it, and at the end compares
// every slot with the target (blank equals blank, output 2 on a QOR2 only).
void ExpectSafeAndComplete(const TDecoderConfiguration &decoder, const TSendPlan &plan) {
  const bool qor2 = decoder.IsQOR2();
  // Copies only the first UserCount slots, and replays the writes here instead of through
  // DecoderAfterWrites, so a fault in the plan's own replay cannot hide a fault in its order.
  std::vector<TUserCode> slots(decoder.UserCodes.begin(), decoder.UserCodes.begin() + decoder.UserCount());
  for (const TUserWrite &write : plan.UserWrites) {
    ASSERT_GE(write.Slot, 0);
    ASSERT_LT(write.Slot, decoder.UserCount());
    for (std::size_t other = 0; other < slots.size(); ++other) {
      // A blank write cannot clash with anything, and the written slot may already hold the same
      // code, as when a mode change rewrites 2222 into slot 1.
      if (write.Record.IsBlank() || static_cast<int>(other) == write.Slot)
        continue;
      // ASSERT stops at the first clash, so a wrong order reports only the first write that would
      // put one code in two slots.
      ASSERT_NE(slots[other].Code, write.Record.Code)
          << "slot " << write.Slot << " gets a code slot " << other << " still holds";
    }
    // A write replaces the whole record, code and both modes, as the decoder would.
    slots[static_cast<std::size_t>(write.Slot)] = write.Record;
  }
  for (int slot = 0; slot < decoder.UserCount(); ++slot) {
    const TUserCode &held = slots[static_cast<std::size_t>(slot)];
    const TUserCode &target = plan.Target.UserCodes[static_cast<std::size_t>(slot)];
    EXPECT_EQ(held.Code, target.Code) << "slot " << slot;
    // Two blanks match whatever their modes; modes are compared only between codes that are set.
    if (held.IsBlank() || target.IsBlank())
      continue;
    EXPECT_EQ(held.Output1Mode, target.Output1Mode) << "slot " << slot;
    // Output 2 modes count only on a QOR2, since a QOR1 has no second output.
    if (qor2) {
      EXPECT_EQ(held.Output2Mode, target.Output2Mode) << "slot " << slot;
    }
  }
}

// After all the writes a second Send has nothing left to do.
void ExpectNothingLeft(const TDecoderConfiguration &decoder, const TSendPlan &plan,
                       const TSendPlanOptions &options) {
  // Applies every write of the plan, then plans again toward the plan's Target with no origin.
  // Without an origin nothing counts as changed at the decoder, so any difference still left would
  // show up as a write and make the second plan non-empty.
  const TDecoderConfiguration after = DecoderAfterWrites(decoder, plan, plan.WriteCount());
  const TSendPlan again = MakeSendPlan(after, plan.Target, nullptr, options);
  EXPECT_TRUE(again.IsEmpty()) << again.Summary();
}

// --- Users, on every decoder ---------------------------------------------------------------

// The window edits the origin into the wanted configuration; the decoder is the origin with
// the changes made at the decoder since.
struct TUserCase {
  const char *Name;
  // Edits the origin into what the window wants to send.
  TEdit Wanted;
  // Edits the origin into what the decoder holds now, standing for changes made at the keypad
  // since the Get.
  TEdit AtDecoder;
  // Passed as the third option: when true, changes made at the decoder are overwritten instead of
  // kept.
  bool Overwrite;
  // Expected WritesText of the plan's user writes, in the order they are sent.
  const char *Writes;
  const char *Summary;
  // Expected ErasedWarning; empty when every code the decoder holds is still held somewhere after
  // the Send.
  const char *Warning;
};

// Each case's Writes string is a worked trace of the planned order. For example, "Swap" needs
// three writes for two changes: slot 0 is blanked, so 1111 can go into slot 1, and only then can
// 2222 go into slot 0.
const TUserCase UserCases[]{
    {"Empty", NoEdit, NoEdit, false, "", "The decoder already holds these settings and codes.", ""},
    {"OneCode", [](auto &c) { User(c, 1).Code = "2223"; }, NoEdit, false, "001:2223", "1 user changed",
     "1 code in the decoder will be erased"},
    {"OneMode", [](auto &c) { User(c, 1).Output1Mode = omToggle; }, NoEdit, false, "001:2222",
     "1 user changed", ""},
    {"Blank", [](auto &c) { User(c, 2).Code.clear(); }, NoEdit, false, "002:_", "1 user removed",
     "1 code in the decoder will be erased"},
    {"BlankEqualsBlankWhateverTheModes", [](auto &c) { User(c, 3).Output1Mode = omToggle; }, NoEdit, false,
     "", "The decoder already holds these settings and codes.", ""},
    {"Added",
     [](auto &c) {
       // Slot 3 was blank in the origin, so this counts as an added user with no erase warning.
       User(c, 3) = {"4444", omMomentary, omMomentary};
     },
     NoEdit, false, "003:4444", "1 user added", ""},
    {"AdjacentSlotsStayTogether",
     [](auto &c) {
       // Edited in the order 4 then 3, but the writes come out in ascending slot order, 003 then
       // 004.
       User(c, 4) = {"4445", omToggle, omToggle};
       User(c, 3) = {"4444", omMomentary, omMomentary};
     },
     NoEdit, false, "003:4444 004:4445", "2 users added", ""},
    {"MoveUp",
     [](auto &c) {
       // Slot 0 is blanked before 1111 goes into slot 9, so the code is never held twice. Since
       // 1111 still exists after the Send, nothing is reported as erased.
       User(c, 9) = User(c, 0);
       User(c, 0) = {};
     },
     NoEdit, false, "000:_ 009:1111", "1 user added, 1 removed", ""},
    {"MoveDown",
     [](auto &c) {
       // Although the move goes to a lower slot, slot 5 is still blanked first so that 5555 is
       // free before it is written into slot 3.
       User(c, 3) = User(c, 5);
       User(c, 5) = {};
     },
     NoEdit, false, "005:_ 003:5555", "1 user added, 1 removed", ""},
    {"Swap", [](auto &c) { std::swap(User(c, 0).Code, User(c, 1).Code); }, NoEdit, false,
     "000:_ 001:1111 000:2222", "2 users changed", ""},
    {"RingOfThree",
     [](auto &c) {
       // A cycle of three: blanking slot 0 frees 1111 for slot 2, overwriting slot 2 frees 3333
       // for slot 1, and overwriting slot 1 frees 2222 for slot 0, giving four writes.
       User(c, 0).Code = "2222";
       User(c, 1).Code = "3333";
       User(c, 2).Code = "1111";
     },
     NoEdit, false, "000:_ 002:1111 001:3333 000:2222", "3 users changed", ""},
    {"CodeOntoAnotherUsersSlot",
     [](auto &c) {
       // 1111 overwrites 3333 in slot 2, so slot 2 counts as changed, not added, and the loss of
       // 3333 triggers the erase warning.
       User(c, 2) = User(c, 0);
       User(c, 0) = {};
     },
     NoEdit, false, "000:_ 002:1111", "1 user changed, 1 removed", "1 code in the decoder will be erased"},
    {"AllRemoved", [](auto &c) { c.ClearAllCodes(); }, NoEdit, false, "000:_ 001:_ 002:_ 005:_",
     "4 users removed", "4 codes in the decoder will be erased"},
    {"Mixed",
     [](auto &c) {
       // Without conflicts the writes go in ascending slot order; the old codes 2222 and 5555
       // disappear, so two codes are reported as erased.
       User(c, 3) = {"4444", omMomentary, omMomentary};
       User(c, 7) = {"7777", omToggle, omToggle};
       User(c, 1).Code = "2020";
       User(c, 5) = {};
     },
     NoEdit, false, "001:2020 003:4444 005:_ 007:7777", "2 users added, 1 changed, 1 removed",
     "2 codes in the decoder will be erased"},
    {"KeypadAddKept", NoEdit,
     [](auto &c) {
       // Added at the keypad after the Get and not touched in the window, so the change is kept:
       // nothing is written, and the summary counts one kept change.
       User(c, 3) = {"4444", omMomentary, omDisabled};
     },
     false, "", "Nothing to send: the decoder keeps 1 change made at it since it was last read.", ""},
    {"KeypadAddOverwrittenWhenAsked", NoEdit,
     [](auto &c) {
       // The same keypad addition, but with Overwrite set the window's blank slot 3 wins and 4444
       // is erased.
       User(c, 3) = {"4444", omMomentary, omDisabled};
     },
     true, "003:_", "1 user removed", "1 code in the decoder will be erased"},
    {"KeypadRemovalKept", NoEdit, [](auto &c) { User(c, 5) = {}; }, false, "",
     "Nothing to send: the decoder keeps 1 change made at it since it was last read.", ""},
    {"KeptBesideTheWindowsEdits", [](auto &c) { User(c, 1).Code = "2020"; },
     [](auto &c) {
       // The window's edit to slot 1 is sent while the keypad's addition in slot 3 is kept
       // alongside it.
       User(c, 3) = {"4444", omMomentary, omDisabled};
     },
     false, "001:2020", "1 user changed", "1 code in the decoder will be erased"},
    {"BothChangedWindowWins", [](auto &c) { User(c, 1).Code = "2288"; },
     [](auto &c) { User(c, 1).Code = "2299"; }, false, "001:2288", "1 user changed",
     "1 code in the decoder will be erased"},
    {"KeepingWouldDuplicateSoOverwritten",
     [](auto &c) {
       // Keeping the keypad's 4444 in slot 3 would put the same code in slot 3 and slot 9, so slot
       // 3 is blanked first even without Overwrite. No code is erased, because 4444 moves to slot
       // 9.
       User(c, 9) = {"4444", omToggle, omToggle};
     },
     [](auto &c) {
       User(c, 3) = {"4444", omMomentary, omDisabled};
     },
     false, "003:_ 009:4444", "1 user added, 1 removed", ""},
    // A decoder may hold one code twice (an old fault); the code reaches its new slot only when
    // both holders have let it go.
    {"DecoderHoldsACodeTwice",
     [](auto &c) {
       // At the decoder, slots 0 and 4 both hold 1111. The window moves slot 0 to slot 7, so both
       // holders are blanked before 1111 is written into slot 7.
       User(c, 7) = User(c, 0);
       User(c, 0) = {};
     },
     [](auto &c) { User(c, 4) = User(c, 0); }, false, "000:_ 004:_ 007:1111", "1 user added, 2 removed", ""},
};

class SendPlanUserTest : public ::testing::TestWithParam<std::tuple<TIdentity, TUserCase>> {};

TEST_P(SendPlanUserTest, WritesOnlyWhatDiffersInASafeOrder) {
  // Each parameter is one identity combined with one user case.
  const auto &[identity, c] = GetParam();
  const TDecoderConfiguration origin = Origin(identity);
  TDecoderConfiguration wanted = origin;
  c.Wanted(wanted);
  TDecoderConfiguration decoder = origin;
  c.AtDecoder(decoder);
  // The first two options select settings and users, as SettingsOnly and UsersOnly show, so user
  // cases send both and vary only Overwrite.
  const TSendPlanOptions options{true, true, c.Overwrite};

  // The origin is passed so that the plan can tell changes made at the decoder apart from the
  // window's edits.
  const TSendPlan plan = MakeSendPlan(decoder, wanted, &origin, options);

  EXPECT_FALSE(plan.Refused());
  EXPECT_EQ(WritesText(plan.UserWrites), c.Writes);
  // User cases change no setting, so any setting write here would be spurious.
  EXPECT_EQ(SettingWritesText(plan), "");
  EXPECT_EQ(plan.Summary(), c.Summary);
  EXPECT_EQ(plan.ErasedWarning(), c.Warning);
  ExpectSafeAndComplete(decoder, plan);
  ExpectNothingLeft(decoder, plan, options);
}

std::string UserCaseName(const ::testing::TestParamInfo<std::tuple<TIdentity, TUserCase>> &param) {
  // Joins identity and case, for example "Qor2Series3_Swap", which keeps every one of the 105
  // names unique.
  return std::string(std::get<0>(param.param).Name) + "_" + std::get<1>(param.param).Name;
}

INSTANTIATE_TEST_SUITE_P(Cases, SendPlanUserTest,
                         ::testing::Combine(::testing::ValuesIn(Identities), ::testing::ValuesIn(UserCases)),
                         UserCaseName);

// A QOR1 has no output 2 mode: changing it alone writes nothing there.
class SendPlanOutput2ModeTest : public ::testing::TestWithParam<TIdentity> {};

TEST_P(SendPlanOutput2ModeTest, CountsOnAQor2Only) {
  const TDecoderConfiguration decoder = Origin(GetParam());
  TDecoderConfiguration wanted = decoder;
  // Slot 0's output 2 starts as momentary in the origin; this makes output 2 the only difference.
  User(wanted, 0).Output2Mode = omToggle;
  const TSendPlan plan = MakeSendPlan(decoder, wanted, nullptr, {true, true, false});
  // On a QOR1 the changed output 2 mode alone leaves nothing to write.
  EXPECT_EQ(WritesText(plan.UserWrites), decoder.IsQOR2() ? "000:1111" : "");
  ExpectSafeAndComplete(decoder, plan);
}

INSTANTIATE_TEST_SUITE_P(Decoders, SendPlanOutput2ModeTest, ::testing::ValuesIn(Identities), CaseName);

// --- Settings and the management code, by decoder ------------------------------------------

struct TSettingsCase {
  const char *Name;
  TSampleDecoder Decoder;
  TEdit Wanted;
  TEdit AtDecoder;
  // Selects settings, users and overwrite, in that order.
  TSendPlanOptions Options;
  // Expected SettingWritesText, with "mc" first for a management code write.
  const char *SettingWrites;
  const char *UserWrites;
  const char *Summary;
};

// Sends both settings and users and keeps changes made at the decoder.
const TSendPlanOptions Everything{true, true, false};
const TSendPlanOptions SettingsOnly{true, false, false};
const TSendPlanOptions UsersOnly{false, true, false};

const TEdit NewDotlTime = [](auto &c) { c.Settings.Output[0].DOTLTime = "300"; };
const TEdit NewManagementCode = [](auto &c) { c.Settings.SetManagementCode("8888"); };
const TEdit NewSettingAndUser = [](auto &c) {
  c.Settings.Output[0].ELCTime = "20";
  User(c, 1).Code = "2020";
};

// A decoder's series decides which settings it takes: series 1 takes none, not even the management
// code; series 2 takes times and the management code but no options; series 3 takes options too,
// and a QOR1 takes no output 2 or DTA setting.
const TSettingsCase SettingsCases[]{
    {"Series3Time", Qor2Series3, NewDotlTime, NoEdit, Everything, "1:85", "", "1 setting changed"},
    {"TimeComparedByNumber", Qor2Series3, [](auto &c) { c.Settings.Output[0].DOTLTime = "060"; }, NoEdit,
     Everything, "", "", "The decoder already holds these settings and codes."},
    {"Series3Order", Qor2Series3,
     [](auto &c) {
       // Edited in one order, but the expected writes "98 91 1:89 2:80" show that setting writes
       // follow a fixed order of their own.
       c.Settings.Output[1].AutoRelock = 0;
       c.Settings.Output[0].TwoCodesTime = "30";
       c.Settings.MomentaryCodesCancelToggle = 1;
       c.Settings.DTAInputtoDoorControl = 2;
     },
     NoEdit, Everything, "98 91 1:89 2:80", "", "4 settings changed"},
    {"Qor1Series3TakesNoOutput2NorDta", Qor1Series3,
     [](auto &c) {
       c.Settings.Output[1].AutoRelock = 0;
       c.Settings.DTAInputtoDoorControl = 2;
     },
     NoEdit, Everything, "", "", "The decoder already holds these settings and codes."},
    {"Qor1Series3DefaultCodeMode", Qor1Series3, [](auto &c) { c.Settings.DefaultCodeMode = 1; }, NoEdit,
     Everything, "90", "", "1 setting changed"},
    {"Series2TakesNoOptions", Qor2Series2,
     [](auto &c) {
       c.Settings.Output[0].ELCTime = "20";
       c.Settings.DefaultCodeMode = 2;
     },
     NoEdit, Everything, "1:83", "", "1 setting changed"},
    {"Series1TakesNoSettings", Qor1Series1, NewDotlTime, NoEdit, Everything, "", "",
     "The decoder already holds these settings and codes."},
    {"Series1ManagementCodeNeverChanged", Qor1Series1, NewManagementCode, NoEdit, Everything, "", "",
     "The decoder already holds these settings and codes."},
    {"Series2ManagementCode", Qor2Series2, NewManagementCode, NoEdit, Everything, "mc", "",
     "1 setting changed"},
    {"Series3ManagementCode", Qor1Series3, NewManagementCode, NoEdit, Everything, "mc", "",
     "1 setting changed"},
    {"SettingsOnlyWritesNoUser", Qor2Series3, NewSettingAndUser, NoEdit, SettingsOnly, "1:83", "",
     "1 setting changed"},
    {"UsersOnlyWritesNoSetting", Qor2Series3, NewSettingAndUser, NoEdit, UsersOnly, "", "001:2020",
     "1 user changed"},
    {"UsersOnlyStillChangesTheManagementCode", Qor2Series2,
     [](auto &c) {
       // With users only, the management code is still written and is counted in the summary as a
       // changed setting.
       NewSettingAndUser(c);
       NewManagementCode(c);
     },
     NoEdit, UsersOnly, "mc", "001:2020", "1 user changed, 1 setting changed"},
    {"SettingsAndUsers", Qor2Series3,
     [](auto &c) {
       NewSettingAndUser(c);
       NewDotlTime(c);
       // Both door 1 time writes come out in location order, 83 before 85.
       User(c, 3) = {"4444", omMomentary, omMomentary};
     },
     NoEdit, Everything, "1:83 1:85", "001:2020 003:4444", "1 user added, 1 changed, 2 settings changed"},
    {"SettingChangedAtDecoderKept", Qor2Series3, NoEdit, NewDotlTime, Everything, "", "",
     "Nothing to send: the decoder keeps 1 change made at it since it was last read."},
    {"SettingChangedAtDecoderOverwrittenWhenAsked",
     Qor2Series3,
     NoEdit,
     NewDotlTime,
     {true, true, true},
     "1:85",
     "",
     "1 setting changed"},
    {"ManagementCodeChangedAtDecoderKept", Qor2Series2, NoEdit, NewManagementCode, UsersOnly, "", "",
     "Nothing to send: the decoder keeps 1 change made at it since it was last read."},
    {"SettingChangedOnBothSidesWindowWins", Qor2Series3,
     [](auto &c) { c.Settings.Output[0].DOTLTime = "200"; }, NewDotlTime, Everything, "1:85", "",
     "1 setting changed"},
};

class SendPlanSettingsTest : public ::testing::TestWithParam<TSettingsCase> {};

TEST_P(SendPlanSettingsTest, WritesOnlyWhatDiffers) {
  const TSettingsCase &c = GetParam();
  // Origin reads only the Decoder member of the identity, so the case name can fill the Name
  // member.
  const TDecoderConfiguration origin = Origin({c.Name, c.Decoder});
  TDecoderConfiguration wanted = origin;
  c.Wanted(wanted);
  TDecoderConfiguration decoder = origin;
  c.AtDecoder(decoder);

  const TSendPlan plan = MakeSendPlan(decoder, wanted, &origin, c.Options);

  EXPECT_EQ(SettingWritesText(plan), c.SettingWrites);
  EXPECT_EQ(WritesText(plan.UserWrites), c.UserWrites);
  EXPECT_EQ(plan.Summary(), c.Summary);
  // User slots are checked only when users are sent.
  if (c.Options.Users)
    ExpectSafeAndComplete(decoder, plan);
  // The second plan uses the same options, so settings left out on purpose do not count as left to
  // do.
  ExpectNothingLeft(decoder, plan, c.Options);
}

INSTANTIATE_TEST_SUITE_P(Cases, SendPlanSettingsTest, ::testing::ValuesIn(SettingsCases), CaseName);

// --- The target, the review and the refusal ------------------------------------------------

class SendPlanTest : public ::testing::Test {
protected:
  // Every fixture test starts from a QOR2 series 3 where origin, wanted and decoder are the same;
  // each test edits Wanted_ and Decoder_ before calling Plan.
  const TDecoderConfiguration Origin_ = Origin({"Qor2Series3", Qor2Series3});
  TDecoderConfiguration Wanted_ = Origin_;
  TDecoderConfiguration Decoder_ = Origin_;

  TSendPlan Plan(bool overwrite = false) const {
    // Always passes the origin, sends settings and users, and overwrites only when asked.
    return MakeSendPlan(Decoder_, Wanted_, &Origin_, {true, true, overwrite});
  }
};

std::vector<std::string> Texts(const std::vector<TConfigDifference> &differences) {
  std::vector<std::string> texts;
  for (const TConfigDifference &difference : differences)
    texts.push_back(difference.Text());
  return texts;
}

// Each item of the group as "slot: differences | since origin".
std::vector<std::string> GroupTexts(const TSendPlan &plan, TPlanGroup group) {
  std::vector<std::string> lines;
  for (const TPlanItem *item : plan.ItemsIn(group)) {
    std::string line;
    for (const std::string &text : Texts(item->Differences))
      line += (line.empty() ? "" : "; ") + text;
    if (!item->SinceOrigin.empty()) {
      line += " | since Get:";
      for (const std::string &text : Texts(item->SinceOrigin))
        line += " " + text;
    }
    lines.push_back(line);
  }
  return lines;
}

TEST_F(SendPlanTest, KeptDecoderChangesGoIntoTheTarget) {
  // The decoder gained slot 3 at the keypad, and the window only named that slot.
  User(Decoder_, 3) = {"4444", omToggle, omMomentary};
  Decoder_.Settings.Output[1].ELCTime = "25";
  User(Wanted_, 3).Name = "Front desk";
  const TSendPlan plan = Plan();
  // The target takes the code and modes from the decoder and the name from the window. The name
  // alone causes no write, so the plan is empty.
  EXPECT_EQ(plan.Target.UserCodes[3].Code, "4444");
  EXPECT_EQ(plan.Target.UserCodes[3].Output1Mode, omToggle);
  EXPECT_EQ(plan.Target.UserCodes[3].Output2Mode, omMomentary);
  EXPECT_EQ(plan.Target.UserCodes[3].Name, "Front desk");
  EXPECT_EQ(plan.Target.Settings.Output[1].ELCTime, "25");
  EXPECT_TRUE(plan.IsEmpty());
}

TEST_F(SendPlanTest, OverwrittenDecoderChangesLeaveTheTargetAsWanted) {
  User(Decoder_, 3) = {"4444", omToggle, omMomentary};
  const TSendPlan plan = Plan(true);
  // With Overwrite, the keypad's addition is dropped from the target and slot 3 stays blank as
  // wanted.
  EXPECT_TRUE(plan.Target.UserCodes[3].IsBlank());
}

TEST_F(SendPlanTest, ReviewGroupsShowTheComparisonsTexts) {
  // Slot 3 was blank; a blank slot's modes show as Disabled in the added item's texts.
  User(Wanted_, 3) = {"4444", omMomentary, omToggle};
  User(Wanted_, 1).Code = "2020";
  User(Wanted_, 2) = {};
  Wanted_.Settings.SetManagementCode("8888");
  Wanted_.Settings.Output[0].DOTLTime = "300";
  // The keypad changes in slots 7 and 5 are kept; they appear only in the ChangedAtDecoder group,
  // ordered by slot.
  User(Decoder_, 7) = {"7777", omMomentary, omDisabled};
  User(Decoder_, 5).Output1Mode = omToggle;
  const TSendPlan plan = Plan();

  EXPECT_EQ(GroupTexts(plan, TPlanGroup::Settings),
            (std::vector<std::string>{"Management code: 9999 -> 8888", "Door 1 DOTL time: 60 -> 300"}));
  EXPECT_EQ(GroupTexts(plan, TPlanGroup::UsersAdded),
            (std::vector<std::string>{"User 003 code: (blank) -> 4444; User 003 Door 1 mode: Disabled -> "
                                      "Momentary; User 003 Door 2 mode: Disabled -> Toggle"}));
  EXPECT_EQ(GroupTexts(plan, TPlanGroup::UsersChanged),
            (std::vector<std::string>{"User 001 code: 2222 -> 2020"}));
  EXPECT_EQ(GroupTexts(plan, TPlanGroup::UsersRemoved),
            (std::vector<std::string>{"User 002 code: 3333 -> (blank)"}));
  EXPECT_EQ(GroupTexts(plan, TPlanGroup::ChangedAtDecoder),
            (std::vector<std::string>{
                " | since Get: User 005 Door 1 mode: Momentary -> Toggle",
                " | since Get: User 007 code: (blank) -> 7777 User 007 Door 1 mode: Disabled -> Momentary"}));
  // The summary counts only what the Send changes; the management code and the DOTL time make two
  // settings.
  EXPECT_EQ(plan.Summary(), "1 user added, 1 changed, 1 removed, 2 settings changed");
}

TEST_F(SendPlanTest, OverwrittenDecoderChangesShowWhatTheSendDoes) {
  User(Decoder_, 7) = {"7777", omMomentary, omDisabled};
  // Slot 9's keypad code 4444 is also wanted in slot 3, so keeping it would duplicate the code.
  User(Decoder_, 9) = {"4444", omMomentary, omDisabled};
  User(Wanted_, 3) = {"4444", omMomentary, omMomentary};
  const TSendPlan plan = Plan();
  ASSERT_EQ(plan.ItemsIn(TPlanGroup::ChangedAtDecoder).size(), 2u);
  const TPlanItem &kept = *plan.ItemsIn(TPlanGroup::ChangedAtDecoder)[0];
  const TPlanItem &duplicate = *plan.ItemsIn(TPlanGroup::ChangedAtDecoder)[1];
  // Slot 7 is kept as an addition, while slot 9 ends up as a removal.
  EXPECT_EQ(kept.AtDecoder, TDecoderChange::Kept);
  EXPECT_EQ(kept.Change, TPlanChange::UserAdded);
  EXPECT_EQ(duplicate.AtDecoder, TDecoderChange::KeptWouldDuplicate);
  EXPECT_EQ(duplicate.Change, TPlanChange::UserRemoved);
  EXPECT_EQ(Texts(duplicate.Differences), (std::vector<std::string>{"User 009 code: 4444 -> (blank)"}));
  // Slot 9 is blanked before 4444 goes into slot 3.
  EXPECT_EQ(WritesText(plan.UserWrites), "009:_ 003:4444");
}

TEST_F(SendPlanTest, WithoutAnOriginNothingCountsAsChangedAtTheDecoder) {
  User(Decoder_, 3) = {"4444", omMomentary, omDisabled};
  // With no origin, the decoder's slot 3 is just a difference from the wanted blank, so it is
  // blanked.
  const TSendPlan plan = MakeSendPlan(Decoder_, Wanted_, nullptr, {true, true, false});
  EXPECT_EQ(WritesText(plan.UserWrites), "003:_");
  EXPECT_TRUE(plan.ItemsIn(TPlanGroup::ChangedAtDecoder).empty());
}

TEST_F(SendPlanTest, AnOriginOfAnotherDecoderIsNotUsed) {
  TDecoderConfiguration otherOrigin = Origin_;
  // The same configuration with another decoder type is not used as an origin, so the plan behaves
  // as with nullptr.
  otherOrigin.SetDecoderType(TDecoderType::QOR1);
  User(Decoder_, 3) = {"4444", omMomentary, omDisabled};
  const TSendPlan plan = MakeSendPlan(Decoder_, Wanted_, &otherOrigin, {true, true, false});
  EXPECT_EQ(WritesText(plan.UserWrites), "003:_");
}

TEST_F(SendPlanTest, DuplicateTargetIsRefusedBeforeAnyWrite) {
  // Slot 3 copies slot 0's 1111, and slots 8 and 9 copy slot 5's 5555, giving the two duplicate
  // groups {0, 3} and {5, 8, 9}.
  User(Wanted_, 3).Code = "1111";
  User(Wanted_, 8).Code = "5555";
  User(Wanted_, 9).Code = "5555";
  Wanted_.Settings.SetManagementCode("8888");
  const TSendPlan plan = Plan();
  EXPECT_TRUE(plan.Refused());
  // The plan still has differences, yet nothing is written, not even the management code.
  EXPECT_FALSE(plan.IsEmpty());
  EXPECT_EQ(plan.DuplicateSlots, (std::vector<std::vector<int>>{{0, 3}, {5, 8, 9}}));
  EXPECT_EQ(plan.WriteCount(), 0u);
  EXPECT_EQ(plan.DuplicateMessage(), "Users 000 and 003 have the same code 1111.\n"
                                     "Users 005, 008 and 009 have the same code 5555.\n"
                                     "\nA decoder cannot hold one code twice: give each user its own code, "
                                     "then send again.");
}

TEST_F(SendPlanTest, AcceptedPlanHasNoDuplicateMessage) {
  EXPECT_FALSE(Plan().Refused());
  EXPECT_EQ(Plan().DuplicateMessage(), "");
}

TEST(SendPlanGroupTest, Captions) {
  std::vector<std::string> captions;
  // The captions come out in PlanGroups order, which is also the order of the review groups.
  for (const TPlanGroup group : PlanGroups)
    captions.emplace_back(PlanGroupCaption(group));
  EXPECT_EQ(captions, (std::vector<std::string>{"Settings", "Users added", "Users changed", "Users removed",
                                                "Changed at the decoder since your Get"}));
}

// --- Partial Sends -------------------------------------------------------------------------

TEST_F(SendPlanTest, AfterEachWriteASecondSendFinishesTheJobSafely) {
  // These seven writes are the management code, the door 2 DOTL time, slot 5 blanked and the
  // four-write ring over slots 0 to 2.
  Wanted_.Settings.SetManagementCode("8888");
  Wanted_.Settings.Output[1].DOTLTime = "300";
  User(Wanted_, 0).Code = "2222";
  User(Wanted_, 1).Code = "3333";
  User(Wanted_, 2).Code = "1111";
  User(Wanted_, 5) = {};
  const TSendPlanOptions options{true, true, false};
  const TSendPlan plan = MakeSendPlan(Decoder_, Wanted_, &Origin_, options);
  ASSERT_EQ(plan.WriteCount(), 7u);
  // Stops after every count of writes from none to all, replans from that point, and checks that
  // the rest is safe and finishes the job.
  for (std::size_t done = 0; done <= plan.WriteCount(); ++done) {
    SCOPED_TRACE(done);
    const TDecoderConfiguration partly = DecoderAfterWrites(Decoder_, plan, done);
    const TSendPlan rest = MakeSendPlan(partly, Wanted_, &Origin_, options);
    // Only the state after all seven writes leaves nothing to send.
    EXPECT_EQ(rest.IsEmpty(), done == plan.WriteCount());
    ExpectSafeAndComplete(partly, rest);
    ExpectNothingLeft(partly, rest, options);
  }
}

TEST_F(SendPlanTest, DecoderAfterWritesTakesThemInTheSendsOrder) {
  Wanted_.Settings.SetManagementCode("8888");
  Wanted_.Settings.Output[1].DOTLTime = "300";
  User(Wanted_, 3).Code = "4444";
  const TSendPlan plan = Plan();
  // After one write only the management code has changed; the DOTL time still holds its origin
  // value 60.
  const TDecoderConfiguration one = DecoderAfterWrites(Decoder_, plan, 1);
  EXPECT_EQ(one.Settings.ManagementCode(), "8888");
  EXPECT_EQ(one.Settings.Output[1].DOTLTime, "60");
  const TDecoderConfiguration two = DecoderAfterWrites(Decoder_, plan, 2);
  EXPECT_EQ(two.Settings.Output[1].DOTLTime, "300");
  // After two writes both settings are done, but slot 3 is still blank, so settings go before
  // users.
  EXPECT_TRUE(two.UserCodes[3].IsBlank());
  // A count beyond WriteCount applies every write.
  EXPECT_EQ(DecoderAfterWrites(Decoder_, plan, 99).UserCodes[3].Code, "4444");
}

// --- Frames of two --------------------------------------------------------------------------

struct TPairCase {
  // Slots of the user writes, in send order, and the frames they are expected to fall into.
  const char *Name;
  std::vector<int> Slots;
  std::vector<std::vector<int>> Frames;
};

// A frame pairs a slot only with the next slot up and holds at most two writes; a gap or a lower
// slot starts a new frame.
const TPairCase PairCases[]{
    {"None", {}, {}},
    {"Single", {4}, {{4}}},
    {"Pair", {4, 5}, {{4, 5}}},
    {"PairThenSingle", {3, 4, 5}, {{3, 4}, {5}}},
    {"Gap", {3, 5, 6}, {{3}, {5, 6}}},
    {"DescendingNeverPaired", {5, 4}, {{5}, {4}}},
    {"LaterBatchStartsAfresh", {0, 1, 7, 0, 1}, {{0, 1}, {7}, {0, 1}}},
};

class PairUserWritesTest : public ::testing::TestWithParam<TPairCase> {};

TEST_P(PairUserWritesTest, PairsFollowingSlots) {
  std::vector<TUserWrite> writes;
  for (const int slot : GetParam().Slots)
    writes.push_back({slot, {"123", omMomentary, omDisabled}});
  std::vector<std::vector<int>> frames;
  // Each frame is a span viewing writes, so writes must outlive the loop.
  for (const std::span<const TUserWrite> frame : PairUserWrites(writes)) {
    frames.emplace_back();
    for (const TUserWrite &write : frame)
      frames.back().push_back(write.Slot);
  }
  EXPECT_EQ(frames, GetParam().Frames);
}

INSTANTIATE_TEST_SUITE_P(Cases, PairUserWritesTest, ::testing::ValuesIn(PairCases), CaseName);

} // namespace
