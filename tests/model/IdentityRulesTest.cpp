/*
 * Tests how a TDecoderConfiguration follows its identity, meaning the decoder type, series and
 * Series 2 compatibility. The user count, the length of each choice list and the stored choice
 * indexes all derive from that identity, while slot contents and the revision are left alone. It
 * also covers the type and series index lookups, ChoiceOrNone, the commands that act on every
 * slot, the packing of the management code into bytes, and the table of per-output fields with its
 * time parsing.
 */
#include "model/DecoderConfiguration.h"
#include "model/SettingsTable.h"
#include "support/SampleDecoders.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

TEST(DecoderConfigurationStart, HasTheInitialValues) {
  const TDecoderConfiguration config;
  EXPECT_EQ(config.DecoderType(), TDecoderType::QOR1);
  EXPECT_EQ(config.DecoderSeries(), TDecoderSeries::Series3);
  EXPECT_EQ(config.UserCount(), 600);
  EXPECT_TRUE(config.DecoderRevision.empty());
  EXPECT_EQ(config.Settings.ManagementCode(), "");
  // An empty management code packs to five 0xFF bytes.
  EXPECT_EQ(config.Settings.ManagementCodeBytes(), (TManagementCodeBytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(config.ChoiceCount(TChoice::Egress), 4);
  EXPECT_EQ(config.ChoiceCount(TChoice::DefaultCodeMode), 2);
  for (const TOutputSettings &output : config.Settings.Output) {
    EXPECT_EQ(output.AutoRelock, 1);
    EXPECT_EQ(output.Egress, 0);
    EXPECT_EQ(output.ELCTime, "10");
    EXPECT_EQ(output.DOTLTime, "60");
    EXPECT_EQ(output.DoorForced, 1);
    EXPECT_EQ(output.TwoCodesTime, "60");
  }
  for (const TUserCode &user : config.UserCodes)
    EXPECT_EQ(user, TUserCode{});
}

struct UserCountCase {
  TSampleDecoder Decoder;
  int Compatibility, Count;
};

class UserCountTest : public ::testing::TestWithParam<UserCountCase> {};

TEST_P(UserCountTest, FollowsTypeSeriesAndCompatibility) {
  const UserCountCase c = GetParam();
  TDecoderConfiguration config;
  // Compatibility is set before the sample's type and series are applied, and the expected counts
  // show that it survives ApplyTo.
  config.SetSeries2Compatibility(c.Compatibility);
  c.Decoder.ApplyTo(config);
  EXPECT_EQ(config.UserCount(), c.Count);
}

// Series 1 and 2 give 400 in every case listed. Series 3 gives 600 for a QOR1 and 800 for a QOR2,
// but with Series 2 compatibility it gives 400.
INSTANTIATE_TEST_SUITE_P(
    AllIdentities, UserCountTest,
    ::testing::Values(UserCountCase{Qor1Series1, 0, 400}, UserCountCase{Qor2Series1, 0, 400},
                      UserCountCase{Qor1Series2, 0, 400}, UserCountCase{Qor2Series2, 0, 400},
                      UserCountCase{Qor1Series3, 0, 600}, UserCountCase{Qor2Series3, 0, 800},
                      UserCountCase{Qor1Series1, 1, 400}, UserCountCase{Qor2Series1, 1, 400},
                      UserCountCase{Qor1Series2, 1, 400}, UserCountCase{Qor2Series2, 1, 400},
                      UserCountCase{Qor1Series3, 1, 400}, UserCountCase{Qor2Series3, 1, 400}));

// The lists' entries are the only numbers a type or series has; any other names none.
TEST(IdentityRules, OutOfRangeTypeOrSeriesIsNoDecoder) {
  // The type list has two entries and the series list three. Any index outside them, including -1,
  // yields an empty result, and ListIndex maps each value back to its own index.
  EXPECT_EQ(DecoderTypeAt(0), TDecoderType::QOR1);
  EXPECT_EQ(DecoderTypeAt(1), TDecoderType::QOR2);
  EXPECT_EQ(DecoderSeriesAt(2), TDecoderSeries::Series3);
  for (const int index : {2, -1})
    EXPECT_FALSE(DecoderTypeAt(index)) << index;
  for (const int index : {3, -1})
    EXPECT_FALSE(DecoderSeriesAt(index)) << index;
  for (const TDecoderType type : {TDecoderType::QOR1, TDecoderType::QOR2})
    EXPECT_EQ(DecoderTypeAt(ListIndex(type)), type);
  for (const TDecoderSeries series :
       {TDecoderSeries::Series1, TDecoderSeries::Series2, TDecoderSeries::Series3})
    EXPECT_EQ(DecoderSeriesAt(ListIndex(series)), series);
}

TEST(IdentityRules, RevisionIsNeverClearedByTheRules) {
  TDecoderConfiguration config;
  // A revision set by hand must survive two ApplyTo calls and a compatibility change.
  config.DecoderRevision = "'a'";
  Qor2Series1.ApplyTo(config);
  Qor1Series3.ApplyTo(config);
  config.SetSeries2Compatibility(1);
  EXPECT_EQ(config.DecoderRevision, "'a'");
}

struct DefaultCodeModeCase {
  // An index into the eight-entry QOR2 list, and the two-entry QOR1 index it must become.
  int EightEntryIndex, TwoEntryIndex;
};

class DefaultCodeModeToQOR1Test : public ::testing::TestWithParam<DefaultCodeModeCase> {};

TEST_P(DefaultCodeModeToQOR1Test, TakesTheOutput1Part) {
  TDecoderConfiguration config;
  Qor2Series3.ApplyTo(config);
  config.Settings.DefaultCodeMode = GetParam().EightEntryIndex;
  config.SetDecoderType(TDecoderType::QOR1);
  EXPECT_EQ(config.Settings.DefaultCodeMode, GetParam().TwoEntryIndex);
  EXPECT_EQ(config.ChoiceCount(TChoice::DefaultCodeMode), 2);
  // The free function must give the same index that SetDecoderType stored.
  EXPECT_EQ(DefaultCodeModeFor(GetParam().EightEntryIndex), GetParam().TwoEntryIndex);
}

// Each QOR2 entry keeps its door 1 part. Entries with door 1 momentary (0, 2, 3) go to 0, and
// those with door 1 toggle (1, 4, 5) go to 1. Entries that leave door 1 disabled (6, 7) fall to 0,
// and -1 (nothing chosen) stays -1. For example, 4 (toggle then momentary) becomes 1.
INSTANTIATE_TEST_SUITE_P(AllEntries, DefaultCodeModeToQOR1Test,
                         ::testing::Values(DefaultCodeModeCase{0, 0}, DefaultCodeModeCase{1, 1},
                                           DefaultCodeModeCase{2, 0}, DefaultCodeModeCase{3, 0},
                                           DefaultCodeModeCase{4, 1}, DefaultCodeModeCase{5, 1},
                                           DefaultCodeModeCase{6, 0}, DefaultCodeModeCase{7, 0},
                                           DefaultCodeModeCase{-1, -1}));

TEST(IdentityRules, DefaultCodeModeKeepsItsIndexGoingToQOR2) {
  TDecoderConfiguration config;        // QOR1 series 3
  config.Settings.DefaultCodeMode = 1; // "Toggle"
  // No conversion is made this way: index 1 of the two-entry list is also an entry of the
  // eight-entry list, so it is kept.
  config.SetDecoderType(TDecoderType::QOR2);
  EXPECT_EQ(config.Settings.DefaultCodeMode, 1); // "OP1 Toggle, OP2 Toggle"
  EXPECT_EQ(config.ChoiceCount(TChoice::DefaultCodeMode), 8);
}

TEST(IdentityRules, DefaultCodeModeListStaysAsItWasOutsideNativeSeries3) {
  TDecoderConfiguration config;
  Qor2Series3.ApplyTo(config);
  config.Settings.DefaultCodeMode = 6;
  config.SetSeries2Compatibility(1);
  EXPECT_EQ(config.Settings.DefaultCodeMode, 6);
  EXPECT_EQ(config.ChoiceCount(TChoice::DefaultCodeMode), 8);
  config.SetDecoderType(TDecoderType::QOR1); // QOR1 in compatibility: still not converted
  EXPECT_EQ(config.Settings.DefaultCodeMode, 6);
  EXPECT_EQ(config.ChoiceCount(TChoice::DefaultCodeMode), 8);
  config.SetSeries2Compatibility(0); // now a native QOR1 series 3
  // Conversion happens only on reaching a native QOR1 series 3. Index 6 leaves door 1 disabled, so
  // it becomes 0.
  EXPECT_EQ(config.Settings.DefaultCodeMode, 0);
  EXPECT_EQ(config.ChoiceCount(TChoice::DefaultCodeMode), 2);
}

// (series, compatibility) of the state to switch to from a native series 3, and whether
// the four-entry egress list stays.
class EgressTest : public ::testing::TestWithParam<std::tuple<TDecoderSeries, int>> {};

// Leaving native series 3, whether through series 1, series 2 or compatibility, shrinks the egress
// list to two entries and folds each edge choice to its level: 3 goes to 1 and 2 goes to 0. Coming
// back restores four entries, but the folded indexes are not turned back into edge choices.
TEST_P(EgressTest, EdgeChoicesFoldToTheirLevelAndStayFolded) {
  const auto [series, compatibility] = GetParam();
  TDecoderConfiguration config;
  Qor2Series3.ApplyTo(config);
  config.Settings.Output[0].Egress = 3; // "NC Edge"
  config.Settings.Output[1].Egress = 2; // "NO Edge"
  // Compatibility is set before the series, so the (Series3, 1) case leaves native series 3
  // through compatibility alone.
  config.SetSeries2Compatibility(compatibility);
  config.SetDecoderSeries(series);
  EXPECT_EQ(config.ChoiceCount(TChoice::Egress), 2);
  EXPECT_EQ(config.Settings.Output[0].Egress, 1); // "Normally Closed"
  EXPECT_EQ(config.Settings.Output[1].Egress, 0); // "Normally Open"
  // Compatibility is cleared first, so the series change that follows lands on a native series 3.
  config.SetSeries2Compatibility(0);
  config.SetDecoderSeries(TDecoderSeries::Series3);
  EXPECT_EQ(config.ChoiceCount(TChoice::Egress), 4);
  EXPECT_EQ(config.Settings.Output[0].Egress, 1); // now "NC Level"
  EXPECT_EQ(config.Settings.Output[1].Egress, 0);
}

INSTANTIATE_TEST_SUITE_P(NonNativeStates, EgressTest,
                         ::testing::Values(std::tuple{TDecoderSeries::Series1, 0},
                                           std::tuple{TDecoderSeries::Series2, 0},
                                           std::tuple{TDecoderSeries::Series3, 1}));

TEST(IdentityRules, NothingChosenEgressStaysNothingChosen) {
  TDecoderConfiguration config;
  config.Settings.Output[0].Egress = -1;
  config.SetDecoderSeries(TDecoderSeries::Series2);
  // -1 marks no choice made, and the series change does not fold it.
  EXPECT_EQ(config.Settings.Output[0].Egress, -1);
}

TEST(IdentityRules, UserCountChangesKeepSlotContents) {
  TDecoderConfiguration config;
  Qor2Series3.ApplyTo(config);
  // Slot 700 lies above the QOR1 series 3 count of 600, and slot 599 lies above the series 1 count
  // of 400.
  config.UserCodes[700] = {"7000", omToggle, omMomentary};
  config.UserCodes[599] = {"5990", omMomentary, omToggle};
  config.SetDecoderType(TDecoderType::QOR1);
  EXPECT_EQ(config.UserCount(), 600);
  // Slots past the count keep their contents but are not found by FindUserWithCode; raising the
  // count brings them back into the search.
  EXPECT_EQ(config.FindUserWithCode("7000", -1), -1);
  EXPECT_EQ(config.UserCodes[700], (TUserCode{"7000", omToggle, omMomentary}));
  config.SetDecoderSeries(TDecoderSeries::Series1);
  EXPECT_EQ(config.UserCount(), 400);
  EXPECT_EQ(config.UserCodes[599], (TUserCode{"5990", omMomentary, omToggle}));
  Qor2Series3.ApplyTo(config);
  EXPECT_EQ(config.UserCount(), 800);
  EXPECT_EQ(config.FindUserWithCode("7000", -1), 700);
  EXPECT_EQ(config.FindUserWithCode("5990", -1), 599);
}

TEST(ChoiceOrNone, KeepsOnlyIndexesWithAnEntry) {
  TDecoderConfiguration config; // QOR1 series 3
  // ChoiceOrNone keeps an index below the list's current ChoiceCount and gives -1 otherwise,
  // including for -1 itself. Egress has four entries here, so 3 is kept and 4 is not.
  EXPECT_EQ(config.ChoiceOrNone(TChoice::Egress, 3), 3);
  EXPECT_EQ(config.ChoiceOrNone(TChoice::Egress, 4), -1);
  EXPECT_EQ(config.ChoiceOrNone(TChoice::DefaultCodeMode, 2), -1);
  EXPECT_EQ(config.ChoiceOrNone(TChoice::TwoCodesMode, 3), 3);
  // Index 3 is kept for TwoCodesMode but not for DTAInputtoDoorControl, so on this decoder those
  // two lists differ in length.
  EXPECT_EQ(config.ChoiceOrNone(TChoice::DTAInputtoDoorControl, 3), -1);
  EXPECT_EQ(config.ChoiceOrNone(TChoice::AutoRelock, -1), -1);
  config.SetDecoderSeries(TDecoderSeries::Series2);
  EXPECT_EQ(config.ChoiceOrNone(TChoice::Egress, 2), -1);
  Qor2Series3.ApplyTo(config);
  EXPECT_EQ(config.ChoiceOrNone(TChoice::DefaultCodeMode, 7), 7);
  EXPECT_EQ(config.ChoiceOrNone(TChoice::DefaultCodeMode, 8), -1);
}

TEST(AllSlotCommands, SetAllOutputModesTouchesOneOutputOfEverySlot) {
  TDecoderConfiguration config;
  config.UserCodes[3] = {"333", omMomentary, omMomentary};
  // Slot 799 lies above the default count of 600, yet SetAllOutputModes still changes it.
  config.UserCodes[799] = {"799", omDisabled, omToggle};
  config.SetAllOutputModes(1, omToggle);
  for (const TUserCode &user : config.UserCodes)
    EXPECT_EQ(user.Output1Mode, omToggle);
  // Only output 1 changes; slot 0's output 2 keeps its default of omDisabled.
  EXPECT_EQ(config.UserCodes[0].Output2Mode, omDisabled);
  EXPECT_EQ(config.UserCodes[3], (TUserCode{"333", omToggle, omMomentary}));
  EXPECT_EQ(config.UserCodes[799], (TUserCode{"799", omToggle, omToggle}));
  config.SetAllOutputModes(2, omMomentary);
  for (const TUserCode &user : config.UserCodes)
    EXPECT_EQ(user.Output2Mode, omMomentary);
  EXPECT_EQ(config.UserCodes[3].Output1Mode, omToggle);
}

TEST(AllSlotCommands, SetAllOutputModesIgnoresAnOutputThatDoesNotExist) {
  TDecoderConfiguration config;
  const TDecoderConfiguration before = config;
  // Outputs are numbered 1 and 2; 0 and 3 leave the whole configuration equal to its copy.
  config.SetAllOutputModes(0, omToggle);
  config.SetAllOutputModes(3, omToggle);
  EXPECT_EQ(config, before);
}

TEST(AllSlotCommands, ClearAllCodesClearsSlotsOutOfUseToo) {
  TDecoderConfiguration config;
  Qor2Series1.ApplyTo(config); // 400 in use
  config.UserCodes[0] = {"100", omMomentary, omToggle};
  // Slot 799 is beyond the 400 in use, and ClearAllCodes still resets it.
  config.UserCodes[799] = {"799", omToggle, omToggle};
  config.Settings.SetManagementCode("4444");
  config.ClearAllCodes();
  for (const TUserCode &user : config.UserCodes)
    EXPECT_EQ(user, TUserCode{});
  EXPECT_EQ(config.Settings.ManagementCode(), "4444");
}

struct ManagementCodeCase {
  const char *Code;
  TManagementCodeBytes Bytes;
};

class ManagementCodeBytesTest : public ::testing::TestWithParam<ManagementCodeCase> {};

TEST_P(ManagementCodeBytesTest, FollowTheCode) {
  TDecoderSettings settings;
  // A longer code is set first, so each case shows the bytes are rewritten in full rather than
  // keeping leftovers of the old code.
  settings.SetManagementCode("12345678");
  settings.SetManagementCode(GetParam().Code);
  EXPECT_EQ(settings.ManagementCode(), GetParam().Code);
  EXPECT_EQ(settings.ManagementCodeBytes(), GetParam().Bytes);
}

// Each key takes one nibble, two per byte, and unused nibbles are F. "123" gives 0x12 0x3F, and
// nine digits fill nine nibbles, leaving the tenth F. The * and # keys also take one nibble each.
INSTANTIATE_TEST_SUITE_P(Codes, ManagementCodeBytesTest,
                         ::testing::Values(ManagementCodeCase{"", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
                                           ManagementCodeCase{"123", {0x12, 0x3F, 0xFF, 0xFF, 0xFF}},
                                           ManagementCodeCase{"1234", {0x12, 0x34, 0xFF, 0xFF, 0xFF}},
                                           ManagementCodeCase{"1*#0", {0x1A, 0xB0, 0xFF, 0xFF, 0xFF}},
                                           ManagementCodeCase{"123456789", {0x12, 0x34, 0x56, 0x78, 0x9F}}));

struct TimeCase {
  int Field;
  const char *Text;
  int Value;
};

class TimeValueTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeValueTest, NonNumbersCountAsTheStartValue) {
  // Field is a position in OutputFields; Time points to the TOutputSettings string member that
  // holds that field's text.
  const TOutputField &field = OutputFields[static_cast<std::size_t>(GetParam().Field)];
  TOutputSettings output;
  output.*field.Time = GetParam().Text;
  EXPECT_EQ(TimeValue(field, output), GetParam().Value);
  EXPECT_EQ(OutputValue(field, output), GetParam().Value);
}

// Fields 3, 5 and 9 are ELCTime, DOTLTime and TwoCodesTime, with start values 10, 60 and 60. Text
// that is empty, has letters or a leading space, or is too large reads as the start value, while
// "0" is a real 0.
INSTANTIATE_TEST_SUITE_P(Times, TimeValueTest,
                         ::testing::Values(TimeCase{3, "25", 25}, TimeCase{3, "", 10}, TimeCase{3, "x", 10},
                                           TimeCase{5, "9999", 9999}, TimeCase{5, "", 60},
                                           TimeCase{5, "12a", 60}, TimeCase{9, " 5", 60},
                                           TimeCase{9, "99999999999999", 60}, TimeCase{9, "0", 0}));

TEST(OutputFieldTable, ListsTheFieldsInLocationOrder) {
  const char *names[] = {"AutoRelock", "Egress",     "ELCType",    "ELCTime",      "DoorInput",
                         "DOTLTime",   "DoorForced", "MinLockout", "TwoCodesMode", "TwoCodesTime"};
  for (std::size_t k = 0; k < OutputFields.size(); ++k) {
    // Each entry's Index equals its position, and time fields sit only at 3, 5 and 9.
    EXPECT_EQ(OutputFields[k].Index, static_cast<int>(k));
    EXPECT_STREQ(OutputFields[k].Name, names[k]);
    EXPECT_EQ(OutputFields[k].IsTime(), k == 3 || k == 5 || k == 9);
  }
}

} // namespace
