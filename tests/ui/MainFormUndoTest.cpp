// Undo and redo in the main window, driven as hands drive it: keys typed into the fields, lists
// chosen from with the keyboard, menu commands and their dialogs answered, then Ctrl+Z and
// Ctrl+Y.
#include "CodeEntryTestSupport.h"
#include "HistoryFormTestSupport.h"
#include "MainWindowFixture.h"
#include "support/WhenShown.h"
#include "ui/BatchAddForm.h"
#include "ui/ConfigUndo.h"
#include "ui/UserListForm.h"
#include "ui/WidgetHelpers.h"

#include "files/Backups.h"
#include "files/SettingsFile.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <functional>

namespace {

// A site with codes, modes, names and notes: what a mistaken command would lose.
TDecoderConfiguration Site() {
  // The site that site.qor holds: a QOR2 decoder of series 3, management code 1357, and users 1 to
  // 5 with Output 1 momentary. Output 2 is left as TUserCode starts it.
  TDecoderConfiguration config;
  config.SetIdentity(TDecoderType::QOR2, TDecoderSeries::Series3);
  config.Settings.SetManagementCode("1357");
  for (int user = 1; user <= 5; ++user) {
    TUserCode &code = config.UserCodes[user];
    // The user's digit repeated four times, so user 3 gets "3333". The loop keeps user between 1
    // and 5, so the character is always a digit.
    code.Code = std::string(4, char('0' + user));
    code.Output1Mode = omMomentary;
    code.Name = "Person " + std::to_string(user);
    code.Note = "Key " + std::to_string(user * 10);
  }
  return config;
}

class MainFormUndoTest : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // site.qor is what the window opens at start, through Options.Arguments. other.qor differs in
    // user 1 and in Door 1's DOTL time, so loading or restoring it changes the configuration.
    ASSERT_EQ(WriteSettingsFile(TempPath("site.qor"), Site()), TSaveResult::Saved);
    TDecoderConfiguration other = Site();
    // The fields follow the order Code, Output 1 mode, Output 2 mode, Name, Note, the same order
    // the expected user 3 uses further down.
    other.UserCodes[1] = TUserCode{"9999", omToggle, omToggle, "Someone else", ""};
    other.Settings.Output[0].DOTLTime = "300";
    ASSERT_EQ(WriteSettingsFile(TempPath("other.qor"), other), TSaveResult::Saved);
    Options.Arguments = {TempPath("site.qor")};
    Options.BackupsFolder = TempPath("backups");
    // The backup holds other.qor's configuration. Its Place is kept so that RestoreOtherBackup can
    // pick its line in the History window.
    const TBackupWrite backup = WriteBackup(Options.BackupsFolder, other, true);
    ASSERT_TRUE(backup.Written);
    OtherBackup = backup.Place;
  }

public:
  QString OtherBackup; // a backup holding other.qor's configuration
  // Restore from Backup opens the History window; the backup of other.qor is restored from it.
  void RestoreOtherBackup() {
    // The handler must be registered before the trigger below, because the History window appears
    // during that trigger. If the backup's line cannot be chosen, Close is clicked so the window
    // does not stay open.
    TWhenShown::Once(THistoryForm::staticMetaObject, [this](QWidget &window) {
      auto &history = static_cast<THistoryForm &>(window);
      if (ChooseBackupLine(history, OtherBackup))
        history.RestoreButton->click();
      else
        history.CloseButton->click();
    });
    Item("RestoreBackupMenuItem")->trigger();
  }
  // The fixture's AskOpenPath returns OpenPathAnswer, so a Load then opens this path without a
  // file dialog.
  void SetOpenPath(const QString &path) { OpenPathAnswer = path; }
  QString Path(const QString &name) const { return TempPath(name); }

  template <typename T = QWidget> T *Control(const QString &name) const {
    // Looks controls up by object name under "FormPanel". It returns null when no control has that
    // name.
    return Main->findChild<QWidget *>("FormPanel")->findChild<T *>(name);
  }
  // Row is a row of the grid, not a user number. Row r shows user (scroll bar value + r), so
  // Code(13) is User 013 only while the list is at the top.
  QLineEdit *Code(int row) const { return Control<QLineEdit>("CodeEdit" + TwoDigits(row)); }
  QAction *Item(const char *name) const { return Main->findChild<QAction *>(name); }
  QString Status() const { return Control<QLabel>("StatusPanel0")->text(); }

  // Tab takes the focus out of the field. Leaving is what stores the typing as one step, and
  // Settle lets the window's deferred handling of the focus change run.
  static void TypeAndLeave(QLineEdit *field, const QString &text) {
    TypeInto(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
    Settle();
  }
  // The list gets the focus as a click would give it, then Down selects the entry after the
  // current one.
  static void ChooseNext(QComboBox *list) {
    list->setFocus(Qt::MouseFocusReason);
    Settle();
    QTest::keyClick(list, Qt::Key_Down);
    Settle();
  }

  // The grid's rows and the settings panel show the model.
  void ExpectWindowShows(const TDecoderConfiguration &config) const {
    // The grid shows 15 rows starting at the scroll bar's value. Each list's index is compared
    // with the mode's enum value, so the lists hold their entries in enum order.
    const int top = Control<QScrollBar>("CodesScrollBar")->value();
    for (int row = 0; row < 15; ++row) {
      const TUserCode &user = config.UserCodes[top + row];
      EXPECT_EQ(Code(row)->text().toStdString(), user.Code) << "row " << row;
      EXPECT_EQ(Control<QComboBox>("OP1User" + TwoDigits(row))->currentIndex(), user.Output1Mode) << row;
      EXPECT_EQ(Control<QComboBox>("OP2User" + TwoDigits(row))->currentIndex(), user.Output2Mode) << row;
    }
    EXPECT_EQ(Control<QLineEdit>("ManagementCode")->text().toStdString(), config.Settings.ManagementCode());
    EXPECT_EQ(Control<QLineEdit>("OP1DOTLTime")->text().toStdString(), config.Settings.Output[0].DOTLTime);
    EXPECT_EQ(Control<QComboBox>("OP1DoorInput")->currentIndex(), config.Settings.Output[0].DoorInput);
    EXPECT_EQ(Control<QComboBox>("DecoderType")->currentText(), config.IsQOR2() ? "QOR2" : "QOR1");
  }
};

// One kind of step: what the hands do, and what the Edit menu then calls it.
struct TStepCase {
  // The test's name suffix, taken by the name generator at the end of INSTANTIATE_TEST_SUITE_P.
  const char *Name;
  // The words the Edit menu adds after "&Undo " and "&Redo " once this step has been taken.
  const char *Step;
  // Takes the step through the fixture's window. The test runs Settle after it.
  std::function<void(MainFormUndoTest &)> Act;
};

class UndoStepTest : public MainFormUndoTest, public ::testing::WithParamInterface<TStepCase> {};

// Edits one cell of the User List's table and closes the list with OK.
void EditNameInUserList(QDialog &dialog, int user, const QString &name) {
  // This assumes the modal dialog is the User List. The view shows the filter model, so the source
  // cell (the user's row, the Name column) is mapped into the filter before it is used.
  auto &list = static_cast<TUserList &>(dialog);
  const QModelIndex cell = list.Filter().mapFromSource(
      list.Users().index(user, list.Users().ColumnOf(TUserTableModel::TColumn::Name)));
  list.UsersView->setCurrentIndex(cell);
  // F2 opens the cell's editor, and Return commits the typed name. ASSERT_NE leaves the function
  // early if no editor opened.
  QTest::keyClick(list.UsersView, Qt::Key_F2);
  QWidget *editor = list.UsersView->indexWidget(cell);
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, name);
  QTest::keyClick(editor, Qt::Key_Return);
  Settle();
  QTest::mouseClick(list.OKButton, Qt::LeftButton);
}

// Each case takes one step from the freshly loaded site. The test then checks the Undo text,
// undoes, redoes, and at the end checks that Ctrl+Shift+Z redoes as Ctrl+Y does.
TEST_P(UndoStepTest, UndoPutsTheConfigurationBackAndRedoAppliesItAgain) {
  TMain &main = StartShown();
  const TDecoderConfiguration before = main.Config();
  ASSERT_FALSE(Item("UndoMenuItem")->isEnabled());

  GetParam().Act(*this);
  Settle();
  // The window manager gives the window back its activation when a dialog goes.
  QApplication::setActiveWindow(&main);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  const TDecoderConfiguration after = main.Config();
  // A step that changed nothing would make both undo checks pass trivially.
  ASSERT_FALSE(after == before) << "the step changed nothing";
  EXPECT_EQ(Item("UndoMenuItem")->text(), QString("&Undo ") + GetParam().Step);
  EXPECT_TRUE(Item("UndoMenuItem")->isEnabled());

  Press(QKeySequence("Ctrl+Z"));
  EXPECT_TRUE(main.Config() == before);
  ExpectWindowShows(before);
  EXPECT_EQ(Item("RedoMenuItem")->text(), QString("&Redo ") + GetParam().Step);
  // The step was the only one taken, so once it is undone nothing is left to undo.
  EXPECT_FALSE(Item("UndoMenuItem")->isEnabled()) << Item("UndoMenuItem")->text().toStdString();

  Press(QKeySequence("Ctrl+Y"));
  EXPECT_TRUE(main.Config() == after);
  ExpectWindowShows(after);

  Press(QKeySequence("Ctrl+Z"));
  // After undoing again, the second redo shortcut has to bring back the same configuration as
  // Ctrl+Y did.
  Press(QKeySequence("Ctrl+Shift+Z"));
  EXPECT_TRUE(main.Config() == after);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, UndoStepTest,
    ::testing::Values(
        TStepCase{"CodeTyped", "Change code of User 013",
                  [](MainFormUndoTest &test) { test.TypeAndLeave(test.Code(13), "1313"); }},
        TStepCase{"ModeChosen", "Change Door 1 mode of User 003",
                  [](MainFormUndoTest &test) { test.ChooseNext(test.Control<QComboBox>("OP1User03")); }},
        TStepCase{"SettingChosen", "Change Door 1 DOOR input",
                  [](MainFormUndoTest &test) { test.ChooseNext(test.Control<QComboBox>("OP1DoorInput")); }},
        TStepCase{
            "TimeTyped", "Change Door 1 DOTL time",
            [](MainFormUndoTest &test) { test.TypeAndLeave(test.Control<QLineEdit>("OP1DOTLTime"), "120"); }},
        TStepCase{"ManagementCodeTyped", "Change Management Code",
                  [](MainFormUndoTest &test) {
                    test.TypeAndLeave(test.Control<QLineEdit>("ManagementCode"), "4321");
                  }},
        TStepCase{"DecoderTypeChosen", "Change Decoder Type",
                  [](MainFormUndoTest &test) {
                    // Site is QOR2, so Up selects the entry above it in the list.
                    auto *type = test.Control<QComboBox>("DecoderType");
                    type->setFocus(Qt::MouseFocusReason);
                    QTest::keyClick(type, Qt::Key_Up);
                  }},
        TStepCase{"BatchAdd", "Batch Add",
                  [](MainFormUndoTest &test) {
                    // The handler is registered before the menu command that opens the dialog.
                    // selectAll makes each typed value replace the field's default: first user 20,
                    // 3 codes, starting at 7000.
                    WhenModalShown([](QDialog &dialog) {
                      auto &batch = static_cast<TBatchAdd &>(dialog);
                      batch.UserNoEdit->setFocus();
                      batch.UserNoEdit->selectAll();
                      QTest::keyClicks(batch.UserNoEdit, "20");
                      batch.NoCodesEdit->setFocus();
                      batch.NoCodesEdit->selectAll();
                      QTest::keyClicks(batch.NoCodesEdit, "3");
                      batch.StartCodeEdit->setFocus();
                      batch.StartCodeEdit->selectAll();
                      QTest::keyClicks(batch.StartCodeEdit, "7000");
                      QTest::mouseClick(batch.OKButton, Qt::LeftButton);
                    });
                    test.Item("BatchAddMenuItem")->trigger();
                  }},
        TStepCase{"ClearAllCodes", "Clear all codes",
                  [](MainFormUndoTest &test) { test.Item("ClearCodesMenuItem")->trigger(); }},
        TStepCase{"SetAllOutput1", "Set all Output 1",
                  [](MainFormUndoTest &test) {
                    // The entry is picked by the mode's enum value, so the submenu has to list the
                    // modes in enum order. Site's users 1 to 5 are momentary, so Toggle changes
                    // them.
                    QMenu *sub = test.Item("SetOP1MenuItem")->menu();
                    sub->actions().at(omToggle)->trigger();
                  }},
        TStepCase{"UserList", "User List",
                  [](MainFormUndoTest &) {
                    // The User List opens with Ctrl+U. User 4's name is replaced before the list
                    // is closed with OK.
                    WhenModalShown([](QDialog &dialog) { EditNameInUserList(dialog, 4, "Dana Scully"); });
                    Press(QKeySequence("Ctrl+U"));
                  }},
        TStepCase{
            "ImportCsv", "Import CSV",
            [](MainFormUndoTest &test) {
              // One semicolon-separated record with CRLF line ends, for user 7, who is blank in
              // Site.
              const QString csv = test.Path("staff.csv");
              QFile file(csv);
              ASSERT_TRUE(file.open(QIODevice::WriteOnly));
              file.write("User;Code;Name\r\n7;7777;Imported Person\r\n");
              file.close();
              WhenModalShown([csv](QDialog &dialog) {
                auto &list = static_cast<TUserList &>(dialog);
                // The file dialog opens while the User List is open, so its handler is registered
                // inside the list's handler, before Import is clicked.
                TWhenShown::Once(QFileDialog::staticMetaObject, [csv](QWidget &window) {
                  auto &files = static_cast<QFileDialog &>(window);
                  files.selectFile(csv);
                  static_cast<QDialog &>(files).accept(); // QFileDialog::accept, which takes the chosen file
                });
                QTest::mouseClick(list.ImportButton, Qt::LeftButton);
                QTest::mouseClick(list.OKButton, Qt::LeftButton);
              });
              Press(QKeySequence("Ctrl+U"));
            }},
        TStepCase{"LoadSettings", "Load Settings",
                  [](MainFormUndoTest &test) {
                    // other.qor differs in user 1 and in the DOTL time, so the Load changes the
                    // configuration.
                    test.SetOpenPath(test.Path("other.qor"));
                    Press(QKeySequence("Ctrl+L"));
                  }},
        TStepCase{"RestoreBackup", "Restore from Backup",
                  [](MainFormUndoTest &test) { test.RestoreOtherBackup(); }}),
    [](const auto &testInfo) { return std::string(testInfo.param.Name); });

// The mistake of the morning: Clear all codes, and Ctrl+Z brings back codes, names and notes.
TEST_F(MainFormUndoTest, UndoAfterClearAllCodesBringsBackCodesNamesAndNotes) {
  // No confirmation is answered here, so the codes are cleared as soon as the command runs.
  TMain &main = StartShown();
  Item("ClearCodesMenuItem")->trigger();
  Settle();
  ASSERT_TRUE(main.Config().UserCodes[3].IsBlank());
  EXPECT_EQ(Item("UndoMenuItem")->text(), "&Undo Clear all codes");
  // After one step, Redo has nothing to name and stays disabled.
  EXPECT_EQ(Item("RedoMenuItem")->text(), "&Redo");
  EXPECT_FALSE(Item("RedoMenuItem")->isEnabled());

  Press(QKeySequence("Ctrl+Z"));
  // Output 2 was never set in Site, so omDisabled is what the loaded site holds for it.
  EXPECT_EQ(main.Config().UserCodes[3], (TUserCode{"3333", omMomentary, omDisabled, "Person 3", "Key 30"}));
  EXPECT_EQ(Code(3)->text(), "3333");
  // The restored name also reaches the field's status tip, not only the model.
  EXPECT_EQ(Code(3)->statusTip(), "Code for User 003 - Person 3");
  EXPECT_EQ(Item("UndoMenuItem")->text(), "&Undo");
  EXPECT_EQ(Item("RedoMenuItem")->text(), "&Redo Clear all codes");
  // Back as it was loaded: nothing to save.
  EXPECT_FALSE(main.HasUnsavedChanges());
}

// Typing not yet stored is the field's own to undo; once stored, Ctrl+Z is the window's.
TEST_F(MainFormUndoTest, CtrlZInAFieldWithUnstoredTypingActsInTheField) {
  TMain &main = StartShown();
  TypeAndLeave(Control<QLineEdit>("ManagementCode"), "2468");
  ASSERT_EQ(main.Config().Settings.ManagementCode(), "2468");

  // No Tab: "98" stays unstored in the field, so the management code change is the window's only
  // step.
  TypeInto(Code(9), "98");
  Press(QKeySequence("Ctrl+Z"));
  EXPECT_EQ(Code(9)->text(), "");
  EXPECT_EQ(QApplication::focusWidget(), Code(9));
  // The window's step is still in place here; the Ctrl+Z acted on the field alone.
  EXPECT_EQ(main.Config().Settings.ManagementCode(), "2468") << "the window's step was undone";

  // The typing is undone: the next Ctrl+Z is the window's.
  Press(QKeySequence("Ctrl+Z"));
  EXPECT_EQ(Code(9)->text(), "");
  EXPECT_EQ(main.Config().Settings.ManagementCode(), "1357");
  EXPECT_EQ(Control<QLineEdit>("ManagementCode")->text(), "1357");
}

// A stored code in the field that still has the focus: Ctrl+Z undoes the step, not the typing.
TEST_F(MainFormUndoTest, CtrlZAfterACommandStoredTheFieldUndoesTheStep) {
  TMain &main = StartShown();
  // Without leaving the field, the code is still unstored. SavePathAnswer lets the save dialog
  // return a path.
  TypeInto(Code(12), "1212");
  SavePathAnswer = TempPath("saved.qor");
  Press(QKeySequence("Ctrl+S")); // stores the code first
  ASSERT_EQ(main.Config().UserCodes[12].Code, "1212");
  EXPECT_EQ(Item("UndoMenuItem")->text(), "&Undo Change code of User 012");
  Press(QKeySequence("Ctrl+Z"));
  // Undo names the code change rather than the save, and undoing it blanks User 012 again.
  EXPECT_TRUE(main.Config().UserCodes[12].IsBlank());
  EXPECT_EQ(Code(12)->text(), "");
}

// Undo is a command like any other: an unfinished code holds it back.
TEST_F(MainFormUndoTest, UndoIsHeldBackByAnUnfinishedCode) {
  // "12" has two characters, one short of the three a code needs. The menu command is triggered
  // directly, because Ctrl+Z in the field would act on the field's own typing.
  TMain &main = StartShown();
  Item("ClearCodesMenuItem")->trigger();
  TypeInto(Code(4), "12");
  Item("UndoMenuItem")->trigger();
  Settle();
  EXPECT_TRUE(main.Config().UserCodes[3].IsBlank());
  // The command is refused: user 3 stays cleared and the focus returns to the unfinished code.
  EXPECT_EQ(QApplication::focusWidget(), Code(4));
  EXPECT_EQ(Status(), "User 004's code holds the command back: a code has at least 3 characters");
}

// Typing in the management code is one step however many keys it took, until it is left.
TEST_F(MainFormUndoTest, OneEditOfAFieldIsOneStep) {
  // Each TypeAndLeave ends with Tab, so the two edits make two steps. Two undos go back through
  // 24680 to Site's 1357, with none left after that.
  TMain &main = StartShown();
  TypeAndLeave(Control<QLineEdit>("ManagementCode"), "24680");
  TypeAndLeave(Control<QLineEdit>("ManagementCode"), "97531");
  Press(QKeySequence("Ctrl+Z"));
  EXPECT_EQ(main.Config().Settings.ManagementCode(), "24680");
  Press(QKeySequence("Ctrl+Z"));
  EXPECT_EQ(main.Config().Settings.ManagementCode(), "1357");
  EXPECT_FALSE(Item("UndoMenuItem")->isEnabled());
}

// The Edit menu's mnemonic is the "i": Alt+E still moves to the Series list.
TEST_F(MainFormUndoTest, AltEMovesToTheSeriesListAndAltIOpensTheEditMenu) {
  StartShown();
  Code(3)->setFocus(Qt::MouseFocusReason);
  Settle();
  // Alt+E reaches the Series list even though the Edit menu exists, because the menu's mnemonic is
  // I.
  QTest::keyClick(Code(3), Qt::Key_E, Qt::AltModifier);
  Settle();
  EXPECT_EQ(QApplication::focusWidget(), Control<QComboBox>("DecoderSeries"));

  QString opened;
  // The closer stays registered while it lives. It records which menu opened and closes it;
  // qWaitFor then allows up to five seconds for the popup to show.
  const TWhenShown closer(QMenu::staticMetaObject, [&opened](QWidget &menu) {
    opened = menu.objectName();
    menu.close();
  });
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&opened] { return !opened.isEmpty(); }, 5000));
  EXPECT_EQ(opened, "EditMenu");
}

TEST_F(MainFormUndoTest, LoadOverUnsavedChangesSaysUndoBringsThemBack) {
  TMain &main = StartShown();
  // Nothing has been edited since start, so this Load must not report replaced changes.
  OpenPathAnswer = TempPath("other.qor");
  Press(QKeySequence("Ctrl+L"));
  EXPECT_NE(Status(), UnsavedChangesReplacedText) << "nothing unsaved was replaced";

  // The edit is stored before the second Load. Undoing that Load brings back both the code and the
  // unsaved state.
  TypeAndLeave(Code(6), "6060");
  OpenPathAnswer = TempPath("site.qor");
  Press(QKeySequence("Ctrl+L"));
  EXPECT_EQ(Status(), "Your unsaved changes were replaced: Edit > Undo brings them back.");
  Press(QKeySequence("Ctrl+Z"));
  EXPECT_EQ(main.Config().UserCodes[6].Code, "6060");
  EXPECT_TRUE(main.HasUnsavedChanges());
}

} // namespace

// --- A Get against the virtual decoder ---

namespace {

// The virtual decoder on a pseudo-terminal, for as long as the object lives.
class TVirtualDecoder {
public:
  // Port_ stays empty on each failure: no executable, no start within five seconds, or no line
  // within five seconds of a read. The simulator's first output line is taken as its port name.
  TVirtualDecoder() {
    const QString sim = QString(KEBQOR_BINARY_DIR) + "/src/apps/kebqor-sim";
    if (!QFileInfo(sim).isExecutable())
      return;
    Process_.start(sim, {"--type", "QOR2", "--series", "3", "--sample-users", "12"});
    if (!Process_.waitForStarted(5000))
      return;
    while (!Process_.canReadLine())
      if (!Process_.waitForReadyRead(5000))
        return;
    Port_ = QString::fromLocal8Bit(Process_.readLine()).trimmed();
  }
  ~TVirtualDecoder() {
    // Terminate first, then kill if the process has not finished within three seconds, and wait
    // again so it has ended before the QProcess goes.
    if (Process_.state() == QProcess::NotRunning)
      return;
    Process_.terminate();
    if (!Process_.waitForFinished(3000))
      Process_.kill();
    Process_.waitForFinished(3000);
  }
  TVirtualDecoder(const TVirtualDecoder &) = delete;
  TVirtualDecoder &operator=(const TVirtualDecoder &) = delete;

  // Empty when it could not be started.
  const QString &Port() const { return Port_; }

private:
  QProcess Process_;
  QString Port_;
};

class GetUndoTest : public MainFormUndoTest {
protected:
  // Decoder is a member, so the simulator is already running when SetUp starts. Ports holds only
  // its port, and Arguments is cleared so site.qor is not opened at start.
  void SetUp() override {
    MainFormUndoTest::SetUp();
    if (Decoder.Port().isEmpty())
      GTEST_SKIP() << "kebqor-sim is not built";
    Options.Ports = QStringList{Decoder.Port()};
    Options.Arguments.clear();
  }
  // Main is destroyed here, so the window goes before the members are destroyed and Decoder stops
  // the simulator.
  void TearDown() override { Main.reset(); }

  TVirtualDecoder Decoder;
};

} // namespace

TEST_F(GetUndoTest, UndoOfAGetOverUnsavedChangesBringsThemBack) {
  TMain &main = StartShown();
  // An unsaved edit, so the Get replaces changes the user has not saved.
  TypeAndLeave(Code(6), "6060");
  const TDecoderConfiguration edited = main.Config();

  QTest::mouseClick(Control<QPushButton>("GetButton"), Qt::LeftButton);
  Settle();
  // The streamed text is evaluated only when the assertion fails, that is when Shown is not empty,
  // so front() has a box to return.
  ASSERT_TRUE(Boxes.Shown.empty()) << Boxes.Shown.front().Text.toStdString();
  const TDecoderConfiguration got = main.Config();
  ASSERT_TRUE(got.IsQOR2());
  EXPECT_TRUE(Status().startsWith("Your unsaved changes were replaced: Edit > Undo brings them back. Read "))
      << Status().toStdString();
  EXPECT_EQ(Item("UndoMenuItem")->text(), "&Undo Get");

  Press(QKeySequence("Ctrl+Z"));
  EXPECT_TRUE(main.Config() == edited);
  ExpectWindowShows(edited);
  EXPECT_EQ(Code(6)->text(), "6060");
  EXPECT_TRUE(main.HasUnsavedChanges());
  // Nothing had been seen at a decoder before the Get: a Send writes the edits as they stand.
  EXPECT_EQ(main.SendOrigin(), nullptr);

  Press(QKeySequence("Ctrl+Y"));
  EXPECT_TRUE(main.Config() == got);
  ExpectWindowShows(got);
  EXPECT_FALSE(main.HasUnsavedChanges());
  // Redo sets the origin again to the configuration that was read.
  ASSERT_NE(main.SendOrigin(), nullptr);
  EXPECT_TRUE(*main.SendOrigin() == got);
}

// After a Get, a Load leaves no origin; undoing the Load gives back the one the Get left.
TEST_F(GetUndoTest, UndoOfALoadGivesBackTheOriginOfTheGet) {
  // The Get leaves nothing unsaved, so the following Load must not report replaced changes.
  TMain &main = StartShown();
  QTest::mouseClick(Control<QPushButton>("GetButton"), Qt::LeftButton);
  Settle();
  const TDecoderConfiguration got = main.Config();
  OpenPathAnswer = TempPath("other.qor");
  Press(QKeySequence("Ctrl+L"));
  ASSERT_EQ(main.SendOrigin(), nullptr);
  EXPECT_NE(Status(), UnsavedChangesReplacedText);

  Press(QKeySequence("Ctrl+Z"));
  // Undoing the Load restores both the configuration and the origin the Get had left.
  ASSERT_NE(main.SendOrigin(), nullptr);
  EXPECT_TRUE(*main.SendOrigin() == got);
  EXPECT_TRUE(main.Config() == got);
}
