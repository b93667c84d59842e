/*
 * Checks the rule the main window keeps while a decoder link command runs, and what it restores
 * afterwards. TSilentPort never answers, and its OnFirstRead hook runs in the middle of each
 * command, so the checks inside it see the window while it is busy. TSimClock lets the link's
 * waits end at once, so each command fails quickly with one communication message. Further tests
 * fire every menu command, shortcut, close and a second Get from inside that hook and expect all
 * of them to be ignored. The last two show that a field refusing its code stops a command before
 * the port is opened.
 */
#include "MainWindowFixture.h"
#include "support/SilentPort.h"

#include "sim/SimClock.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// One Get or Send button, with the status text and progress range the window must show while that
// button's command runs.
struct TButtonCase {
  const char *Button; // object name
  const char *StatusText;
  int ProgressMax; // at the first read, for a QOR1 series 3 in the model
};

// One test clicks these buttons in order on the same window, so each case also proves that the
// case before it left no busy state behind.
const TButtonCase ButtonCases[] = {
    {"GetButton", "Getting Settings and User Codes from QOR", 4050},
    {"GetSettingsButton", "Getting Settings from QOR", 50},
    {"GetUsersButton", "Getting User Codes from QOR", 4050},
    // Every Send first reads the whole decoder (12 user blocks of a QOR1 series 3).
    {"SendButton", "Sending Settings and User Codes to QOR", 3051},
    {"SendSettingsButton", "Sending Settings to QOR", 3051},
    {"SendUsersButton", "Sending User Codes to QOR", 3051},
};

} // namespace

class MainWindowBusyTest : public MainWindowTest {
protected:
  // The port and clock go into Options after the base SetUp and before any test calls Start, so
  // the window that Start builds talks to them.
  void SetUp() override {
    MainWindowTest::SetUp();
    Options.LinkPort = &Port;
    Options.LinkClock = &Clock;
  }
  TSilentPort Port;
  TSimClock Clock; // waits end at once
};

TEST_F(MainWindowBusyTest, EachButtonShowsItsTextWhileBusyAndEverythingIsResetAfterwards) {
  TMain &main = Start();
  main.show();
  for (const TButtonCase &c : ButtonCases) {
    QPushButton *button = main.findChild<QPushButton *>(c.Button);
    SCOPED_TRACE(c.StatusText);
    bool ran = false;
    // The hook runs while the command is still in progress; ran proves the command really reached
    // the port. An ASSERT in here leaves only the lambda, not the test.
    Port.OnFirstRead = [&] {
      ran = true;
      EXPECT_FALSE(main.isEnabled());
      ASSERT_NE(QApplication::overrideCursor(), nullptr);
      EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
      EXPECT_EQ(main.findChild<QLabel *>("StatusPanel0")->text(), c.StatusText);
      EXPECT_EQ(main.findChild<QProgressBar *>("ProgressBar")->maximum(), c.ProgressMax);
    };
    // Cleared for each button, so the single expected message belongs to this button's command
    // alone.
    Boxes.Shown.clear();
    button->click();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(main.findChild<QProgressBar *>("ProgressBar")->value(), 0);
    EXPECT_EQ(main.findChild<QLabel *>("StatusPanel0")->text(), main.CurrentHint());
    // Once the window is enabled again, the focus goes back to the button that started the
    // command.
    EXPECT_EQ(main.focusWidget(), button);
    // Nobody answered: one communication message, shown once the window is back.
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_EQ(Boxes.Shown[0].Icon, IMessageBoxes::TIcon::Error);
    EXPECT_EQ(Boxes.Shown[0].Buttons, IMessageBoxes::TButtons::OK);
    // The failed command leaves the port closed.
    EXPECT_FALSE(Port.Connected());
  }
}

TEST_F(MainWindowBusyTest, MenuCommandsAndShortcutsDoNothingWhileAGetRuns) {
  // An empty help index and save/open answers on busy.qor mean Help, Save and Load would leave a
  // trace if any of them ran during the Get.
  QFile index(QDir(HelpDir.path()).filePath("index.html"));
  ASSERT_TRUE(index.open(QIODevice::WriteOnly));
  index.close();
  SavePathAnswer = TempPath("busy.qor");
  OpenPathAnswer = TempPath("busy.qor");
  TMain &main = Start();
  main.show();
  QApplication::setActiveWindow(&main);

  bool modalSeen = false;
  Port.OnFirstRead = [&] {
    // A zero-delay timer fires during the next event processing, which includes any modal loop a
    // command starts. It closes that dialog and notes it, so a command that slipped through cannot
    // hang the test.
    QTimer::singleShot(0, [&] {
      if (QWidget *modal = QApplication::activeModalWidget()) {
        modalSeen = true;
        modal->close();
      }
    });
    for (QAction *command :
         {main.findChild<QAction *>("LoadSettingsMenuItem"),
          main.findChild<QAction *>("SaveSettingsMenuItem"),
          main.findChild<QAction *>("PrintSettingsMenuItem"), main.findChild<QAction *>("ExitMenuItem"),
          main.findChild<QAction *>("BulkAddMenuItem"), main.findChild<QAction *>("BatchAddMenuItem"),
          main.findChild<QAction *>("ClearCodesMenuItem"), main.findChild<QAction *>("HelpContentsMenuItem"),
          main.findChild<QAction *>("AboutMenuItem"), main.findChild<QAction *>("UserListMenuItem")})
      command->trigger();
    // Picks the second COM port entry. The checks below expect the port to stay COM1 with the
    // first entry still checked.
    main.ComPortMenuItems()[1]->trigger();
    for (const QKeySequence &key : {QKeySequence("Ctrl+S"), QKeySequence("Ctrl+L"), QKeySequence("Ctrl+P"),
                                    QKeySequence("F1"), QKeySequence("Alt+F4"), QKeySequence("Ctrl+U")})
      QTest::keySequence(&main, key);
    // Closing the window and a second Get click are tried as well. Port.Opened staying at 1 shows
    // the second Get never started.
    main.close();
    main.findChild<QPushButton *>("GetButton")->click();
    QCoreApplication::processEvents();
  };
  // This single click starts the only Get; the hook makes every other attempt while it runs.
  main.findChild<QPushButton *>("GetButton")->click();

  EXPECT_EQ(Port.Opened, 1);
  EXPECT_EQ(SaveDialogShown, 0);
  EXPECT_EQ(OpenDialogShown, 0);
  EXPECT_TRUE(OpenedHelp.empty());
  EXPECT_FALSE(modalSeen);
  EXPECT_TRUE(main.isVisible());
  EXPECT_EQ(main.ComPort.Port(), "COM1");
  EXPECT_TRUE(main.ComPortMenuItems()[0]->isChecked());
  EXPECT_FALSE(QFile::exists(TempPath("busy.qor")));
  // Only the link's own message.
  EXPECT_EQ(Boxes.Shown.size(), 1u);
}

namespace {

// A code field holding user 1's code, being edited.
QLineEdit *EditDuplicateIntoFirstRow(TMain &main) {
  // User 1 gets "1234" and the same code is then typed into row 00, which is user 0, so leaving
  // the field must refuse it as a duplicate of User 001.
  main.Config().UserCodes[1].Code = "1234";
  main.ShowModel();
  main.show();
  QApplication::setActiveWindow(&main);
  auto *field = main.findChild<QWidget *>("FormPanel")->findChild<QLineEdit *>("CodeEdit00");
  // Returns null when the field is missing, so callers can ASSERT on the result instead of
  // crashing.
  if (!field)
    return nullptr;
  field->setFocus();
  QTest::keyClicks(field, "1234");
  return field;
}

} // namespace

TEST_F(MainWindowBusyTest, OpeningAMenuRunsTheFocusedFieldsExitCheckFirst) {
  TMain &main = Start();
  QLineEdit *field = EditDuplicateIntoFirstRow(main);
  ASSERT_NE(field, nullptr);
  // Emitting aboutToShow acts as opening the File menu without showing it.
  emit main.findChild<QMenu *>("FileMenu")->aboutToShow();
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "This code already exists as User 001.");
  // The refused code was not stored, so user 0 stays blank.
  EXPECT_TRUE(main.Config().UserCodes[0].IsBlank());
}

TEST_F(MainWindowBusyTest, RefusedFieldStopsTheSendBeforeAnythingIsSent) {
  TMain &main = Start();
  QLineEdit *field = EditDuplicateIntoFirstRow(main);
  ASSERT_NE(field, nullptr);
  main.findChild<QPushButton *>("SendUsersButton")->click();
  // Port.Opened stays 0: the field's check stopped the send before any link work began.
  EXPECT_EQ(Port.Opened, 0);
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Caption, "Code Error");
  EXPECT_EQ(main.focusWidget(), field);
}
