// The main window's edit safety under real keys: shortcuts run the focused field's exit check
// first, the status line says what holds a command back, closing with unsaved changes asks,
// and Enter presses the focused Get or Send button.
#include "MainWindowFixture.h"
#include "support/FileBytes.h"
#include "support/SilentPort.h"
#include "support/WhenShown.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <optional>

namespace {

using TAnswer = IMessageBoxes::TAnswer;

// Each TickCount call moves the time on by 50 ms, and Sleep adds the requested time without
// waiting. Three readings in a row give 50, 100 and 150, so every link time-out expires after a
// few polls.
class TInstantClock : public IClock {
public:
  std::uint32_t TickCount() override { return Now_ += 50; }
  void Sleep(std::uint32_t milliseconds) override { Now_ += milliseconds; }

private:
  std::uint32_t Now_ = 0;
};

class MainFormEditingTest : public MainWindowTest {
protected:
  // Wires the silent line and the instant clock into Options before any test calls Show.
  void SetUp() override {
    MainWindowTest::SetUp();
    Options.LinkPort = &Line;
    Options.LinkClock = &Clock;
  }

  TMain &Show() { return StartShown(); }
  QLineEdit *Field(const QString &name) const {
    return Main->findChild<QWidget *>("FormPanel")->findChild<QLineEdit *>(name);
  }
  // Builds the object name with the row padded to two digits: row 3 gives "CodeEdit03", row 13
  // gives "CodeEdit13". The search covers only the widgets under FormPanel.
  QLineEdit *Code(int row) const { return Field(QString("CodeEdit%1").arg(row, 2, 10, QChar('0'))); }
  QString Status() const { return Main->findChild<QLabel *>("StatusPanel0")->text(); }

  // Closes any dialog a command opens (the print dialog), noting that it came.
  void CloseModalDialogs() {
    // The closer is made only when a test asks for it; emplace discards any closer made before.
    DialogCloser.emplace(QDialog::staticMetaObject, [](QWidget &dialog) { dialog.close(); });
  }
  // Zero when no closer was made.
  int ModalDialogs() const { return DialogCloser ? DialogCloser->Shown() : 0; }

  // No decoder answers on this line, so any command that reaches it fails after opening it once.
  TSilentPort Line;
  TInstantClock Clock;
  std::optional<TWhenShown> DialogCloser;
};

// --- Shortcuts run the exit check first ---

TEST_F(MainFormEditingTest, CtrlSSavesTheCodeBeingTyped) {
  // The code is still being typed when Ctrl+S is pressed. The exit check stores it first, so both
  // the file and the model hold 5555, and the focus stays in the field.
  TMain &main = Show();
  TypeInto(Code(13), "5555");
  SavePathAnswer = TempPath("site.qor");
  Press(QKeySequence("Ctrl+S"));
  // A code typed into a blank user opens door 1, as one entered at the keypad.
  EXPECT_TRUE(FileBytes(TempPath("site.qor")).contains("User013 = 5555, 1, 0"));
  EXPECT_EQ(main.Config().UserCodes[13].Code, "5555");
  EXPECT_EQ(QApplication::focusWidget(), Code(13));
}

// Name becomes the test name's suffix, and Key is the shortcut that is pressed.
struct TShortcutCase {
  const char *Name;
  const char *Key;
};

class ShortcutHeldBackTest : public MainFormEditingTest,
                             public ::testing::WithParamInterface<TShortcutCase> {};

// With an unfinished code in user 013's field the command does not run, the focus stays and
// the status line says why.
TEST_P(ShortcutHeldBackTest, ByAnUnfinishedCode) {
  // Save and open answers are both set, and dialogs are closed as they come. If any held-back
  // command ran anyway, one of the counts below would show it. "12" has only two characters.
  TMain &main = Show();
  SavePathAnswer = TempPath("site.qor");
  OpenPathAnswer = TempPath("site.qor");
  TypeInto(Code(13), "12");
  CloseModalDialogs();
  Press(QKeySequence(GetParam().Key));

  EXPECT_EQ(SaveDialogShown, 0);
  EXPECT_EQ(OpenDialogShown, 0);
  EXPECT_EQ(ModalDialogs(), 0);
  EXPECT_TRUE(main.isVisible());
  EXPECT_EQ(QApplication::focusWidget(), Code(13));
  EXPECT_EQ(Code(13)->text(), "12");
  EXPECT_EQ(Status(), "User 013's code holds the command back: a code has at least 3 characters");
  // An unfinished code holds a command back through the status line only, with no message box.
  EXPECT_TRUE(Boxes.Shown.empty());
}

// The name generator turns each case's Name into the test name, for example
// ByAnUnfinishedCode/Save.
INSTANTIATE_TEST_SUITE_P(Keys, ShortcutHeldBackTest,
                         ::testing::Values(TShortcutCase{"Save", "Ctrl+S"}, TShortcutCase{"Load", "Ctrl+L"},
                                           TShortcutCase{"Print", "Ctrl+P"}, TShortcutCase{"Exit", "Alt+F4"}),
                         [](const auto &testInfo) { return std::string(testInfo.param.Name); });

// A duplicate differs from an unfinished code: it shows one message box and also sets the status
// line. The focus stays in user 007's field.
TEST_F(MainFormEditingTest, DuplicateHoldsBackTheLoadWithOneMessage) {
  TMain &main = Show();
  main.Config().UserCodes[2].Code = "2222";
  main.ShowModel();
  OpenPathAnswer = TempPath("other.qor");
  TypeInto(Code(7), "2222");
  Press(QKeySequence("Ctrl+L"));
  EXPECT_EQ(OpenDialogShown, 0);
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "This code already exists as User 002.");
  EXPECT_EQ(QApplication::focusWidget(), Code(7));
  EXPECT_EQ(Status(), "User 007's code holds the command back: it already exists as User 002");
}

// A command added to the File menu goes through the same check.
TEST_F(MainFormEditingTest, CompareWithDecoderIsHeldBackByAnUnfinishedCode) {
  TMain &main = Show();
  TypeInto(Code(13), "12");
  main.findChild<QAction *>("CompareMenuItem")->trigger();
  Settle();
  // Line.Opened at 0 shows the compare stopped before the port was opened.
  EXPECT_EQ(Line.Opened, 0);
  EXPECT_EQ(QApplication::focusWidget(), Code(13));
  EXPECT_EQ(Status(), "User 013's code holds the command back: a code has at least 3 characters");
}

// --- Never silent ---

TEST_F(MainFormEditingTest, StatusLineSaysWhyAFieldKeepsTheFocus) {
  Show();
  // "*12" is refused because it starts with *, and Tab leaves the focus there. Clearing the field
  // makes it acceptable, so the next Tab can leave it and the management code is tried.
  TypeInto(Code(4), "*12");
  QTest::keyClick(Code(4), Qt::Key_Tab);
  Settle();
  EXPECT_EQ(QApplication::focusWidget(), Code(4));
  EXPECT_EQ(Status(), "User 004's code is not taken: a code does not start with * or #");

  Code(4)->clear();
  QTest::keyClick(Code(4), Qt::Key_Tab);
  Settle();
  TypeInto(Field("ManagementCode"), "99");
  QTest::keyClick(Field("ManagementCode"), Qt::Key_Tab);
  Settle();
  EXPECT_EQ(QApplication::focusWidget(), Field("ManagementCode"));
  EXPECT_EQ(Status(), "The management code is not taken: a code has at least 3 characters");
}

TEST_F(MainFormEditingTest, StatusLineSaysWhatHoldsBackAGetAndAMenu) {
  TMain &main = Show();
  TypeInto(Field("ManagementCode"), "99");
  // A mouse click on Get goes through the same exit check as the keyboard shortcuts do.
  QTest::mouseClick(main.findChild<QPushButton *>("GetButton"), Qt::LeftButton);
  Settle();
  EXPECT_EQ(Line.Opened, 0);
  EXPECT_EQ(Status(), "The management code holds the command back: a code has at least 3 characters");

  // The status line is cleared first, so the next check proves that opening the Codes menu writes
  // the text again.
  main.findChild<QLabel *>("StatusPanel0")->clear();
  emit main.findChild<QMenu *>("CodesMenu")->aboutToShow();
  Settle();
  EXPECT_EQ(Status(), "The management code holds the command back: a code has at least 3 characters");
  EXPECT_EQ(QApplication::focusWidget(), Field("ManagementCode"));
}

// --- Closing with unsaved changes ---

TEST_F(MainFormEditingTest, ClosingWithoutChangesAsksNothing) {
  // Fields are only entered and left without typing, so closing finds nothing to save.
  TMain &main = Show();
  Code(3)->setFocus();
  QTest::keyClick(Code(3), Qt::Key_Tab);
  Field("ManagementCode")->setFocus();
  Settle();
  main.close();
  EXPECT_TRUE(Boxes.Shown.empty());
  EXPECT_FALSE(main.isVisible());
}

// One way of closing the window, run as a separate test case.
struct TCloseCase {
  const char *Name;
  std::function<void(TMain &)> Close;
};

class CloseWithChangesTest : public MainFormEditingTest, public ::testing::WithParamInterface<TCloseCase> {};

// Every way of closing asks, also while the change is still being typed in its field.
TEST_P(CloseWithChangesTest, AsksAndCancelKeepsTheWindowOpen) {
  // The code is not committed with Tab before closing. Config still holding 6666 after Cancel
  // shows the close stored the code before it asked.
  TMain &main = Show();
  TypeInto(Code(6), "6666");
  // Boxes.Answers queues the replies that the message boxes give.
  Boxes.Answers = {TAnswer::Cancel};
  GetParam().Close(main);
  Settle();
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "Save changes to the settings before closing?");
  EXPECT_EQ(Boxes.Shown[0].Caption, "KEB QOR Programmer");
  EXPECT_EQ(Boxes.Shown[0].Icon, IMessageBoxes::TIcon::Question);
  EXPECT_EQ(Boxes.Shown[0].Buttons, IMessageBoxes::TButtons::YesNoCancel);
  EXPECT_TRUE(main.isVisible());
  EXPECT_EQ(main.Config().UserCodes[6].Code, "6666");
  EXPECT_EQ(SaveDialogShown, 0);
}

// Alt+F4 goes through Press and ignores the window that is passed in.
INSTANTIATE_TEST_SUITE_P(
    Ways, CloseWithChangesTest,
    ::testing::Values(TCloseCase{"CloseBox", [](TMain &main) { main.close(); }},
                      TCloseCase{"ExitMenuItem",
                                 [](TMain &main) { main.findChild<QAction *>("ExitMenuItem")->trigger(); }},
                      TCloseCase{"AltF4", [](TMain &) { Press(QKeySequence("Alt+F4")); }}),
    [](const auto &testInfo) { return std::string(testInfo.param.Name); });

// Closes is whether the window ends up hidden, and Written is whether site.qor holds user 006's
// line.
struct TAnswerCase {
  const char *Name;
  TAnswer Answer;
  const char *SaveTo; // the save dialog's answer: empty cancels it
  bool Closes;
  bool Written;
};

class CloseAnswerTest : public MainFormEditingTest, public ::testing::WithParamInterface<TAnswerCase> {};

TEST_P(CloseAnswerTest, DoesWhatTheAnswerSays) {
  const TAnswerCase &c = GetParam();
  TMain &main = Show();
  TypeInto(Code(6), "6666");
  QTest::keyClick(Code(6), Qt::Key_Tab);
  Boxes.Answers = {c.Answer};
  // An empty SaveTo gives a null path, which the fixture's save dialog treats as a cancel.
  SavePathAnswer = QString(c.SaveTo).isEmpty() ? QString() : TempPath(c.SaveTo);
  main.close();
  EXPECT_EQ(main.isVisible(), !c.Closes);
  // site.qor is always the file checked. The failed case points the save at a folder that does not
  // exist, and No never saves, so in both of them site.qor stays without the line.
  EXPECT_EQ(FileBytes(TempPath("site.qor")).contains("User006 = 6666, 1, 0"), c.Written);
  // The save dialog appears only after a Yes.
  EXPECT_EQ(SaveDialogShown, c.Answer == TAnswer::Yes ? 1 : 0);
}

// For example, YesThenFailedSaveStaysOpen answers Yes, the save into no/such/folder fails, and the
// window stays open with nothing written.
INSTANTIATE_TEST_SUITE_P(
    Answers, CloseAnswerTest,
    ::testing::Values(TAnswerCase{"YesSaves", TAnswer::Yes, "site.qor", true, true},
                      TAnswerCase{"YesThenCancelledSaveStaysOpen", TAnswer::Yes, "", false, false},
                      TAnswerCase{"YesThenFailedSaveStaysOpen", TAnswer::Yes, "no/such/folder/site.qor",
                                  false, false},
                      TAnswerCase{"NoCloses", TAnswer::No, "site.qor", true, false},
                      TAnswerCase{"CancelStaysOpen", TAnswer::Cancel, "site.qor", false, false}),
    [](const auto &testInfo) { return std::string(testInfo.param.Name); });

// Changes count from the last Save or Load; a change undone by hand is no change.
TEST_F(MainFormEditingTest, SaveLoadAndUndoneChangesLeaveNothingToAsk) {
  // Traced: 6666 is saved; 7777 and then 6666 bring the form back to the saved state; 8888 is then
  // replaced by loading the saved file, so the form holds 6666 again. Closing after that asks
  // nothing.
  TMain &main = Show();
  // Tab and Settle commit each typed code before the next step.
  const auto change = [this](const QString &code) {
    TypeInto(Code(6), code);
    QTest::keyClick(Code(6), Qt::Key_Tab);
    Settle();
  };
  change("6666");
  SavePathAnswer = TempPath("site.qor");
  main.SaveSettingsMenuItemClick();
  change("7777");
  change("6666");
  OpenPathAnswer = TempPath("site.qor");
  change("8888");
  main.LoadSettingsMenuItemClick();
  EXPECT_EQ(main.Config().UserCodes[6].Code, "6666");
  main.close();
  EXPECT_TRUE(Boxes.Shown.empty());
  EXPECT_FALSE(main.isVisible());
}

// A file that could not be read replaced nothing: the changes are still unsaved.
TEST_F(MainFormEditingTest, FailedLoadKeepsTheChangesUnsaved) {
  TMain &main = Show();
  TypeInto(Code(6), "6666");
  QTest::keyClick(Code(6), Qt::Key_Tab);
  OpenPathAnswer = TempPath("missing.qor");
  // The load fails on the missing file and shows its error box. Shown[0] is that error and
  // Shown[1] is the close question.
  main.LoadSettingsMenuItemClick();
  Boxes.Answers = {TAnswer::OK, TAnswer::Cancel};
  main.close();
  ASSERT_EQ(Boxes.Shown.size(), 2u);
  EXPECT_EQ(Boxes.Shown[1].Text, "Save changes to the settings before closing?");
  EXPECT_TRUE(main.isVisible());
}

// A Get that fails replaces nothing either.
TEST_F(MainFormEditingTest, FailedGetKeepsTheChangesUnsaved) {
  TMain &main = Show();
  TypeInto(Code(6), "6666");
  // 6666 is acceptable, so the Get runs and opens the line once, then fails because nobody
  // answers.
  QTest::mouseClick(main.findChild<QPushButton *>("GetUsersButton"), Qt::LeftButton);
  Settle();
  ASSERT_EQ(Line.Opened, 1);
  // Drops the Get's communication message, so only the close question is counted.
  Boxes.Shown.clear();
  Boxes.Answers = {TAnswer::Cancel};
  main.close();
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "Save changes to the settings before closing?");
}

// --- Enter on a focused button ---

struct TEnterCase {
  // Key is either Return or the keypad's Enter; each one is tested on two buttons.
  const char *Name;
  const char *Button; // object name
  Qt::Key Key;
};

class EnterOnButtonTest : public MainFormEditingTest, public ::testing::WithParamInterface<TEnterCase> {};

TEST_P(EnterOnButtonTest, PressesIt) {
  TMain &main = Show();
  QPushButton *button = main.findChild<QPushButton *>(GetParam().Button);
  // The focus is given as if it came by Tab. Opened at 1 afterwards shows the key really pressed
  // the button.
  button->setFocus(Qt::TabFocusReason);
  Settle();
  QTest::keyClick(button, GetParam().Key);
  Settle();
  EXPECT_EQ(Line.Opened, 1);
}

INSTANTIATE_TEST_SUITE_P(Buttons, EnterOnButtonTest,
                         ::testing::Values(TEnterCase{"GetReturn", "GetButton", Qt::Key_Return},
                                           TEnterCase{"GetSettingsEnter", "GetSettingsButton", Qt::Key_Enter},
                                           TEnterCase{"SendReturn", "SendButton", Qt::Key_Return},
                                           TEnterCase{"SendUsersEnter", "SendUsersButton", Qt::Key_Enter}),
                         [](const auto &testInfo) { return std::string(testInfo.param.Name); });

} // namespace
