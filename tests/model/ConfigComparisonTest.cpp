/*
 * Checks CompareConfigurations, which lists label, left and right values for each field that
 * differs, and ChangeSummary, which condenses the differences into one journal line. The first
 * configuration decides what is compared. Door 2 and user door 2 modes count only on a QOR2,
 * output settings not on series 1, and series 3 options only on series 3 without Series 2
 * compatibility. Users count only below its user count. Differences follow the window: identity,
 * management code, door 1, door 2, then users.
 */
#include "model/ConfigComparison.h"
#include "support/CaseName.h"
#include "support/SampleDecoders.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Copies the sample decoder's configuration so each test edits its own.
TDecoderConfiguration Configuration(TSampleDecoder decoder) {
  return decoder.Configuration();
}

// Turns each difference into its "label: left -> right" text.
std::vector<std::string> Texts(const std::vector<TConfigDifference> &differences) {
  std::vector<std::string> texts;
  for (const TConfigDifference &difference : differences)
    texts.push_back(difference.Text());
  return texts;
}

TUserCode &User(TDecoderConfiguration &config, int slot) {
  return config.UserCodes[static_cast<std::size_t>(slot)];
}

// Both sides start as the same decoder with the same user 012; Change edits the second side.
struct TComparisonCase {
  const char *Name;
  TSampleDecoder Decoder;
  std::function<void(TDecoderConfiguration &)> Change;
  std::vector<std::string> Expected;
};

class ConfigComparisonTest : public ::testing::TestWithParam<TComparisonCase> {};

TEST_P(ConfigComparisonTest, ListsWhatTheFirstDecoderTakes) {
  const TComparisonCase &c = GetParam();
  TDecoderConfiguration left = Configuration(c.Decoder);
  // Gives both sides a filled user 012 and a management code, so the cases can change or clear
  // them.
  User(left, 12) = {"1234", omMomentary, omToggle};
  left.Settings.SetManagementCode("4321");
  // The right side starts as an exact copy, so only Change can make differences.
  TDecoderConfiguration right = left;
  c.Change(right);
  EXPECT_EQ(Texts(CompareConfigurations(left, right)), c.Expected);
}

// A blank slot's modes are still compared, and a choice set to -1 shows as "(blank)". A blank DOTL
// time counts as the 60 already there, so nothing is listed for it. Slot 799 is compared on a QOR2
// series 3, while slot 600 on a QOR1 series 3 is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigComparisonTest,
    ::testing::Values(
        TComparisonCase{"Equal", Qor2Series3, [](TDecoderConfiguration &) {}, {}},
        TComparisonCase{"OneCode",
                        Qor2Series3,
                        [](TDecoderConfiguration &c) { User(c, 12).Code = "5678"; },
                        {"User 012 code: 1234 -> 5678"}},
        TComparisonCase{"CodeRemoved",
                        Qor1Series2,
                        [](TDecoderConfiguration &c) { User(c, 12).Code.clear(); },
                        {"User 012 code: 1234 -> (blank)"}},
        TComparisonCase{"Door1Mode",
                        Qor2Series3,
                        [](TDecoderConfiguration &c) { User(c, 12).Output1Mode = omToggle; },
                        {"User 012 Door 1 mode: Momentary -> Toggle"}},
        TComparisonCase{"Door2Mode",
                        Qor2Series2,
                        [](TDecoderConfiguration &c) { User(c, 12).Output2Mode = omDisabled; },
                        {"User 012 Door 2 mode: Toggle -> Disabled"}},
        TComparisonCase{"ModeOfABlankSlot",
                        Qor2Series3,
                        [](TDecoderConfiguration &c) { User(c, 0).Output1Mode = omMomentary; },
                        {"User 000 Door 1 mode: Disabled -> Momentary"}},
        TComparisonCase{"Door2ModeOnAQor1Ignored",
                        Qor1Series3,
                        [](TDecoderConfiguration &c) { User(c, 12).Output2Mode = omDisabled; },
                        {}},
        TComparisonCase{"UserAtUserCountIgnored",
                        Qor1Series3,
                        [](TDecoderConfiguration &c) { User(c, 600).Code = "999"; },
                        {}},
        TComparisonCase{"LastUserInUse",
                        Qor2Series3,
                        [](TDecoderConfiguration &c) { User(c, 799).Code = "999"; },
                        {"User 799 code: (blank) -> 999"}},
        TComparisonCase{"Time",
                        Qor2Series3,
                        [](TDecoderConfiguration &c) { c.Settings.Output[0].DOTLTime = "300"; },
                        {"Door 1 DOTL time: 60 -> 300"}},
        TComparisonCase{"TimeTextThatSendsTheSameValue",
                        Qor2Series3,
                        [](TDecoderConfiguration &c) { c.Settings.Output[0].DOTLTime = ""; },
                        {}},
        TComparisonCase{"Choice",
                        Qor2Series3,
                        [](TDecoderConfiguration &c) { c.Settings.Output[1].Egress = 3; },
                        {"Door 2 EGRESS switch: NO Level -> NC Edge"}},
        TComparisonCase{"NothingChosen",
                        Qor1Series2,
                        [](TDecoderConfiguration &c) { c.Settings.Output[0].AutoRelock = -1; },
                        {"Door 1 Automatic Relock: Enabled -> (blank)"}},
        TComparisonCase{"Output2OnAQor1Ignored",
                        Qor1Series3,
                        [](TDecoderConfiguration &c) { c.Settings.Output[1].ELCTime = "200"; },
                        {}},
        TComparisonCase{"OutputsOnSeries1Ignored",
                        Qor2Series1,
                        [](TDecoderConfiguration &c) { c.Settings.Output[0].TwoCodesMode = 2; },
                        {}},
        TComparisonCase{"ManagementCode",
                        Qor1Series1,
                        [](TDecoderConfiguration &c) { c.Settings.SetManagementCode("98765"); },
                        {"Management code: 4321 -> 98765"}},
        TComparisonCase{"Series3Option",
                        Qor2Series3,
                        [](TDecoderConfiguration &c) { c.Settings.DefaultCodeMode = 2; },
                        {"Default Code Mode: OP1 Momentary, OP2 Momentary -> OP1 Momentary, OP2 Toggle"}},
        TComparisonCase{"Series3OptionsOnSeries2Ignored",
                        Qor2Series2,
                        [](TDecoderConfiguration &c) {
                          c.Settings.MomentaryCodesCancelToggle = 1;
                          c.Settings.DTAInputtoDoorControl = 2;
                        },
                        {}},
        TComparisonCase{"DtaOnAQor1Ignored",
                        Qor1Series3,
                        [](TDecoderConfiguration &c) { c.Settings.DTAInputtoDoorControl = 1; },
                        {}},
        TComparisonCase{"Identity",
                        Qor1Series2,
                        [](TDecoderConfiguration &c) { Qor2Series3.ApplyTo(c); },
                        {"Decoder type: QOR1 -> QOR2", "Decoder series: 2 -> 3"}},
        TComparisonCase{"SeveralInWindowOrder",
                        Qor2Series3,
                        [](TDecoderConfiguration &c) {
                          User(c, 3).Code = "333";
                          c.Settings.Output[1].ELCType = 1;
                          c.Settings.Output[0].TwoCodesTime = "5";
                          c.Settings.SetManagementCode("");
                        },
                        {"Management code: 4321 -> (blank)", "Door 1 High security time: 60 -> 5",
                         "Door 2 ELC relay: Normally Open -> Normally Closed",
                         "User 003 code: (blank) -> 333"}}),
    CaseName);

// With Series 2 compatibility on, the decoder takes the compatibility flag and 400 users alone.
TEST(ConfigComparison, Series2CompatibilityLimitsOptionsAndUsers) {
  // Series 2 compatibility on the left hides the series 3 options and users from 400 up; only user
  // 399 remains.
  TDecoderConfiguration left = Configuration(Qor2Series3);
  left.SetSeries2Compatibility(1);
  TDecoderConfiguration right = left;
  right.Settings.DefaultCodeMode = 3;
  right.Settings.MomentaryCodesCancelToggle = 1;
  User(right, 400).Code = "400";
  User(right, 399).Code = "399";
  EXPECT_EQ(Texts(CompareConfigurations(left, right)),
            (std::vector<std::string>{"User 399 code: (blank) -> 399"}));

  // Only the right side turns compatibility off. The left still has it on and still decides, so
  // only the flag itself joins the list.
  right.SetSeries2Compatibility(0);
  EXPECT_EQ(Texts(CompareConfigurations(left, right)),
            (std::vector<std::string>{"Series 2 Compatibility: Enabled -> Disabled",
                                      "User 399 code: (blank) -> 399"}));
}

// Another identity: the first configuration decides what is compared; each side's value is
// shown in its own decoder's list.
TEST(ConfigComparison, OtherIdentityIsComparedAsTheFirstDecoderTakesIt) {
  // The QOR1 series 2 left side ignores users from 400, door 2 and user door 2 modes, so only
  // identity and door 1 EGRESS appear.
  TDecoderConfiguration left = Configuration(Qor1Series2);  // QOR1 series 2, 400 users
  TDecoderConfiguration right = Configuration(Qor2Series3); // QOR2 series 3, 800 users
  User(right, 450).Code = "450";
  User(right, 1).Output2Mode = omToggle;
  right.Settings.Output[1].DOTLTime = "5";
  right.Settings.Output[0].Egress = 1;
  const std::vector<TConfigDifference> differences = CompareConfigurations(left, right);
  ASSERT_EQ(differences.size(), 3U);
  EXPECT_EQ(differences[0], (TConfigDifference{"Decoder type", "QOR1", "QOR2"}));
  EXPECT_EQ(differences[1], (TConfigDifference{"Decoder series", "2", "3"}));
  // Each side's choice is named from its own decoder's list: the left reads Normally Open, the
  // right's value 1 reads NC Level.
  EXPECT_EQ(differences[2], (TConfigDifference{"Door 1 EGRESS switch", "Normally Open", "NC Level"}));

  // The other way round the QOR2's users, door 2 and options are compared.
  EXPECT_EQ(Texts(CompareConfigurations(right, left)),
            (std::vector<std::string>{"Decoder type: QOR2 -> QOR1", "Decoder series: 3 -> 2",
                                      "Door 1 EGRESS switch: NC Level -> Normally Open",
                                      "Door 2 DOTL time: 5 -> 60", "User 001 Door 2 mode: Toggle -> Disabled",
                                      "User 450 code: 450 -> (blank)"}));
}

TEST(ConfigComparison, DifferenceKeepsValuesAsShownAndTextMarksBlanks) {
  // Left keeps the empty string; only Text writes "(blank)".
  const TConfigDifference difference{"User 012 code", "", "5678"};
  EXPECT_EQ(difference.Text(), "User 012 code: (blank) -> 5678");
  EXPECT_EQ(difference.Left, "");
}

// The journal's one line of what changed: a table from one decoder as it was.
struct TSummaryCase {
  const char *Name;
  std::function<void(TDecoderConfiguration &)> Change;
  std::string Expected;
};

class ChangeSummaryTest : public ::testing::TestWithParam<TSummaryCase> {};

TEST_P(ChangeSummaryTest, CountsUsersAndNamesSettings) {
  // Users 10 to 14 hold codes 1010 to 1014, so cases can add to blank slots, clear filled ones, or
  // edit them.
  TDecoderConfiguration before = Configuration(Qor2Series3);
  before.Settings.SetManagementCode("4321");
  for (int slot = 10; slot < 15; ++slot)
    User(before, slot) = {std::to_string(1000 + slot), omMomentary, omDisabled};
  TDecoderConfiguration after = before;
  // Name changes alone give "No changes", since names are not compared.
  GetParam().Change(after);
  EXPECT_EQ(ChangeSummary(before, after), GetParam().Expected);
}

// A code put into a blank slot counts as added and a cleared code as removed. A code or mode
// change on a filled user counts once per user, so user 12's two edits count as one. Counts take
// "user" or "users" by number. Settings follow with their values, except the management code,
// which is only named.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeSummaryTest,
    ::testing::Values(
        TSummaryCase{"Nothing", [](TDecoderConfiguration &c) { User(c, 10).Name = "Names never reach it"; },
                     "No changes"},
        TSummaryCase{"TheExample",
                     [](TDecoderConfiguration &c) {
                       User(c, 0).Code = "500";
                       User(c, 1).Code = "501";
                       User(c, 799).Code = "502";
                       User(c, 12).Code.clear();
                       c.Settings.Output[0].DOTLTime = "300";
                     },
                     "+3 users, -1 user, Door 1 DOTL time 60 -> 300"},
        TSummaryCase{"OneAddedTwoRemoved",
                     [](TDecoderConfiguration &c) {
                       User(c, 0).Code = "500";
                       User(c, 10).Code.clear();
                       User(c, 11).Code.clear();
                     },
                     "+1 user, -2 users"},
        TSummaryCase{"ChangedCodesAndModes",
                     [](TDecoderConfiguration &c) {
                       User(c, 10).Code = "777";
                       User(c, 11).Output2Mode = omToggle;
                       User(c, 12).Output1Mode = omToggle;
                       User(c, 12).Code = "778";
                     },
                     "3 users changed"},
        TSummaryCase{"OneChanged", [](TDecoderConfiguration &c) { User(c, 14).Output1Mode = omToggle; },
                     "1 user changed"},
        TSummaryCase{"ManagementCodeWithoutItsValue",
                     [](TDecoderConfiguration &c) { c.Settings.SetManagementCode("9999"); },
                     "Management code changed"},
        TSummaryCase{
            "ChoicesByTheirText",
            [](TDecoderConfiguration &c) {
              c.Settings.Output[1].AutoRelock = 0;
              c.Settings.MomentaryCodesCancelToggle = 1;
            },
            "Door 2 Automatic Relock Enabled -> Disabled, Momentary Codes Cancel Toggle Disabled -> Enabled"},
        TSummaryCase{"AtMostThreeSettings",
                     [](TDecoderConfiguration &c) {
                       User(c, 0).Code = "500";
                       c.Settings.Output[0].DOTLTime = "300";
                       c.Settings.Output[0].ELCTime = "20";
                       c.Settings.Output[1].DOTLTime = "30";
                       c.Settings.Output[1].TwoCodesTime = "5";
                     },
                     "+1 user, Door 1 ELC time 10 -> 20, Door 1 DOTL time 60 -> 300, Door 2 DOTL time 60 -> "
                     "30, …"}),
    CaseName);

} // namespace
