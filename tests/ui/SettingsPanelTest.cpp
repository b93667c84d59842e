/*
 * Drives the settings panel through keyboard, mouse and list choices, then checks both the widgets
 * and the configuration model behind them (Host.Config). Choosing the decoder type, series or
 * Series 2 compatibility reshapes the panel: it greys or enables output 2 and the series 3
 * options, swaps the egress and default code mode lists, moves controls and changes the model's
 * user count. ShowModel redraws the panel from a model changed elsewhere. The management code and
 * time fields are tested with the rules each field enforces while typing and on leaving.
 */
#include "PanelGridHost.h"

#include "support/SampleDecoders.h"
#include "ui/TimeField.h"
#include "model/SettingsTable.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QToolButton>

namespace {

class SettingsPanelTest : public PanelGridTest {
protected:
  // Reads every item of the combo box in order, so that whole lists can be compared with
  // FourEgress or TwoEgress.
  QStringList Entries(const QString &listName) const {
    QStringList entries;
    QComboBox *list = List(listName);
    for (int i = 0; i < list->count(); ++i)
      entries << list->itemText(i);
    return entries;
  }
  // isEnabled is also false when a parent widget is disabled, so this checks the effective state,
  // including greying that comes from a disabled group.
  bool Enabled(const QString &name) const { return Host.Control(name)->isEnabled(); }
  // Returns a reference into the model, so tests can read and write it; index 0 is output 1.
  TOutputSettings &Output(int output) { return Host.Config.Settings.Output[output]; }
};

// Index order matters: the model stores the index, so Egress 2 is "NO Edge" and 3 is "NC Edge".
const QStringList FourEgress{"NO Level", "NC Level", "NO Edge", "NC Edge"};
const QStringList TwoEgress{"Normally Open", "Normally Closed"};

TEST_F(SettingsPanelTest, StartIsQOR1Series3) {
  EXPECT_EQ(List("DecoderType")->currentText(), "QOR1");
  EXPECT_EQ(List("DecoderSeries")->currentText(), "3");
  EXPECT_EQ(List("OP1AutoRelock")->currentText(), "Enabled");
  EXPECT_EQ(List("OP1DoorForced")->currentText(), "Enabled");
  EXPECT_EQ(List("OP2MinLockout")->currentText(), "Disabled");
  EXPECT_EQ(Edit("OP1ELCTime")->text(), "10");
  EXPECT_EQ(Edit("OP2DOTLTime")->text(), "60");
  EXPECT_EQ(Edit("OP1TwoCodesTime")->text(), "60");
  EXPECT_EQ(Entries("OP1Egress"), FourEgress);
  EXPECT_EQ(Entries("DefaultCodeMode"), (QStringList{"Momentary", "Toggle"}));
  // Under QOR1 the output 2 column, its user mode lists and the door control option are greyed,
  // while output 1 stays enabled.
  EXPECT_FALSE(Enabled("OP2AutoRelock"));
  EXPECT_FALSE(Enabled("OP2ELCTimePanel"));
  EXPECT_FALSE(Enabled("OP2User00"));
  EXPECT_FALSE(Enabled("CodesDoor2Label"));
  EXPECT_FALSE(Enabled("DTAInputtoDoorControl"));
  EXPECT_TRUE(Enabled("OP1AutoRelock"));
  // The model's user count follows type and series: 600 here, 800 for QOR2, and 400 for series 1
  // or with Series 2 compatibility on.
  EXPECT_EQ(Host.Config.UserCount(), 600);
}

TEST_F(SettingsPanelTest, PlacesNamesAndHints) {
  EXPECT_EQ(Host.Control("DecoderType")->geometry(), QRect(510, 6, 67, 21));
  EXPECT_EQ(Host.Control("DecoderSeries")->geometry(), QRect(616, 6, 40, 21));
  EXPECT_EQ(Host.Control("ManagementCode")->geometry(), QRect(616, 38, 72, 21));
  EXPECT_EQ(Host.Control<QLabel>("Memory9Label")->text(), "(Mem 9)");
  EXPECT_EQ(Host.Control<QLabel>("ManagementCodeLabel")->buddy(), Host.Control("ManagementCode"));
  EXPECT_EQ(Host.Control("ManagementCode")->statusTip(), "Management code for connected QOR");
  EXPECT_TRUE(Host.Control("ManagementCode")->toolTip().isEmpty());
  // Rows are 24 pixels apart: Mem80Label sits at (102, 30) and Mem89Label at (102, 246).
  for (int row = 0; row < 10; ++row)
    EXPECT_EQ(Host.Control<QLabel>(QString("Mem%1Label").arg(80 + row))->pos(), QPoint(102, 30 + 24 * row));
  EXPECT_EQ(Host.Control("OP2TwoCodesMode")->geometry(), QRect(253, 220, 97, 21));
  EXPECT_EQ(Host.Control("OP1DOTLPanel")->geometry(), QRect(149, 148, 97, 21));
  // Child geometry is relative to its panel: a 76-wide edit with the 16-wide up-down right after
  // it at x 77.
  EXPECT_EQ(Host.Control("OP1DOTLTime")->geometry(), QRect(1, 1, 76, 15));
  EXPECT_EQ(Host.Control("OP1DOTLTimeUpDown")->geometry(), QRect(77, 0, 16, 16));
  // The panel and its up-down carry the same status tip, so the hint shows wherever the pointer
  // rests.
  EXPECT_EQ(Host.Control("OP2TwoCodesPanel")->statusTip(), "Two codes time for Output 2, 1 to 255 seconds");
  EXPECT_EQ(Host.Control("OP2TwoCodesTimeUpDown")->statusTip(),
            "Two codes time for Output 2, 1 to 255 seconds");
  EXPECT_EQ(Host.Control("OP2MinLockout")->statusTip(),
            "Enable/Disable 1 Minute lockout after 5 incorrect attempts for Output 2");
  EXPECT_EQ(Host.Control<QLabel>("Door2SettingsLabel")->pos(), QPoint(277, 9));
  EXPECT_EQ(Host.Control<QLabel>("TwoCodesModeLabel")->text(), "High security mode");
}

TEST_F(SettingsPanelTest, ChoosingQOR2EnablesOutput2AndTheWideDefaultCodeMode) {
  Choose("OP2DoorInput", 0);
  Choose("DecoderType", 1);
  EXPECT_TRUE(Enabled("OP2AutoRelock"));
  EXPECT_TRUE(Enabled("OP2DOTLTime"));
  EXPECT_TRUE(Enabled("OP2User07"));
  EXPECT_TRUE(Enabled("CodesDoor2Label"));
  EXPECT_TRUE(Enabled("Door2SettingsLabel"));
  EXPECT_TRUE(Enabled("DTAInputtoDoorControl"));
  EXPECT_EQ(Entries("DefaultCodeMode").size(), 8);
  // The wide list grows leftwards with its right edge kept at 350: 253 + 97 under QOR1 and 166 +
  // 184 under QOR2.
  EXPECT_EQ(Host.Control("DefaultCodeMode")->geometry(), QRect(166, 20, 184, 21));
  // Memory90Label moves by the same 87 pixels as the list: 206 under QOR1, 119 under QOR2.
  EXPECT_EQ(Host.Control("Memory90Label")->x(), 119);
  EXPECT_EQ(Host.Config.UserCount(), 800);
  // In both cases checked here the bar's maximum is 15 below the user count: 800 gives 785 and 400
  // gives 385.
  EXPECT_EQ(Bar()->maximum(), 785);

  Choose("OP2DoorInput", 1);
  EXPECT_EQ(Output(1).DoorInput, 1);
  Choose("DecoderType", 0);
  EXPECT_FALSE(Enabled("OP2DoorInput"));
  EXPECT_FALSE(Enabled("Door2SettingsLabel"));
  EXPECT_EQ(Host.Control("DefaultCodeMode")->geometry(), QRect(253, 20, 97, 21));
  EXPECT_EQ(Host.Control("Memory90Label")->x(), 206);
  Choose("DecoderType", 1);
  EXPECT_EQ(List("OP2DoorInput")->currentText(), "Enabled"); // its value kept while greyed
}

TEST_F(SettingsPanelTest, ChoosingSeries1GreysTheSettingsAndHidesTheRevision) {
  // The revision is set directly in the model, and the panel is then asked to refresh its type and
  // series display.
  Host.Config.DecoderRevision = "'c'";
  Host.Panel->DecoderTypeSeriesChange(false);
  EXPECT_TRUE(Host.Control("DecoderRevisionLabel")->isVisible());
  EXPECT_EQ(Host.Control<QLabel>("DecoderRevisionLabel")->text(), "'c'");

  // Series list indexes 0, 1 and 2 stand for series 1, 2 and 3.
  Choose("DecoderSeries", 0);
  EXPECT_FALSE(Host.OutputGroup->isEnabled());
  EXPECT_FALSE(Host.Control("DecoderRevisionLabel")->isVisible());
  EXPECT_FALSE(Host.Series3Group->isEnabled());
  EXPECT_EQ(Host.Config.UserCount(), 400);
  // Hiding the label leaves the model's revision untouched; only choosing series 3 by hand clears
  // it.
  EXPECT_EQ(Host.Config.DecoderRevision, "'c'");

  // Series 2 enables the output group but keeps output 2's egress and the series 3 options greyed.
  Choose("DecoderSeries", 1);
  EXPECT_TRUE(Host.OutputGroup->isEnabled());
  EXPECT_TRUE(Enabled("OP1Egress"));
  EXPECT_FALSE(Enabled("OP2Egress"));
  EXPECT_FALSE(Host.Series3Group->isEnabled());

  // Choosing series 3 by hand clears the revision letter.
  Choose("DecoderSeries", 2);
  EXPECT_TRUE(Host.Control("DecoderRevisionLabel")->isVisible());
  EXPECT_EQ(Host.Control<QLabel>("DecoderRevisionLabel")->text(), "");
  EXPECT_EQ(Host.Config.DecoderRevision, "");
}

TEST_F(SettingsPanelTest, Series2CompatibilityGreysTheOtherOptionsAndSwapsTheEgressLists) {
  Choose("DecoderType", 1);
  Choose("Series2Compatibility", 1);
  EXPECT_FALSE(Enabled("DefaultCodeMode"));
  EXPECT_FALSE(Enabled("MomentaryCodesCancelToggle"));
  EXPECT_FALSE(Enabled("DTAInputtoDoorControl"));
  EXPECT_TRUE(Enabled("Series2Compatibility"));
  EXPECT_EQ(Entries("OP1Egress"), TwoEgress);
  EXPECT_EQ(Entries("OP2Egress"), TwoEgress);
  EXPECT_EQ(Host.Config.UserCount(), 400);
  EXPECT_EQ(Bar()->maximum(), 385);

  Choose("Series2Compatibility", 0);
  EXPECT_TRUE(Enabled("DTAInputtoDoorControl"));
  EXPECT_EQ(Entries("OP1Egress"), FourEgress);
  EXPECT_EQ(Host.Config.UserCount(), 800);
}

// Going to series 2 maps "NC Edge" (3) to "Normally Closed" (1) in the model itself, so returning
// to series 3 gives "NC Level", not "NC Edge".
TEST_F(SettingsPanelTest, NCEdgeBecomesNormallyClosedOnSeries2AndNCLevelBack) {
  Choose("OP1Egress", 3);
  EXPECT_EQ(List("OP1Egress")->currentText(), "NC Edge");
  EXPECT_EQ(Output(0).Egress, 3);
  Choose("DecoderSeries", 1);
  EXPECT_EQ(List("OP1Egress")->currentText(), "Normally Closed");
  EXPECT_EQ(Output(0).Egress, 1);
  Choose("DecoderSeries", 2);
  EXPECT_EQ(List("OP1Egress")->currentText(), "NC Level");
}

// QOR2Index is an entry of the eight-entry QOR2 default code mode list; QOR1Text is what the
// two-entry QOR1 list must show afterwards.
struct TDefaultModeCase {
  int QOR2Index;
  const char *QOR1Text;
};

class DefaultCodeModeToQOR1Test : public SettingsPanelTest,
                                  public ::testing::WithParamInterface<TDefaultModeCase> {};

TEST_P(DefaultCodeModeToQOR1Test, ShowsTheOutput1Part) {
  Choose("DecoderType", 1);
  Choose("DefaultCodeMode", GetParam().QOR2Index);
  EXPECT_EQ(Host.Config.Settings.DefaultCodeMode, GetParam().QOR2Index);
  Choose("DecoderType", 0);
  EXPECT_EQ(List("DefaultCodeMode")->currentText(), GetParam().QOR1Text);
}

// Under QOR1 the list shows only output 1's part of the QOR2 mode: indexes 1, 4 and 5 show Toggle,
// and indexes 2 and 7 show Momentary.
INSTANTIATE_TEST_SUITE_P(Modes, DefaultCodeModeToQOR1Test,
                         ::testing::Values(TDefaultModeCase{1, "Toggle"}, TDefaultModeCase{2, "Momentary"},
                                           TDefaultModeCase{4, "Toggle"}, TDefaultModeCase{5, "Toggle"},
                                           TDefaultModeCase{7, "Momentary"}));

// Each of the three lists announces its change once, after the model and the panel show it;
// so does a redraw from the model. Other settings announce nothing.
TEST_F(SettingsPanelTest, AnnouncesEachChangeOfTypeSeriesOrCompatibility) {
  std::vector<int> userCounts;
  // The handler checks that the list and the model already agree when the signal arrives, and
  // records the user count at that moment.
  QObject::connect(Host.Panel.get(), &TSettingsPanel::DecoderTypeSeriesChanged, &Host, [this, &userCounts] {
    EXPECT_EQ(List("DecoderType")->currentIndex(), ListIndex(Host.Config.DecoderType()));
    userCounts.push_back(Host.Config.UserCount());
  });
  Choose("DecoderType", 1);
  Choose("Series2Compatibility", 1);
  Choose("DecoderSeries", 1);
  Choose("OP1DoorInput", 1);
  // The model is changed behind the panel's back, so only the ShowModel call below can make the
  // panel announce anything.
  Qor1Series3.ApplyTo(Host.Config);
  Host.Config.SetSeries2Compatibility(0);
  Host.Panel->ShowModel();
  EXPECT_EQ(userCounts, (std::vector<int>{800, 400, 400, 400, 600})); // series by Home, then Down
}

TEST_F(SettingsPanelTest, ShowModelFollowsAnIdentityChangedFromOutside) {
  Qor2Series3.ApplyTo(Host.Config);
  Host.Config.Settings.DefaultCodeMode = 6;
  Output(1).DOTLTime = "120";
  Output(1).Egress = 2;
  Host.Config.Settings.SetManagementCode("2468");
  Host.Panel->ShowModel();
  EXPECT_EQ(List("DecoderType")->currentText(), "QOR2");
  // Mode 6 is shown by its QOR2 text because ShowModel first switches the panel to the model's
  // QOR2 type.
  EXPECT_EQ(List("DefaultCodeMode")->currentText(), "OP1 Disabled, OP2 Momentary");
  EXPECT_EQ(List("OP2Egress")->currentText(), "NO Edge");
  EXPECT_EQ(Edit("OP2DOTLTime")->text(), "120");
  EXPECT_EQ(Edit("ManagementCode")->text(), "2468");
  EXPECT_TRUE(Enabled("OP2DOTLTime"));

  // An index with no list entry leaves the list with no selection (currentIndex -1).
  Host.Config.Settings.Output[0].DoorInput = -1; // no entry for it
  Host.Panel->ShowModel();
  EXPECT_EQ(List("OP1DoorInput")->currentIndex(), -1);
}

TEST_F(SettingsPanelTest, TabOrderInsideTheGroups) {
  Choose("DecoderType", 1);
  FocusOn(List("DecoderType"));
  // Output 1's auto relock comes after the whole output 2 column, and the code rows run code, OP1
  // mode, OP2 mode before the next row's code.
  const QStringList expected{"DecoderSeries",
                             "ManagementCode",
                             "OP1Egress",
                             "OP1ELCType",
                             "OP1ELCTime",
                             "OP1DoorInput",
                             "OP1DOTLTime",
                             "OP1DoorForced",
                             "OP1MinLockout",
                             "OP1TwoCodesMode",
                             "OP1TwoCodesTime",
                             "OP2AutoRelock",
                             "OP2Egress",
                             "OP2ELCType",
                             "OP2ELCTime",
                             "OP2DoorInput",
                             "OP2DOTLTime",
                             "OP2DoorForced",
                             "OP2MinLockout",
                             "OP2TwoCodesMode",
                             "OP2TwoCodesTime",
                             "OP1AutoRelock",
                             "DefaultCodeMode",
                             "MomentaryCodesCancelToggle",
                             "DTAInputtoDoorControl",
                             "Series2Compatibility",
                             "CodeEdit00",
                             "OP1User00",
                             "OP2User00",
                             "CodeEdit01"};
  QStringList visited;
  // One Tab per expected name, so the length of the list sets how far the walk goes.
  for (int i = 0; i < expected.size(); ++i) {
    Key(Qt::Key_Tab);
    visited << FocusedName();
  }
  EXPECT_EQ(visited, expected);
}

TEST_F(SettingsPanelTest, ManagementCodeRules) {
  FocusOn(Edit("ManagementCode"));
  // Non-digits are dropped while typing, and the model follows each accepted keystroke.
  Type("1a2");
  EXPECT_EQ(Edit("ManagementCode")->text(), "12");
  EXPECT_EQ(Host.Config.Settings.ManagementCode(), "12");
  Key(Qt::Key_Tab); // two digits: the focus stays, no message
  EXPECT_EQ(FocusedName(), "ManagementCode");
  EXPECT_TRUE(Boxes.Shown.empty());

  // A paste containing any non-digit is refused as a whole: the text stays "12", not "1234".
  QGuiApplication::clipboard()->setText("3b4");
  Key(Qt::Key_End);
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Edit("ManagementCode")->text(), "12");

  // UserCodes[5] appears in the message as User 005, so the index and the shown number match.
  Host.Config.UserCodes[5].Code = "123";
  Type("3");
  // Digits are packed two per byte, so "12" fills the first byte as 0x12 even while the code is
  // "123".
  EXPECT_EQ(Host.Config.Settings.ManagementCodeBytes()[0], 0x12);
  Key(Qt::Key_Tab);
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "This code already exists as User 005.");
  EXPECT_EQ(Boxes.Shown[0].Caption, "Code Error");
  EXPECT_EQ(FocusedName(), "ManagementCode");

  EXPECT_EQ(Edit("ManagementCode")->selectedText(), "123"); // given back the focus, all selected
  Key(Qt::Key_End);
  Type("4");
  Key(Qt::Key_Tab);
  EXPECT_EQ(Boxes.Shown.size(), 1u);
  // A code that clashes with no user passes without a message, and the focus moves on.
  EXPECT_NE(FocusedName(), "ManagementCode");
  EXPECT_EQ(Host.Config.Settings.ManagementCode(), "1234");
}

TEST_F(SettingsPanelTest, EmptyManagementCodeIsAccepted) {
  FocusOn(Edit("ManagementCode"));
  Key(Qt::Key_Tab);
  // An empty code passes as well, and the focus goes on to the next control in the tab order.
  EXPECT_EQ(FocusedName(), "OP1Egress");
}

// Time fields, through the keyboard and the up-down's buttons.
class TimeFieldTest : public SettingsPanelTest {
protected:
  // Select all plus Backspace empties the field through the keyboard, so the field's own
  // empty-state handling is run.
  void Empty(const QString &name) {
    FocusOn(Edit(name));
    Edit(name)->selectAll();
    Key(Qt::Key_Backspace);
    ASSERT_EQ(Edit(name)->text(), "");
  }
  // setText bypasses typing but still goes through the field's normalising, as "0060" becoming
  // "60" shows.
  void Set(const QString &name, const QString &text) {
    FocusOn(Edit(name));
    Edit(name)->setText(text);
  }
  void ClickUpDown(const QString &name, bool up) {
    // The up-down holds exactly two tool buttons: the first steps up, the second down.
    auto buttons = Host.Control(name + "UpDown")->findChildren<QToolButton *>();
    ASSERT_EQ(buttons.size(), 2);
    QTest::mouseClick(buttons[up ? 0 : 1], Qt::LeftButton);
    Settle();
  }
};

// Each field wraps within its range: the DOTL time runs 0 to 9999 and the ELC time 1 to 255.
TEST_F(TimeFieldTest, UpAndDownWrap) {
  Set("OP1DOTLTime", "9999");
  Key(Qt::Key_Up);
  EXPECT_EQ(Edit("OP1DOTLTime")->text(), "0");
  Key(Qt::Key_Down);
  EXPECT_EQ(Edit("OP1DOTLTime")->text(), "9999");
  EXPECT_EQ(Output(0).DOTLTime, "9999");

  Set("OP1ELCTime", "1");
  Key(Qt::Key_Down);
  EXPECT_EQ(Edit("OP1ELCTime")->text(), "255");
  Key(Qt::Key_Up);
  EXPECT_EQ(Edit("OP1ELCTime")->text(), "1");
  Key(Qt::Key_Up);
  EXPECT_EQ(Edit("OP1ELCTime")->text(), "2");
  EXPECT_EQ(Output(0).ELCTime, "2");
}

// Typed values are clamped into range: 300 becomes 255 and 0 becomes 1 in the two codes time
// field.
TEST_F(TimeFieldTest, TypingIsClamped) {
  FocusOn(Edit("OP1TwoCodesTime"));
  Edit("OP1TwoCodesTime")->selectAll();
  Type("300");
  EXPECT_EQ(Edit("OP1TwoCodesTime")->text(), "255");
  EXPECT_EQ(Output(0).TwoCodesTime, "255");

  Edit("OP1TwoCodesTime")->selectAll();
  Type("0");
  EXPECT_EQ(Edit("OP1TwoCodesTime")->text(), "1");

  Set("OP1DOTLTime", "0060");
  EXPECT_EQ(Edit("OP1DOTLTime")->text(), "60");
  Type("a");
  EXPECT_EQ(Edit("OP1DOTLTime")->text(), "60");
}

// A key on an empty field first restores the minimum, then acts: for ELC, 1 then "5" gives "15";
// for DOTL, 0 then "5" gives "5"; for two codes, Up only restores 1.
TEST_F(TimeFieldTest, EmptiedFieldStaysEmptyUntilAKeyGoesDown) {
  Empty("OP1ELCTime");
  EXPECT_EQ(Output(0).ELCTime, "");
  Type("5");
  EXPECT_EQ(Edit("OP1ELCTime")->text(), "15"); // the key first brings back the minimum

  Empty("OP1DOTLTime");
  Type("5");
  EXPECT_EQ(Edit("OP1DOTLTime")->text(), "5");

  Empty("OP1TwoCodesTime");
  Key(Qt::Key_Up);
  EXPECT_EQ(Edit("OP1TwoCodesTime")->text(), "1");
}

// Clicking another control takes the focus away, and the emptied field is refilled from its
// up-down.
TEST_F(TimeFieldTest, LeavingAnEmptiedFieldRefillsItWithTheUpDownPosition) {
  Empty("OP1ELCTime");
  QTest::mouseClick(Host.Control("OP1Egress"), Qt::LeftButton);
  Settle();
  EXPECT_EQ(Edit("OP1ELCTime")->text(), "1");
  EXPECT_EQ(Output(0).ELCTime, "1");
}

// The up button steps from the starting 10 to 11 and wraps 255 to 1; the down button wraps 1 back
// to 255.
TEST_F(TimeFieldTest, UpDownButtonsStepAndWrap) {
  ClickUpDown("OP1ELCTime", true);
  EXPECT_EQ(Edit("OP1ELCTime")->text(), "11");
  Set("OP1ELCTime", "255");
  ClickUpDown("OP1ELCTime", true);
  EXPECT_EQ(Edit("OP1ELCTime")->text(), "1");
  ClickUpDown("OP1ELCTime", false);
  EXPECT_EQ(Edit("OP1ELCTime")->text(), "255");
  EXPECT_EQ(Output(0).ELCTime, "255");
}

} // namespace
