/*
 * Drives the user-code grid with simulated keys, clicks, scroll-bar presses and heading menus,
 * then checks both the widgets and the configuration model behind them. The fixture's User helper
 * reaches straight into the model, so a test can compare what a field shows with what was stored.
 * Tests that write codes into the model call CodesScrollBarChange afterwards so the rows redraw
 * from it. The checks cover which keys a field takes and when a field may be left. They also cover
 * the duplicate and management-code refusals, and how scroll presses, page keys, arrows and tabs
 * move the fifteen visible rows around the focused user. Message boxes are recorded in Boxes, and
 * answers queued there are handed back in turn.
 */
#include "PanelGridHost.h"
#include "model/SettingsTable.h"
#include "support/SampleDecoders.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

namespace {

using TIcon = IMessageBoxes::TIcon;
using TButtons = IMessageBoxes::TButtons;
using TAnswer = IMessageBoxes::TAnswer;

// Rows are grid positions 0 to 14 and users are model indexes; a row shows user Bar()->value() +
// row. For example, at value 16 row 14 shows user 030.
class UserCodeGridTest : public PanelGridTest {
protected:
  // Returned by reference so tests can seed codes and modes; the grid only shows such writes once
  // CodesScrollBarChange has run.
  TUserCode &User(int user) { return Host.Config.UserCodes[user]; }
  // As hands do: the entry of the list for the decoder.
  void ChooseType(TDecoderType type) { Choose("DecoderType", ListIndex(type)); }
  // The type is chosen before the series, in the order a person sets the two lists.
  void ChooseDecoder(TSampleDecoder decoder) {
    ChooseType(decoder.Type);
    Choose("DecoderSeries", ListIndex(decoder.Series));
  }
};

// Rows sit at 24-pixel steps from y = 28, so row 3's code field starts at 28 + 3 × 24 = 100.
TEST_F(UserCodeGridTest, StartShowsTheFirstFifteenBlankUsers) {
  for (int row = 0; row < 15; ++row) {
    // Widget names carry two digits (row 7 gives "07") while the label text carries three ("User
    // 007").
    const QString suffix = QString("%1").arg(row, 2, 10, QChar('0'));
    EXPECT_EQ(Host.Control<QLabel>("UserLabel" + suffix)->text(),
              QString("User %1").arg(row, 3, 10, QChar('0')));
    EXPECT_EQ(Code(row)->text(), "");
    EXPECT_EQ(Code(row)->statusTip(), QString("Code for User %1").arg(row, 3, 10, QChar('0')));
    EXPECT_EQ(List("OP1User" + suffix)->currentText(), "Disabled");
    EXPECT_EQ(List("OP2User" + suffix)->currentText(), "Disabled");
    EXPECT_EQ(Code(row)->geometry(), QRect(56, 28 + 24 * row, 65, 21));
  }
  EXPECT_EQ(Bar()->geometry(), QRect(303, 24, 16, 367));
  // 600 users less the 15 visible rows gives the last top position, 585.
  EXPECT_EQ(Bar()->maximum(), 585); // QOR1 series 3: 600 users
}

// Digits, * and # make the twelve accepted keys; any other key is dropped as it is typed, so "1a2"
// leaves "12".
TEST_F(UserCodeGridTest, TypingDropsCharactersOutsideTheTwelve) {
  FocusOn(Code(3));
  Type("1a2");
  EXPECT_EQ(Code(3)->text(), "12");
  Type("*#");
  EXPECT_EQ(Code(3)->text(), "12*#");
}

// Rows 0 and 10 refuse the pasted "1a2" on the spot and put back "45". The two backspaces empty
// the field, because a two-character code would hold the focus and block the next FocusOn.
TEST_F(UserCodeGridTest, PastingIntoRowsWithTheChangeRuleRestoresTheText) {
  for (const int row : {0, 10}) {
    FocusOn(Code(row));
    Type("45");
    QGuiApplication::clipboard()->setText("1a2");
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Code(row)->text(), "45") << row;
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Backspace);
  }
}

// Unlike rows 0 and 10, row 4 takes the bad paste as it is and refuses it only on exit: the focus
// stays, nothing is stored and no box shows.
TEST_F(UserCodeGridTest, PastedTextInAnotherRowStaysUntilTheFieldIsLeftAndIsThenRefused) {
  FocusOn(Code(4));
  QGuiApplication::clipboard()->setText("1a2");
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Code(4)->text(), "1a2");
  Key(Qt::Key_Tab);
  EXPECT_EQ(Focused(), Code(4));
  EXPECT_EQ(Code(4)->text(), "1a2");
  EXPECT_TRUE(Boxes.Shown.empty());
  EXPECT_EQ(User(4).Code, "");
}

// Two characters are too short to leave the field. Neither Tab nor a click on row 7 moves the
// focus, the model is untouched and no message shows.
TEST_F(UserCodeGridTest, TwoDigitCodeCannotBeLeftByTabOrMouse) {
  FocusOn(Code(2));
  Type("12");
  Key(Qt::Key_Tab);
  EXPECT_EQ(Focused(), Code(2));
  QTest::mouseClick(Code(7), Qt::LeftButton);
  Settle();
  EXPECT_EQ(Focused(), Code(2));
  EXPECT_EQ(Code(2)->text(), "12");
  EXPECT_EQ(User(2).Code, "");
  EXPECT_TRUE(Boxes.Shown.empty());

  // Emptied, the field lets the focus go and the user is blank.
  User(2).Code = "999";
  Code(2)->selectAll();
  Key(Qt::Key_Backspace);
  Key(Qt::Key_Tab);
  EXPECT_EQ(FocusedName(), "OP1User02");
  EXPECT_EQ(User(2).Code, "");
}

// The model changes only when the field is left, not with each key.
TEST_F(UserCodeGridTest, AcceptedCodeIsStoredWhenTheFieldIsLeft) {
  FocusOn(Code(6));
  Type("1234");
  EXPECT_EQ(User(6).Code, "");
  Key(Qt::Key_Tab);
  EXPECT_EQ(User(6).Code, "1234");
}

// User 007 holds the code in the model; typing it in row 12 makes each exit attempt show one error
// box and keep the focus on row 12.
TEST_F(UserCodeGridTest, DuplicateOfAnotherUserShowsOneMessageAndKeepsTheFocus) {
  User(7).Code = "1234";
  Host.Grid->CodesScrollBarChange();
  FocusOn(Code(12));
  Type("1234");
  QTest::mouseClick(Code(3), Qt::LeftButton); // the mouse, then the keyboard
  Settle();
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "This code already exists as User 007.");
  EXPECT_EQ(Boxes.Shown[0].Caption, "Code Error");
  EXPECT_EQ(Boxes.Shown[0].Icon, TIcon::Error);
  EXPECT_EQ(Boxes.Shown[0].Buttons, TButtons::OK);
  EXPECT_EQ(Focused(), Code(12));
  EXPECT_EQ(Code(12)->text(), "1234");
  EXPECT_EQ(User(12).Code, "");

  // Each further attempt adds its own box; Tab brings the second.
  Key(Qt::Key_Tab);
  EXPECT_EQ(Boxes.Shown.size(), 2u);
  EXPECT_EQ(Focused(), Code(12));
  // A menu heading's exit check while the refusal is still taking the focus back adds none.
  Code(3)->setFocus();
  // The check refuses while the refusal from setFocus is still pending. After Settle only that
  // setFocus attempt has added a box, making three, not four.
  EXPECT_FALSE(Host.Grid->RunExitCheck(Code(12)));
  Settle();
  EXPECT_EQ(Boxes.Shown.size(), 3u);
  EXPECT_EQ(Focused(), Code(12));
}

// The management code counts as held too and has its own message text.
TEST_F(UserCodeGridTest, CodeEqualToTheManagementCodeIsRefused) {
  Host.Config.Settings.SetManagementCode("4321");
  FocusOn(Code(1));
  Type("4321");
  Key(Qt::Key_Tab);
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "This code already exists as the Management Code.");
  EXPECT_EQ(Focused(), Code(1));
  EXPECT_EQ(User(1).Code, "");
}

// One line down moves user 005 from row 5 to row 4. Its text and caret position 1 go with it, and
// the valid code is stored on the way.
TEST_F(UserCodeGridTest, LineDownArrowKeepsTheFocusAndCaretOnTheSameUser) {
  FocusOn(Code(5));
  Type("555");
  Code(5)->setCursorPosition(1);
  ClickBar(QStyle::SC_ScrollBarAddLine);
  EXPECT_EQ(Bar()->value(), 1);
  EXPECT_EQ(Host.Control<QLabel>("UserLabel04")->text(), "User 005");
  EXPECT_EQ(Focused(), Code(4));
  EXPECT_EQ(Code(4)->text(), "555");
  EXPECT_EQ(Code(4)->cursorPosition(), 1);
  EXPECT_FALSE(Code(4)->hasSelectedText());
  EXPECT_EQ(User(5).Code, "555");
}

// At value 10, row 14 is user 024. A line up would push that user off the rows with an invalid
// code, so the bar stays and the text is only selected.
TEST_F(UserCodeGridTest, LineUpArrowWithAnInvalidCodeInRow14OnlySelectsIt) {
  Bar()->setValue(10);
  FocusOn(Code(14));
  Type("12");
  ClickBar(QStyle::SC_ScrollBarSubLine);
  EXPECT_EQ(Bar()->value(), 10);
  EXPECT_EQ(Focused(), Code(14));
  EXPECT_EQ(Code(14)->text(), "12");
  EXPECT_EQ(Code(14)->selectedText(), "12");
}

// A full page up from 20 would drop user 030 off the bottom, so the rows stop at 16, where 16 + 14
// puts that user at row 14. The text comes selected and no message shows.
TEST_F(UserCodeGridTest, PageUpWithAnInvalidCodeBringsItsUserToRow14) {
  Bar()->setValue(20);
  FocusOn(Code(10));
  Type("12");
  ClickBar(QStyle::SC_ScrollBarSubPage);
  EXPECT_EQ(Bar()->value(), 16);
  EXPECT_EQ(Focused(), Code(14));
  EXPECT_EQ(Host.Control<QLabel>("UserLabel14")->text(), "User 030");
  EXPECT_EQ(Code(14)->text(), "12");
  EXPECT_EQ(Code(14)->selectedText(), "12");
  EXPECT_TRUE(Boxes.Shown.empty());
}

// Page down from 20 brings user 030 up to row 0 (value 30) instead of scrolling past it.
TEST_F(UserCodeGridTest, PageDownWithAnInvalidCodeBringsItsUserToRow0) {
  Bar()->setValue(20);
  FocusOn(Code(10));
  Type("12");
  ClickBar(QStyle::SC_ScrollBarAddPage);
  EXPECT_EQ(Bar()->value(), 30);
  EXPECT_EQ(Focused(), Code(0));
  EXPECT_EQ(Code(0)->text(), "12");
}

// With a valid code the rows move a full page of 15 and the code is stored. Row 3 keeps the focus
// and now shows user 018's blank code.
TEST_F(UserCodeGridTest, PageWithAValidCodeMovesTheRowsAndKeepsTheRow) {
  FocusOn(Code(3));
  Type("333");
  ClickBar(QStyle::SC_ScrollBarAddPage);
  EXPECT_EQ(Bar()->value(), 15);
  EXPECT_EQ(Focused(), Code(3));
  EXPECT_EQ(Code(3)->text(), "");
  EXPECT_EQ(User(3).Code, "333");
}

// While the thumb is dragged the rows follow it, so the focused row keeps the focus and shows
// the user it has come to.
TEST_F(UserCodeGridTest, ThumbDragStoresAValidCodeAndTheFocusedRowFollowsTheRows) {
  FocusOn(Code(3));
  Type("333");
  // How far 120 pixels moves the rows depends on the style, so the checks work from the resulting
  // value.
  DragThumb(120);
  const int top = Bar()->value();
  ASSERT_GT(top, 3) << "the drag did not move the rows";
  EXPECT_EQ(User(3).Code, "333");
  EXPECT_EQ(Focused(), Code(3));
  EXPECT_EQ(Host.Control<QLabel>("UserLabel03")->text(), QString("User %1").arg(top + 3, 3, 10, QChar('0')));
  EXPECT_EQ(Code(3)->text(), "");
  EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(UserCodeGridTest, ThumbDragReplacesAnUnfinishedCodeWithTheCodeOfTheUserItsRowShows) {
  // Gives every one of the 600 users the code 1000 + index, so any row's expected text can be
  // computed.
  for (int user = 0; user < 600; ++user)
    User(user).Code = std::to_string(1000 + user);
  Host.Grid->CodesScrollBarChange();
  FocusOn(Code(3));
  Code(3)->selectAll();
  Type("12");
  DragThumb(120);
  const int top = Bar()->value();
  ASSERT_GT(top, 3) << "the drag did not move the rows";
  EXPECT_EQ(Focused(), Code(3));
  // Row 3 now shows the stored code of user top + 3. The typed "12" is dropped and user 3 keeps
  // 1003.
  EXPECT_EQ(Code(3)->text(), QString::number(1000 + top + 3));
  EXPECT_EQ(User(3).Code, "1003");
  EXPECT_EQ(User(top + 3).Code, std::to_string(1000 + top + 3));
  EXPECT_TRUE(Boxes.Shown.empty());
}

// The first Page Up moves 15 rows and keeps row 4. The second is stopped at 0, and the focus lands
// on row 0. Page Down then moves a full 15.
TEST_F(UserCodeGridTest, PageKeys) {
  Bar()->setValue(20);
  FocusOn(Code(4));
  Key(Qt::Key_PageUp);
  EXPECT_EQ(Bar()->value(), 5);
  EXPECT_EQ(Focused(), Code(4));
  Key(Qt::Key_PageUp);
  EXPECT_EQ(Bar()->value(), 0);
  EXPECT_EQ(Focused(), Code(0));
  Key(Qt::Key_PageDown);
  EXPECT_EQ(Bar()->value(), 15);
}

// Ctrl+PageDown is refused while "12" is too short and selects it. Once "345" is valid it goes to
// 585 with the focus on row 14, and stores the code.
TEST_F(UserCodeGridTest, CtrlPageDownGoesToTheEndOnlyWithAValidCode) {
  FocusOn(Code(5));
  Type("12");
  Key(Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(Bar()->value(), 0);
  EXPECT_EQ(Focused(), Code(5));
  EXPECT_EQ(Code(5)->selectedText(), "12");

  Type("3");
  EXPECT_EQ(Code(5)->text(), "3"); // the selection was typed over
  Type("45");
  Key(Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(Bar()->value(), 585);
  EXPECT_EQ(Focused(), Code(14));
  EXPECT_EQ(User(5).Code, "345");
}

// Up and Down move between rows. Down at row 14 scrolls by one instead, and Up at row 0 with value
// 0 does nothing.
TEST_F(UserCodeGridTest, ArrowKeysMoveBetweenRowsAndOffTheEnds) {
  FocusOn(Code(5));
  Key(Qt::Key_Up);
  EXPECT_EQ(Focused(), Code(4));
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  EXPECT_EQ(Focused(), Code(6));

  FocusOn(Code(0));
  Key(Qt::Key_Up); // at the top: nothing
  EXPECT_EQ(Bar()->value(), 0);
  FocusOn(Code(14));
  Key(Qt::Key_Down);
  EXPECT_EQ(Bar()->value(), 1);
  EXPECT_EQ(Focused(), Code(14));

  // At the maximum 585, Down from row 14 has nowhere to go.
  Bar()->setValue(Bar()->maximum());
  FocusOn(Code(14));
  Key(Qt::Key_Down); // at the last position: nothing
  EXPECT_EQ(Bar()->value(), 585);
  EXPECT_EQ(Focused(), Code(14));
}

// An invalid code in row 14 blocks the scroll that Down would make and is selected instead.
TEST_F(UserCodeGridTest, DownInRow14WithAnInvalidCodeDoesNotMove) {
  FocusOn(Code(14));
  Type("12");
  Key(Qt::Key_Down);
  EXPECT_EQ(Bar()->value(), 0);
  EXPECT_EQ(Code(14)->selectedText(), "12");
}

// The first Tab reaches row 14's output 1 list and the second scrolls one line back onto the code
// field.
TEST_F(UserCodeGridTest, TabAtTheEndOfTheRows) {
  // Not yet at the last position: the rows move on by one.
  FocusOn(Code(14));
  Key(Qt::Key_Tab); // OP1User14 (QOR1: no output 2)
  Key(Qt::Key_Tab);
  EXPECT_EQ(Bar()->value(), 1);
  EXPECT_EQ(Focused(), Code(14));

  // At the last position the two Tabs leave the grid for the Get button, and the forward tab
  // button stays hidden.
  Bar()->setValue(Bar()->maximum());
  Key(Qt::Key_Tab);
  Key(Qt::Key_Tab);
  EXPECT_EQ(Focused(), Host.GetButton);
  EXPECT_FALSE(Host.Control("ForwardTabButton")->isVisible());
}

TEST_F(UserCodeGridTest, TabFromOutsideLandsOnTheFirstCodeField) {
  FocusOn(List("Series2Compatibility"));
  Key(Qt::Key_Tab);
  EXPECT_EQ(FocusedName(), "CodeEdit00");
  EXPECT_TRUE(Host.Control("BackwardTabButton")->isVisible());
}

// The decoder to choose, and the name of the widget that Shift+Tab from row 0 at value 0 should
// reach.
struct TBackTabCase {
  TSampleDecoder Decoder;
  const char *Expected;
};

class BackTabAtTheStartTest : public UserCodeGridTest, public ::testing::WithParamInterface<TBackTabCase> {};

TEST_P(BackTabAtTheStartTest, LeavesTheGridBackwards) {
  ChooseDecoder(GetParam().Decoder);
  FocusOn(Code(0));
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(FocusedName(), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Decoders, BackTabAtTheStartTest,
                         ::testing::Values(TBackTabCase{Qor1Series3, "Series2Compatibility"},
                                           TBackTabCase{Qor2Series3, "Series2Compatibility"},
                                           TBackTabCase{Qor1Series2, "OP1TwoCodesTime"},
                                           TBackTabCase{Qor2Series2, "OP2TwoCodesTime"},
                                           TBackTabCase{Qor1Series1, "ManagementCode"}));

// Away from the top, Shift+Tab from row 0 scrolls back one line and lands on the last enabled list
// of that row. That is OP1 under QOR1, and OP2 once QOR2 is chosen.
TEST_F(UserCodeGridTest, BackTabFromRow0AfterTheStartMovesTheRowsBack) {
  Bar()->setValue(5);
  FocusOn(Code(0));
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(Bar()->value(), 4);
  EXPECT_EQ(FocusedName(), "OP1User00"); // QOR1: output 2 lists disabled

  ChooseType(TDecoderType::QOR2);
  FocusOn(Code(0));
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(Bar()->value(), 3);
  EXPECT_EQ(FocusedName(), "OP2User00");
}

// At value 100 row 3 is user 103. The chosen mode reaches the model at once, and moving the focus
// keeps it.
TEST_F(UserCodeGridTest, ModeChosenInAListIsStoredForItsUser) {
  Bar()->setValue(100);
  Choose("OP1User03", omToggle);
  EXPECT_EQ(User(103).Output1Mode, omToggle);
  FocusOn(Code(0));
  EXPECT_EQ(User(103).Output1Mode, omToggle);
}

// The loop walks every slot of UserCodes, not just the users shown. The menu's third action sets
// output 1 to Toggle for all of them and leaves output 2 Disabled.
TEST_F(UserCodeGridTest, SetAllFromTheHeadingPopUpReachesAll800Slots) {
  Host.Config.SetDecoderType(TDecoderType::QOR2);
  QLabel *heading = Host.Control<QLabel>("CodesDoor1Label");
  QTest::mouseClick(heading, Qt::RightButton);
  QMenu *menu = Host.Grid->OutputPopupMenu(1);
  ASSERT_TRUE(menu->isVisible());
  QAction *toggle = menu->actions().at(2);
  EXPECT_EQ(toggle->text(), "Set all to Toggle");
  QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(toggle).center());
  Settle();
  for (const TUserCode &user : Host.Config.UserCodes) {
    ASSERT_EQ(user.Output1Mode, omToggle);
    ASSERT_EQ(user.Output2Mode, omDisabled);
  }
  EXPECT_EQ(List("OP1User09")->currentText(), "Toggle");
}

// Under the starting QOR1 decoder the door 2 heading is disabled, so its right click shows no
// menu.
TEST_F(UserCodeGridTest, DisabledDoor2HeadingGivesNoPopUp) {
  QTest::mouseClick(Host.Control<QLabel>("CodesDoor2Label"), Qt::RightButton);
  EXPECT_FALSE(Host.Grid->OutputPopupMenu(2)->isVisible());
}

// ModeFromCaption accepts a bare caption with its & accelerator as well as a full "Set all to"
// caption.
TEST_F(UserCodeGridTest, SetAllFromTheCodesMenuForOutput2) {
  Host.Grid->SetAllOutputModes(2, TUserCodeGrid::ModeFromCaption("&Momentary"));
  for (const TUserCode &user : Host.Config.UserCodes)
    ASSERT_EQ(user.Output2Mode, omMomentary);
  EXPECT_EQ(List("OP2User14")->currentText(), "Momentary");
  EXPECT_EQ(TUserCodeGrid::ModeFromCaption("Set all to Disabled"), omDisabled);
}

// No leaves every code as it is. Yes resets slot 700 to a default TUserCode, modes included, and
// clears row 0.
TEST_F(UserCodeGridTest, ClearAllCodesAsksFirst) {
  User(0).Code = "123";
  User(700).Code = "456";
  User(700).Output1Mode = omToggle;
  Host.Grid->CodesScrollBarChange();

  Boxes.Answers.push_back(TAnswer::No);
  Host.Grid->ClearAllCodesWithQuestion();
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "Are you sure you want to clear all the codes?");
  EXPECT_EQ(Boxes.Shown[0].Caption, "Confirmation");
  EXPECT_EQ(Boxes.Shown[0].Icon, TIcon::Question);
  EXPECT_EQ(Boxes.Shown[0].Buttons, TButtons::YesNo);
  EXPECT_EQ(User(0).Code, "123");
  EXPECT_EQ(User(700).Code, "456");
  EXPECT_EQ(Code(0)->text(), "123");

  Boxes.Answers.push_back(TAnswer::Yes);
  Host.Grid->ClearAllCodesWithQuestion();
  EXPECT_EQ(User(700), TUserCode{});
  EXPECT_EQ(Code(0)->text(), "");
}

// Series 1 has 400 users, so the maximum drops to 385 (400 − 15) and the value 585 is pulled down
// to it; row 14 then shows user 399.
TEST_F(UserCodeGridTest, FewerUsersLowerTheScrollRangeAndPosition) {
  Bar()->setValue(585);
  Choose("DecoderSeries", 1); // 400 users
  EXPECT_EQ(Bar()->maximum(), 385);
  EXPECT_EQ(Bar()->value(), 385);
  EXPECT_EQ(Host.Control<QLabel>("UserLabel14")->text(), "User 399");
}

} // namespace
