// Whether a Get, Load or Restore lost edits not yet saved, from the three configurations.
#include "ui/ConfigUndo.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using TEdit = std::function<void(TDecoderConfiguration &)>;

// One table row: the typed edit, the edit the command applied over it, and whether
// UnsavedEditsLost must report a loss.
struct TLostCase {
  const char *Name;
  TEdit Typed;    // what the user changed since the last save
  TEdit Replaced; // what the command then put in place
  bool Lost;
};

// Changes nothing, so with it the edited configuration equals the saved one.
const TEdit Nothing = [](TDecoderConfiguration &) {};
const TEdit ManagementCode = [](TDecoderConfiguration &c) { c.Settings.SetManagementCode("97531"); };
const TEdit CodeOfUser6 = [](TDecoderConfiguration &c) { c.UserCodes[6].Code = "6060"; };
const TEdit NameOfUser6 = [](TDecoderConfiguration &c) { c.UserCodes[6].Name = "Ann"; };
const TEdit DoorTime = [](TDecoderConfiguration &c) { c.Settings.Output[0].DOTLTime = "300"; };

// Each case types one edit over the saved state and then applies the command's result on top of
// it. A loss is expected only where that result changes or clears a field the typed edit set. An
// untouched field, or the same value written again, keeps the edit. For example, CodeOfUser6
// followed by "1234" on user 6 is lost, while CodeOfUser6 followed by itself is not.
const TLostCase LostCases[]{
    {"NoEdits", Nothing, CodeOfUser6, false},
    // The Get connects with the code typed and keeps it.
    {"ManagementCodeKept", ManagementCode,
     [](TDecoderConfiguration &c) {
       // Re-applies the typed management code, so this result differs from the edited state only
       // in user 9.
       ManagementCode(c);
       c.UserCodes[9].Code = "9999";
     },
     false},
    {"CodeReplaced", CodeOfUser6, [](TDecoderConfiguration &c) { c.UserCodes[6].Code = "1234"; }, true},
    {"CodeCleared", CodeOfUser6, [](TDecoderConfiguration &c) { c.UserCodes[6].Code.clear(); }, true},
    {"CodeReadAlike", CodeOfUser6, CodeOfUser6, false},
    {"SettingReplaced", DoorTime, [](TDecoderConfiguration &c) { c.Settings.Output[0].DOTLTime = "60"; },
     true},
    {"OtherPartReplaced", DoorTime, CodeOfUser6, false},
    {"NameKept", NameOfUser6, CodeOfUser6, false},
    {"NameReplaced", NameOfUser6, [](TDecoderConfiguration &c) { c.UserCodes[6].Name = "Bob"; }, true},
    {"DecoderNameReplaced", [](TDecoderConfiguration &c) { c.Names.Decoder = "Front door"; },
     [](TDecoderConfiguration &c) { c.Names.Decoder = "Back door"; }, true},
};

class UnsavedEditsLostTest : public ::testing::TestWithParam<TLostCase> {};

TEST_P(UnsavedEditsLostTest, OnlyWhenAnEditIsGoneAfterwards) {
  const TLostCase &c = GetParam();
  TDecoderConfiguration saved;
  saved.SetIdentity(TDecoderType::QOR2, TDecoderSeries::Series3);
  // Each configuration is copied from the one before it, so edited differs from saved only by
  // Typed, and after differs from edited only by Replaced.
  TDecoderConfiguration edited = saved;
  c.Typed(edited);
  TDecoderConfiguration after = edited;
  c.Replaced(after);
  EXPECT_EQ(UnsavedEditsLost(saved, edited, after), c.Lost);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnsavedEditsLostTest, ::testing::ValuesIn(LostCases), CaseName);

} // namespace
