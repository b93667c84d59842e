// Every shortcut of the main window does its command wherever the focus is, and the field with
// the focus keeps its text: a line edit's own editing keys (Ctrl+U erases the line) never
// swallow a shortcut of the window.
//
// A new shortcut is one more row of ShortcutRows: its key and how to count that its command ran
// (Undo: the code a Clear all codes took is back; Redo: gone again; History: its window came).
// It then meets every kind of field below.
//
// Which keys a line edit claims depends on the platform's key bindings: on X11 Ctrl+U erases
// the line, on the offscreen platform the tests run on it does not. The "Claimed" row gives the
// window a command on Ctrl+A, which every line edit claims (select all), so that the table
// shows the fault on any platform.
#include "MainWindowFixture.h"
#include "files/SettingsFile.h"
#include "support/FileBytes.h"
#include "support/WhenShown.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

#include <functional>
#include <optional>
#include <string>

namespace {

class ShortcutsEverywhereTest;

struct TShortcutRow {
  const char *Name;
  const char *Key;
  // How many times the shortcut's command has run so far.
  std::function<int(const ShortcutsEverywhereTest &)> Runs;
  // What gives the command something to do (a step to undo); may be empty.
  std::function<void(ShortcutsEverywhereTest &)> Prepare = {};
};

struct TFieldKind {
  const char *Name;
  const char *Widget; // object name in the window; empty: the focus is nowhere
  const char *Text;   // what the field holds; empty for a list
};

const TFieldKind FieldKinds[] = {
    {"CodeField", "CodeEdit05", "4321"},
    {"EmptyCodeField", "CodeEdit14", ""},
    {"ManagementCode", "ManagementCode", "97531"},
    {"TimeField", "OP1DOTLTime", "60"},
    {"ModeList", "OP1User05", ""},
    {"SettingList", "OP1AutoRelock", ""},
    {"Nowhere", "", ""},
};

class ShortcutsEverywhereTest : public MainWindowTest,
                                public ::testing::WithParamInterface<std::tuple<TShortcutRow, TFieldKind>> {
protected:
  // The fields' texts come from a loaded file, so that the window has nothing unsaved and
  // Exit asks nothing.
  void SetUp() override {
    MainWindowTest::SetUp();
    Touch(QDir(HelpDir.path()).filePath("index.html"));
    TDecoderConfiguration config;
    config.UserCodes[5].Code = "4321";
    config.Settings.SetManagementCode("97531");
    ASSERT_TRUE(PutFileBytes(TempPath("site.qor"), SettingsFileBytes(config)));
    Options.Arguments = QStringList{TempPath("site.qor")};
  }
  static void Touch(const QString &path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }

public:
  int SaveDialogs() const { return SaveDialogShown; }
  // Save writes to the loaded file without asking; the test takes it away first.
  int SavesInPlace() const { return QFile::exists(TempPath("site.qor")) ? 1 : 0; }
  int OpenDialogs() const { return OpenDialogShown; }
  int HelpPages() const { return int(OpenedHelp.size()); }
  int Dialogs(const char *name) const { return int(DialogsShown.count(name)); }
  int Closed() const { return Main && !Main->isVisible() ? 1 : 0; }
  int ClaimedKeyCommands() const { return ClaimedKeyRuns; }
  // A step out of sight of the fields: user 020's code, recorded as the window records a change.
  void ChangeUser20() {
    Main->Config().UserCodes[20].Code = "2020";
    Main->RecordStep("Change code of User 020");
  }
  int User20Is(const char *code) const { return Main->Config().UserCodes[20].Code == code ? 1 : 0; }
  void Undo() { Main->findChild<QAction *>("UndoMenuItem")->trigger(); }

protected:
  QStringList DialogsShown;
  int ClaimedKeyRuns = 0;
  std::optional<TWhenShown> DialogCloser;
};

const TShortcutRow ShortcutRows[] = {
    {"Load", "Ctrl+L", [](const ShortcutsEverywhereTest &t) { return t.OpenDialogs(); }},
    {"Save", "Ctrl+S", [](const ShortcutsEverywhereTest &t) { return t.SavesInPlace(); }},
    {"SaveAs", "Ctrl+Shift+S", [](const ShortcutsEverywhereTest &t) { return t.SaveDialogs(); }},
    {"Print", "Ctrl+P", [](const ShortcutsEverywhereTest &t) { return t.Dialogs("TPrintForm"); }},
    {"UserList", "Ctrl+U", [](const ShortcutsEverywhereTest &t) { return t.Dialogs("TUserList"); }},
    {"Help", "F1", [](const ShortcutsEverywhereTest &t) { return t.HelpPages(); }},
    {"Exit", "Alt+F4", [](const ShortcutsEverywhereTest &t) { return t.Closed(); }},
    {"Claimed", "Ctrl+A", [](const ShortcutsEverywhereTest &t) { return t.ClaimedKeyCommands(); }},
    {"Undo", "Ctrl+Z", [](const ShortcutsEverywhereTest &t) { return t.User20Is(""); },
     [](ShortcutsEverywhereTest &t) { t.ChangeUser20(); }},
    {"Redo", "Ctrl+Y", [](const ShortcutsEverywhereTest &t) { return t.User20Is("2020"); },
     [](ShortcutsEverywhereTest &t) {
       t.ChangeUser20();
       t.Undo();
     }},
    {"History", "Ctrl+H", [](const ShortcutsEverywhereTest &t) { return t.Dialogs("THistoryForm"); }},
};

TEST_P(ShortcutsEverywhereTest, RunsItsCommandAndTheFieldKeepsItsText) {
  const auto &[shortcut, kind] = GetParam();
  TMain &main = StartShown();
  ASSERT_TRUE(QFile::remove(TempPath("site.qor")));
  auto *claimed = new QAction(&main);
  claimed->setShortcut(QKeySequence("Ctrl+A"));
  main.addAction(claimed);
  QObject::connect(claimed, &QAction::triggered, [this] { ++ClaimedKeyRuns; });
  if (shortcut.Prepare)
    shortcut.Prepare(*this);
  DialogCloser.emplace(QDialog::staticMetaObject, [this](QWidget &dialog) {
    DialogsShown << dialog.metaObject()->className();
    dialog.close();
  });
  QWidget *field = nullptr;
  if (*kind.Widget) {
    field = main.findChild<QWidget *>("FormPanel")->findChild<QWidget *>(kind.Widget);
    ASSERT_NE(field, nullptr) << kind.Widget;
    field->setFocus(Qt::TabFocusReason);
    if (auto *edit = qobject_cast<QLineEdit *>(field)) {
      ASSERT_EQ(edit->text(), kind.Text);
      edit->setCursorPosition(int(edit->text().size()));
    }
    ASSERT_TRUE(QTest::qWaitFor([field] { return QApplication::focusWidget() == field; }, 2000));
  } else if (QApplication::focusWidget()) {
    QApplication::focusWidget()->clearFocus();
  }
  ASSERT_EQ(shortcut.Runs(*this), 0);

  const QKeyCombination key = QKeySequence(shortcut.Key)[0];
  QTest::keyClick(field ? field : static_cast<QWidget *>(&main), key.key(), key.keyboardModifiers());
  QCoreApplication::processEvents();

  EXPECT_EQ(shortcut.Runs(*this), 1);
  if (auto *edit = qobject_cast<QLineEdit *>(field)) {
    EXPECT_EQ(edit->text(), kind.Text);
  }
  EXPECT_TRUE(Boxes.Shown.empty()) << Boxes.Shown.front().Text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Keys, ShortcutsEverywhereTest,
                         ::testing::Combine(::testing::ValuesIn(ShortcutRows),
                                            ::testing::ValuesIn(FieldKinds)),
                         [](const auto &testInfo) {
                           return std::string(std::get<0>(testInfo.param).Name) + "_In" +
                                  std::get<1>(testInfo.param).Name;
                         });

} // namespace
