/*
 * Tests OpenDoorsOfNewCode. It gives a slot that has just received a code the door modes a keypad
 * entry would give, taken from the decoder's default code mode, and returns whether it changed the
 * slot. The table covers every sample decoder and every default code mode entry, plus the slots
 * that must be left alone.
 */
#include "model/KeypadCodeDoors.h"

#include "support/SampleDecoders.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TDoorsCase {
  const char *Name;
  TSampleDecoder Decoder;
  int Series2Compatibility;
  int DefaultCodeMode; // as the list shows it
  TUserCode Before;
  TOutputMode Door1;
  TOutputMode Door2;
  bool Changed;
};

const TUserCode NewCode{"4567", omDisabled, omDisabled};

class KeypadCodeDoorsTest : public ::testing::TestWithParam<TDoorsCase> {};

TEST_P(KeypadCodeDoorsTest, NewCodeTakesTheDoorsOfAKeypadEntry) {
  const TDoorsCase &c = GetParam();
  // The default code mode is set after the identity is fixed, so no identity change converts it.
  TDecoderConfiguration config = c.Decoder.Configuration();
  config.SetSeries2Compatibility(c.Series2Compatibility);
  config.Settings.DefaultCodeMode = c.DefaultCodeMode;
  config.UserCodes[42] = c.Before;
  // Only slot 42 may change: its code text must stay, and its blank neighbour 41 must stay blank.
  EXPECT_EQ(OpenDoorsOfNewCode(config, 42), c.Changed);
  EXPECT_EQ(config.UserCodes[42].Code, c.Before.Code);
  EXPECT_EQ(config.UserCodes[42].Output1Mode, c.Door1);
  EXPECT_EQ(config.UserCodes[42].Output2Mode, c.Door2);
  EXPECT_TRUE(config.UserCodes[41] == TUserCode{});
}

// Series 1 and 2, and Series 2 compatibility, ignore the mode and give door 1 momentary. A QOR1
// series 3 reads 0 as momentary and 1 as toggle. A QOR2 series 3 reads eight entries, and -1 falls
// back to door 1 momentary. A slot with no code, or with a mode already set on a door the decoder
// has, is left alone and false is returned. On a QOR1 only door 1 counts, so a door 2 set to
// toggle does not stop door 1 from taking the mode.
INSTANTIATE_TEST_SUITE_P(
    Decoders, KeypadCodeDoorsTest,
    ::testing::Values(
        TDoorsCase{"Qor1Series1", Qor1Series1, 0, 1, NewCode, omMomentary, omDisabled, true},
        TDoorsCase{"Qor2Series1", Qor2Series1, 0, 1, NewCode, omMomentary, omDisabled, true},
        TDoorsCase{"Qor1Series2", Qor1Series2, 0, 1, NewCode, omMomentary, omDisabled, true},
        TDoorsCase{"Qor2Series2", Qor2Series2, 0, 4, NewCode, omMomentary, omDisabled, true},
        TDoorsCase{"Qor1Series3Momentary", Qor1Series3, 0, 0, NewCode, omMomentary, omDisabled, true},
        TDoorsCase{"Qor1Series3Toggle", Qor1Series3, 0, 1, NewCode, omToggle, omDisabled, true},
        TDoorsCase{"Qor2Series3BothMomentary", Qor2Series3, 0, 0, NewCode, omMomentary, omMomentary, true},
        TDoorsCase{"Qor2Series3BothToggle", Qor2Series3, 0, 1, NewCode, omToggle, omToggle, true},
        TDoorsCase{"Qor2Series3MomentaryToggle", Qor2Series3, 0, 2, NewCode, omMomentary, omToggle, true},
        TDoorsCase{"Qor2Series3Door1Momentary", Qor2Series3, 0, 3, NewCode, omMomentary, omDisabled, true},
        TDoorsCase{"Qor2Series3ToggleMomentary", Qor2Series3, 0, 4, NewCode, omToggle, omMomentary, true},
        TDoorsCase{"Qor2Series3Door1Toggle", Qor2Series3, 0, 5, NewCode, omToggle, omDisabled, true},
        TDoorsCase{"Qor2Series3Door2Momentary", Qor2Series3, 0, 6, NewCode, omDisabled, omMomentary, true},
        TDoorsCase{"Qor2Series3Door2Toggle", Qor2Series3, 0, 7, NewCode, omDisabled, omToggle, true},
        TDoorsCase{"Qor2Series3NothingChosen", Qor2Series3, 0, -1, NewCode, omMomentary, omDisabled, true},
        // In Series 2 compatibility the decoder has no default code mode.
        TDoorsCase{"Qor2Series3Compatible", Qor2Series3, 1, 7, NewCode, omMomentary, omDisabled, true},
        // Modes set before are kept.
        TDoorsCase{"Door1SetBefore",
                   Qor2Series3,
                   0,
                   1,
                   {"4567", omMomentary, omDisabled},
                   omMomentary,
                   omDisabled,
                   false},
        TDoorsCase{
            "Door2SetBefore", Qor2Series3, 0, 1, {"4567", omDisabled, omToggle}, omDisabled, omToggle, false},
        // A QOR1 has one door; its hidden door 2 mode is left as it is.
        TDoorsCase{"Qor1HiddenDoor2Kept",
                   Qor1Series3,
                   0,
                   1,
                   {"4567", omDisabled, omToggle},
                   omToggle,
                   omToggle,
                   true},
        TDoorsCase{"BlankUserKeepsNothing", Qor2Series3, 0, 1, {}, omDisabled, omDisabled, false}),
    [](const auto &testInfo) { return std::string(testInfo.param.Name); });

TEST(KeypadCodeDoors, SlotOutsideTheTableChangesNothing) {
  TDecoderConfiguration config;
  // -1 and MaxUsers lie just outside the slot table on either side; both return false and change
  // nothing.
  EXPECT_FALSE(OpenDoorsOfNewCode(config, -1));
  EXPECT_FALSE(OpenDoorsOfNewCode(config, MaxUsers));
}

} // namespace
