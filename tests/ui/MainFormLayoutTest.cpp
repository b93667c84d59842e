/*
 * Checks the main window's fixed layout against tables: each top-level control's parent, geometry,
 * status hint and caption, each menu action's caption, shortcut and hint, the order of items in
 * each menu, and the tab order through the form. Every test starts a window through the fixture's
 * Start and then looks controls up by object name with findChild, so renaming a widget breaks
 * these checks as surely as moving it does. The status bar tests drive the hint panel with enter
 * and status-tip events, and drive the port panel through the window's ComPort events, including
 * the smaller font used for long port names.
 */
#include "MainWindowFixture.h"
#include "ui/PortMenuCaptions.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusTipEvent>

namespace {

// One expected top-level control: its object name, its geometry inside FormPanel, its button text
// or group box title, and its status tip. Caption is null only for the status bar and progress
// bar, and the test compares it only for buttons and group boxes, which always have one here.
struct TControlPlace {
  const char *Name;
  QRect Place;
  const char *Caption;
  const char *Hint;
};

// Each rectangle is QRect(x, y, width, height), so GetButton spans x 4 to 120 (4 + 117 - 1). The
// six buttons sit in two rows of three at y 4 and 35, in columns at x 4, 134 and 264, with the
// group boxes below and the status and progress bars along the bottom edge.
const TControlPlace TopLevelControls[] = {
    {"GetButton", {4, 4, 117, 25}, "&Get Settings && Users", "Gets User Codes and Settings from QOR"},
    {"GetSettingsButton", {134, 4, 117, 25}, "Get Settings Only", "Gets Settings from QOR"},
    {"GetUsersButton", {264, 4, 117, 25}, "Get Users Only", "Gets User Codes from QOR"},
    {"SendButton", {4, 35, 117, 25}, "&Send Settings && Users", "Sends User Codes and Settings to QOR"},
    {"SendSettingsButton", {134, 35, 117, 25}, "Send Settings Only", "Sends Settings to QOR"},
    {"SendUsersButton", {264, 35, 117, 25}, "Send Users Only", "Sends User Codes to QOR"},
    {"OutputSettingsGroupBox", {3, 66, 358, 272}, "&Output Settings", ""},
    {"Series3GroupBox", {4, 337, 358, 120}, "Series &3 Options", ""},
    {"CodesGroupBox", {367, 65, 321, 392}, "Co&des", ""},
    {"StatusBar", {4, 460, 533, 19}, nullptr, ""},
    {"ProgressBar", {539, 462, 149, 17}, nullptr, ""},
};

// One expected menu action, found by object name among all the window's QActions. An empty
// Shortcut becomes an empty QKeySequence, which equals the shortcut of an action that has none.
struct TMenuItem {
  const char *Name;
  const char *Caption;
  const char *Shortcut;
  const char *Hint;
};

// The last five rows are the menu bar headings, so FindAction must find a QAction carrying each
// menu's name as well as the QMenu itself. The User List caption ends in a single ellipsis
// character, not three dots, and text() must match it exactly.
const TMenuItem MenuItems[] = {
    {"LoadSettingsMenuItem", "&Load Settings", "Ctrl+L",
     "Loads previously saved decoder settings from a file"},
    {"SaveSettingsMenuItem", "&Save Settings", "Ctrl+S",
     "Saves current decoder settings and codes to a file"},
    {"CompareMenuItem", "Co&mpare with Decoder", "",
     "Compares the settings and codes in the window with those in the QOR"},
    {"PrintSettingsMenuItem", "&Print Settings", "Ctrl+P", "Prints the current decoder settings"},
    {"ExitMenuItem", "E&xit", "Alt+F4", "Exits KEB QOR Programmer software"},
    {"UndoMenuItem", "&Undo", "Ctrl+Z", "Undoes the last change of the settings or codes"},
    {"RedoMenuItem", "&Redo", "Ctrl+Y", "Redoes the change last undone"},
    {"SetOP1MenuItem", "Set all Output &1 to", "", "Sets output 1 for all codes to..."},
    {"SetOP2MenuItem", "Set all Output &2 to", "", "Sets output 2 for all codes to..."},
    {"BulkAddMenuItem", "&Bulk Add", "", "Allows a batch of codes to be added through the KEB"},
    {"BatchAddMenuItem", "Batch &Add", "", "Allows a batch of sequential codes to be added"},
    {"ClearCodesMenuItem", "&Clear all codes", "", "Clears all user codes and resets outputs to Disabled"},
    {"UserListMenuItem", "User &List\u2026", "Ctrl+U",
     "Lists the users with their names and notes to find, edit, import and export them"},
    {"HelpContentsMenuItem", "&Contents", "F1", "Displays help information"},
    {"AboutMenuItem", "&About", "", "Displays version and copyright information"},
    {"FileMenu", "&File", "", "File Menu"},
    {"EditMenu", "Ed&it", "", "Edit Menu"},
    {"CodesMenu", "&Codes", "", "Codes Menu"},
    {"ComPortMenu", "Com&Port", "", "Select COM Port menu"},
    {"HelpMenu", "&Help", "", "Help Menu"},
};

// Returns the first match in findChildren order, so when two actions share a name only the one
// found first is checked; null when none matches, which the caller turns into a failed ASSERT.
QAction *FindAction(TMain &main, const char *name) {
  for (QAction *action : main.findChildren<QAction *>())
    if (action->objectName() == name)
      return action;
  return nullptr;
}

} // namespace

TEST_F(MainWindowTest, WindowHasItsCaptionAndFixedClientArea) {
  TMain &main = Start();
  main.show();
  // A new window has no file yet (MainFormTitleAndSaveTest has the rest).
  EXPECT_EQ(main.windowTitle(), "Untitled[*] - KEB QOR Programmer v2");
  // FormPanel is the client area; at 692 by 481 it just holds the codes box, whose right edge is x
  // 687 (367 + 321 - 1), and the progress bar, whose bottom edge is y 478 (462 + 17 - 1).
  EXPECT_EQ(main.findChild<QWidget *>("FormPanel")->size(), QSize(692, 481));
  // Equal minimum and maximum sizes, together with the missing maximize hint, keep the window at
  // one size.
  EXPECT_EQ(main.minimumSize(), main.maximumSize());
  EXPECT_FALSE(main.windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(MainWindowTest, TopLevelControlsStandAtTheirPlacesWithTheirTexts) {
  TMain &main = Start();
  for (const TControlPlace &control : TopLevelControls) {
    SCOPED_TRACE(control.Name);
    // The lookup starts under FormPanel, and the next check requires a direct child, so a control
    // nested inside another widget fails even at the right place.
    auto *widget = main.findChild<QWidget *>("FormPanel")->findChild<QWidget *>(control.Name);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget(), main.findChild<QWidget *>("FormPanel"));
    EXPECT_EQ(widget->geometry(), control.Place);
    EXPECT_EQ(widget->statusTip(), control.Hint);
    // Hints must show only in the status bar, never as tooltips.
    EXPECT_TRUE(widget->toolTip().isEmpty());
    // Only buttons and group boxes have a caption to compare; the status and progress bars are
    // checked for place and hint alone.
    if (auto *button = qobject_cast<QPushButton *>(widget)) {
      EXPECT_EQ(button->text(), control.Caption);
    }
    if (auto *box = qobject_cast<QGroupBox *>(widget)) {
      EXPECT_EQ(box->title(), control.Caption);
    }
  }
  EXPECT_EQ(main.findChild<QProgressBar *>("ProgressBar")->minimum(), 0);
  // The 0 to 1000 range gives progress a thousand steps.
  EXPECT_EQ(main.findChild<QProgressBar *>("ProgressBar")->maximum(), 1000);
}

TEST_F(MainWindowTest, StatusBarHasA420PixelHintPanelAndThePortPanel) {
  TMain &main = Start();
  EXPECT_EQ(main.findChild<QLabel *>("StatusPanel0")->width(), 420);
  // QRect::right is inclusive, so a right edge of width - 1 means panel 1 reaches the status bar's
  // last pixel column, whatever width panel 0 takes.
  EXPECT_EQ(main.findChild<QLabel *>("StatusPanel1")->geometry().right(),
            main.findChild<QWidget *>("StatusBar")->width() - 1);
  // Port names are centred in panel 1.
  EXPECT_TRUE(main.findChild<QLabel *>("StatusPanel1")->alignment() & Qt::AlignHCenter);
}

TEST_F(MainWindowTest, MenuItemsHaveTheirCaptionsShortcutsAndHints) {
  TMain &main = Start();
  for (const TMenuItem &item : MenuItems) {
    SCOPED_TRACE(item.Name);
    QAction *action = FindAction(main, item.Name);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), item.Caption);
    // QKeySequence parses the portable text, so "Alt+F4" must be set as exactly that combination,
    // not an equivalent written another way.
    EXPECT_EQ(action->shortcut(), QKeySequence(item.Shortcut));
    EXPECT_EQ(action->statusTip(), item.Hint);
  }
}

TEST_F(MainWindowTest, MenusHoldTheirItemsInOrder) {
  TMain &main = Start();
  // Names a menu's actions in order, writing "-" for each separator so the expected lists also fix
  // where separators fall; a submenu appears under the name of its own action, as RecentFilesMenu
  // does.
  const auto names = [](QMenu *menu) {
    QStringList list;
    for (QAction *action : menu->actions())
      list << (action->isSeparator() ? QString("-") : action->objectName());
    return list;
  };
  EXPECT_EQ(names(main.findChild<QMenu *>("FileMenu")),
            (QStringList{"LoadSettingsMenuItem", "SaveSettingsMenuItem", "SaveSettingsAsMenuItem",
                         "RecentFilesMenu", "RestoreBackupMenuItem", "HistoryMenuItem", "CompareMenuItem",
                         "DecoderDetailsMenuItem", "-", "VerifyAfterSendMenuItem", "BackupBeforeSendMenuItem",
                         "ReviewBeforeSendMenuItem", "-", "PrintSettingsMenuItem", "-", "ExitMenuItem"}));
  EXPECT_EQ(names(main.findChild<QMenu *>("EditMenu")), (QStringList{"UndoMenuItem", "RedoMenuItem"}));
  EXPECT_EQ(names(main.findChild<QMenu *>("CodesMenu")),
            (QStringList{"SetOP1MenuItem", "SetOP2MenuItem", "BulkAddMenuItem", "BatchAddMenuItem",
                         "ClearCodesMenuItem", "-", "UserListMenuItem"}));
  EXPECT_EQ(names(main.findChild<QMenu *>("HelpMenu")),
            (QStringList{"HelpContentsMenuItem", "-", "AboutMenuItem"}));
  // Headings are compared by text, not name, so their accelerator letters (Ed&it, Com&Port) are
  // part of the check.
  QStringList headings;
  for (QAction *action : main.menuBar()->actions())
    headings << action->text();
  EXPECT_EQ(headings, (QStringList{"&File", "Ed&it", "&Codes", "Com&Port", "&Help"}));
}

TEST_F(MainWindowTest, SetAllSubmenusOfferTheThreeModes) {
  TMain &main = Start();
  // Both Set all Output items must carry a submenu with the same three modes. The final check
  // shows that a mode's hint is its heading's hint with the trailing dots replaced by the mode
  // name.
  for (QAction *heading :
       {main.findChild<QAction *>("SetOP1MenuItem"), main.findChild<QAction *>("SetOP2MenuItem")}) {
    ASSERT_NE(heading->menu(), nullptr);
    QStringList captions;
    for (QAction *action : heading->menu()->actions())
      captions << action->text();
    EXPECT_EQ(captions, (QStringList{"&Disabled", "&Momentary", "&Toggle"}));
  }
  EXPECT_EQ(main.findChild<QAction *>("SetOP2MenuItem")->menu()->actions()[2]->statusTip(),
            "Sets output 2 for all codes to Toggle");
}

TEST_F(MainWindowTest, TopLevelTabOrderRunsThroughTheButtonsThenTheIdentity) {
  TMain &main = Start();
  const QStringList expected{"GetButton",   "GetSettingsButton",  "GetUsersButton",
                             "SendButton",  "SendSettingsButton", "SendUsersButton",
                             "DecoderType", "DecoderSeries",      "ManagementCode"};
  QStringList order;
  // Walks the focus chain from GetButton, skipping widgets that take no Tab focus. The inner loop
  // also stops on reaching GetButton again, so a chain with only five stops records GetButton as
  // the sixth entry and the comparison fails instead of looping forever.
  QWidget *w = main.findChild<QPushButton *>("GetButton");
  for (int i = 0; i < expected.size(); ++i) {
    order << w->objectName();
    do
      w = w->nextInFocusChain();
    while (!(w->focusPolicy() & Qt::TabFocus) && w != main.findChild<QPushButton *>("GetButton"));
  }
  EXPECT_EQ(order, expected);
}

TEST_F(MainWindowTest, HintsShowInStatusPanel0) {
  TMain &main = Start();
  main.show();
  // The point lies inside the button. A widget with a status tip turns the enter event into a
  // status-tip event that travels up to the window, which shows it in panel 0 and keeps it as
  // CurrentHint.
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QApplication::sendEvent(main.findChild<QPushButton *>("SendUsersButton"), &enter);
  EXPECT_EQ(main.findChild<QLabel *>("StatusPanel0")->text(), "Sends User Codes to QOR");
  EXPECT_EQ(main.CurrentHint(), "Sends User Codes to QOR");

  // A status-tip event sent straight to the menu bar stands for a hovered menu item and must reach
  // panel 0 the same way.
  QStatusTipEvent menuHint("Displays help information");
  QApplication::sendEvent(main.menuBar(), &menuHint);
  EXPECT_EQ(main.findChild<QLabel *>("StatusPanel0")->text(), "Displays help information");
}

TEST_F(MainWindowTest, PortEventsShowTheConnectedStateInPanel1) {
  TMain &main = Start();
  // The fixture's port shows as COM1: opening appends " - Connected" and closing leaves the bare
  // name.
  main.ComPort.OnAfterOpen();
  EXPECT_EQ(main.findChild<QLabel *>("StatusPanel1")->text(), "COM1 - Connected");
  main.ComPort.OnAfterClose();
  EXPECT_EQ(main.findChild<QLabel *>("StatusPanel1")->text(), "COM1");
}

// Panel 1 keeps its place; a long port name is shown whole, in a smaller font when it must be.
TEST_F(MainWindowTest, LongPortNamesShowWholeInPanel1) {
  TMain &main = Start();
  main.show();
  const QFont normal = main.findChild<QLabel *>("StatusPanel1")->font();
  int tooLongInTheNormalFont = 0;
  // The names run from the shortest to the longest, and each must be shown in full, with
  // PortDisplayName giving the expected text.
  for (const char *port :
       {"COM1", "/dev/ttyS0", "/dev/ttyUSB0", "/dev/pts/12", "/dev/ttyACM10", "/dev/ttyUSB127"}) {
    main.ComPort.SetPort(port);
    main.ComPort.OnAfterOpen();
    const QLabel &panel = *main.findChild<QLabel *>("StatusPanel1");
    const QString shown = PortDisplayName(port) + " - Connected";
    EXPECT_EQ(panel.text(), shown);
    // contentsRect leaves out the label's frame and margins, so the text has to fit the area that
    // actually draws it.
    EXPECT_LE(QFontMetrics(panel.font()).horizontalAdvance(shown), panel.contentsRect().width()) << port;
    // Counts the names that would overflow in the normal font; if none did, the shrink was never
    // exercised and the test ends as skipped rather than passed.
    if (QFontMetrics(normal).horizontalAdvance(shown) > panel.contentsRect().width())
      ++tooLongInTheNormalFont;
  }
  // Returning to a short name must bring back the normal font and keep the panel's right edge, so
  // the shrink is undone and does not persist.
  main.ComPort.SetPort("COM1");
  main.ComPort.OnAfterOpen();
  EXPECT_EQ(main.findChild<QLabel *>("StatusPanel1")->font(), normal); // a short name keeps the normal font
  EXPECT_EQ(main.findChild<QLabel *>("StatusPanel1")->geometry().right(),
            main.findChild<QWidget *>("StatusBar")->width() - 1);
  if (tooLongInTheNormalFont == 0)
    GTEST_SKIP() << "the fonts here fit every name in the normal size: nothing needed shrinking";
}

// After the management code the Tab key runs through the output settings, then the series 3
// options, then the codes, each group's controls together.
TEST_F(MainWindowTest, TabOrderVisitsTheThreeGroupsInTurn) {
  TMain &main = Start();
  QWidget *start = main.findChild<QWidget *>("FormPanel")->findChild<QWidget *>("ManagementCode");
  ASSERT_NE(start, nullptr);
  const std::vector<QGroupBox *> groups{main.findChild<QGroupBox *>("OutputSettingsGroupBox"),
                                        main.findChild<QGroupBox *>("Series3GroupBox"),
                                        main.findChild<QGroupBox *>("CodesGroupBox")};
  std::vector<int> visited; // group index of each tab stop in turn, changes only
  // Walks the focus chain once round from ManagementCode, keeping only tab stops inside FormPanel,
  // and records a group's index only when it differs from the last recorded one. A stop outside
  // the three groups records nothing and does not break a run. If an output control came after the
  // codes, the result would be {0, 1, 2, 0} and fail.
  for (QWidget *w = start->nextInFocusChain(); w != start; w = w->nextInFocusChain()) {
    if (!(w->focusPolicy() & Qt::TabFocus) || !main.findChild<QWidget *>("FormPanel")->isAncestorOf(w))
      continue;
    for (int g = 0; g < 3; ++g)
      if (groups[g]->isAncestorOf(w) && (visited.empty() || visited.back() != g))
        visited.push_back(g);
    // GetButton is where the chain wraps back to the top row, so the walk ends there.
    if (main.findChild<QPushButton *>("GetButton") == w)
      break;
  }
  EXPECT_EQ(visited, (std::vector<int>{0, 1, 2}));
}
