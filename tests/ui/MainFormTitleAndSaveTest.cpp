// The title names the file and marks unsaved changes; Save writes in place, Save As asks, and
// File > Recent Files reopens what was loaded or saved; status panel 0 says what a Get or a
// Save did.
#include "MainWindowFixture.h"

#include "HistoryFormTestSupport.h"
#include "files/Backups.h"
#include "files/SettingsFile.h"
#include "sim/SimComPort.h"
#include "support/FileBytes.h"
#include "support/WhenShown.h"
#include "ui/ConfigUndo.h"
#include "ui/RecentFiles.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QWindow>

#include <memory>

#include <gmock/gmock.h>

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Helpers that drive the window as a user would. ShownTitle reads the native window's title, so
// tests that call it start with StartShown.
class MainFormTitleTest : public MainWindowTest {
protected:
  // The title as the window system shows it, the "[*]" placeholder resolved.
  QString ShownTitle() const { return Main->windowHandle()->title(); }
  QString Status() const { return Main->findChild<QLabel *>("StatusPanel0")->text(); }
  QAction *Item(const char *name) const { return Main->findChild<QAction *>(name); }
  QMenu *RecentMenu() const { return Main->findChild<QMenu *>("RecentFilesMenu"); }
  // The entries come in menu order, each text carrying its "&n " accelerator prefix.
  QStringList RecentEntries() const {
    QStringList entries;
    for (QAction *entry : RecentMenu()->actions())
      entries << entry->text();
    return entries;
  }
  // A change as the user makes one: the model changes and the window shows it.
  void ChangeACode(const char *code = "2468") {
    // Always user 3, so a test can set it and later clear it to return to the file's content.
    Main->Config().UserCodes[3].Code = code;
    Main->ShowModel();
  }
  // Writes a default configuration whose user 0 holds the given code and returns the path. A
  // failed write is reported but does not stop the test.
  QString WriteSettingsFile(const QString &name, const char *code = "1357") {
    TDecoderConfiguration config;
    config.UserCodes[0].Code = code;
    const QString path = TempPath(name);
    EXPECT_TRUE(PutFileBytes(path, SettingsFileBytes(config)));
    return path;
  }
  void Load(const QString &path) {
    // The open dialog answers with OpenPathAnswer, so triggering the menu item loads this path
    // without a real dialog.
    OpenPathAnswer = path;
    Item("LoadSettingsMenuItem")->trigger();
  }
};

TEST_F(MainFormTitleTest, NewWindowIsUntitled) {
  StartShown();
  EXPECT_EQ(ShownTitle(), "Untitled - KEB QOR Programmer v2");
  ChangeACode();
  EXPECT_EQ(ShownTitle(), "Untitled* - KEB QOR Programmer v2");
}

TEST_F(MainFormTitleTest, LoadNamesTheFileAndAChangeMarksIt) {
  StartShown();
  Load(WriteSettingsFile("Front door.qor"));
  EXPECT_EQ(ShownTitle(), "Front door.qor - KEB QOR Programmer v2");
  EXPECT_EQ(Main->windowFilePath(), TempPath("Front door.qor"));
  ChangeACode();
  EXPECT_EQ(ShownTitle(), "Front door.qor* - KEB QOR Programmer v2");
  // Undone by hand: nothing differs from the file any more.
  Main->Config().UserCodes[3].Code.clear();
  Main->ShowModel();
  EXPECT_EQ(ShownTitle(), "Front door.qor - KEB QOR Programmer v2");
}

TEST_F(MainFormTitleTest, NamedSiteAndDecoderAreShown) {
  StartShown();
  TDecoderConfiguration config;
  config.Names.Site = "Smith St Office";
  config.Names.Decoder = "Front door";
  ASSERT_TRUE(PutFileBytes(TempPath("Front door.qor"), SettingsFileBytes(config)));
  Load(TempPath("Front door.qor"));
  ChangeACode();
  // Site and decoder names sit between the file name and the program name, joined by " / ". With
  // the site cleared, only the decoder name remains.
  EXPECT_EQ(ShownTitle(), "Front door.qor* - Smith St Office / Front door - KEB QOR Programmer v2");
  Main->Config().Names.Site.clear();
  Main->ShowModel();
  EXPECT_EQ(ShownTitle(), "Front door.qor* - Front door - KEB QOR Programmer v2");
}

TEST_F(MainFormTitleTest, SaveWritesToTheLoadedFileWithoutAsking) {
  StartShown();
  const QString path = WriteSettingsFile("Front door.qor");
  Load(path);
  ChangeACode("2468");
  Item("SaveSettingsMenuItem")->trigger();

  // A loaded file is current, so Save writes its bytes without showing the save dialog.
  EXPECT_EQ(SaveDialogShown, 0);
  EXPECT_TRUE(Boxes.Shown.empty());
  EXPECT_EQ(FileBytes(path), SettingsFileBytes(Main->Config()));
  EXPECT_EQ(ShownTitle(), "Front door.qor - KEB QOR Programmer v2");
  EXPECT_FALSE(Main->HasUnsavedChanges());
  EXPECT_EQ(Status(), "Saved to " + QDir::toNativeSeparators(path));
}

TEST_F(MainFormTitleTest, SaveWithoutAFileAsksAndThenWritesInPlace) {
  StartShown();
  ChangeACode("2468");
  // The answer has no extension; the file is written as "site.qor", as the title and status show.
  SavePathAnswer = TempPath("site");
  Item("SaveSettingsMenuItem")->trigger();
  EXPECT_EQ(SaveDialogShown, 1);
  EXPECT_EQ(ShownTitle(), "site.qor - KEB QOR Programmer v2");
  EXPECT_EQ(Status(), "Saved to " + QDir::toNativeSeparators(TempPath("site.qor")));

  ChangeACode("3579");
  EXPECT_EQ(ShownTitle(), "site.qor* - KEB QOR Programmer v2");
  // Once a file is current, Save no longer asks, so this answer is never used and elsewhere.qor is
  // not created.
  SavePathAnswer = TempPath("elsewhere.qor");
  Item("SaveSettingsMenuItem")->trigger();
  EXPECT_EQ(SaveDialogShown, 1);
  EXPECT_FALSE(QFile::exists(TempPath("elsewhere.qor")));
  EXPECT_TRUE(FileBytes(TempPath("site.qor")).contains("User003 = 3579"));
  EXPECT_EQ(ShownTitle(), "site.qor - KEB QOR Programmer v2");
}

TEST_F(MainFormTitleTest, SaveAsAlwaysAsksAndTheNewFileBecomesCurrent) {
  StartShown();
  const QString first = WriteSettingsFile("first.qor");
  Load(first);
  const QByteArray firstBytes = FileBytes(first);
  ChangeACode("2468");
  SavePathAnswer = TempPath("second.qor");
  Item("SaveSettingsAsMenuItem")->trigger();

  EXPECT_EQ(SaveDialogShown, 1);
  ASSERT_EQ(SaveDialogPrevious.size(), 1u);
  // The dialog opens at the current file, and the original file keeps its bytes.
  EXPECT_EQ(SaveDialogPrevious[0], first); // the dialog starts at the current file
  EXPECT_EQ(FileBytes(first), firstBytes);
  EXPECT_EQ(FileBytes(TempPath("second.qor")), SettingsFileBytes(Main->Config()));
  EXPECT_EQ(ShownTitle(), "second.qor - KEB QOR Programmer v2");
  EXPECT_EQ(Main->CurrentFile(), TempPath("second.qor"));

  // Cancelled: nothing written, the changes stay marked.
  ChangeACode("3579");
  // An empty answer stands for a cancelled dialog. The dialog count still rises to 2.
  SavePathAnswer.clear();
  Item("SaveSettingsAsMenuItem")->trigger();
  EXPECT_EQ(SaveDialogShown, 2);
  EXPECT_EQ(ShownTitle(), "second.qor* - KEB QOR Programmer v2");
}

TEST_F(MainFormTitleTest, SaveAsHasItsShortcutAndFollowsSave) {
  Start();
  EXPECT_EQ(Item("SaveSettingsAsMenuItem")->text(), QString::fromUtf8("Save Settings &As\u2026"));
  EXPECT_EQ(Item("SaveSettingsAsMenuItem")->shortcut(), QKeySequence("Ctrl+Shift+S"));
  const QList<QAction *> file = Main->findChild<QMenu *>("FileMenu")->actions();
  // In the File menu, Save As follows Save, and the Recent Files submenu follows them both.
  EXPECT_EQ(file.indexOf(Item("SaveSettingsAsMenuItem")), file.indexOf(Item("SaveSettingsMenuItem")) + 1);
  EXPECT_EQ(file.indexOf(RecentMenu()->menuAction()), file.indexOf(Item("SaveSettingsMenuItem")) + 2);
}

TEST_F(MainFormTitleTest, RecentFilesListWhatWasLoadedAndSavedNewestFirst) {
  StartShown();
  // The submenu is disabled while the list is empty.
  EXPECT_FALSE(RecentMenu()->menuAction()->isEnabled());
  Load(WriteSettingsFile("a.qor"));
  SavePathAnswer = TempPath("b.qor");
  Item("SaveSettingsAsMenuItem")->trigger();
  Load(TempPath("a.qor"));
  EXPECT_TRUE(RecentMenu()->menuAction()->isEnabled());
  // a.qor, loaded a second time, moves to the front instead of being listed twice. b.qor, saved
  // with Save As, comes next.
  EXPECT_EQ(RecentEntries(), (QStringList{"&1 a.qor", "&2 b.qor"}));
  // The entry shows only the file name; its status tip holds the full native path.
  EXPECT_EQ(RecentMenu()->actions()[1]->statusTip(), QDir::toNativeSeparators(TempPath("b.qor")));

  // Kept for the next run.
  Main.reset();
  Start();
  EXPECT_EQ(RecentEntries(), (QStringList{"&1 a.qor", "&2 b.qor"}));
}

TEST_F(MainFormTitleTest, ChoosingARecentFileLoadsIt) {
  StartShown();
  Load(WriteSettingsFile("a.qor", "1111"));
  Load(WriteSettingsFile("b.qor", "2222"));
  // Entry 1 is a.qor, b.qor being newest. Choosing it moves a.qor to the front, and the open
  // dialog is not shown, so the count stays at 2.
  RecentMenu()->actions()[1]->trigger();
  EXPECT_EQ(Main->Config().UserCodes[0].Code, "1111");
  EXPECT_EQ(ShownTitle(), "a.qor - KEB QOR Programmer v2");
  EXPECT_EQ(RecentEntries(), (QStringList{"&1 a.qor", "&2 b.qor"}));
  EXPECT_EQ(OpenDialogShown, 2);
}

TEST_F(MainFormTitleTest, AMissingRecentFileIsTakenOffTheListWithAMessage) {
  StartShown();
  Load(WriteSettingsFile("a.qor", "1111"));
  Load(WriteSettingsFile("gone.qor", "2222"));
  const TDecoderConfiguration before = Main->Config();
  ASSERT_TRUE(QFile::remove(TempPath("gone.qor")));
  // Entry 0 is gone.qor, deleted just above. It leaves both the menu and the stored list, and the
  // model is not touched.
  RecentMenu()->actions()[0]->trigger();

  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, MissingRecentFileMessage(TempPath("gone.qor")));
  EXPECT_EQ(Boxes.Shown[0].Icon, IMessageBoxes::TIcon::Warning);
  EXPECT_EQ(RecentEntries(), QStringList{"&1 a.qor"});
  EXPECT_TRUE(Main->Config() == before);
  EXPECT_EQ(Preferences()->value("RecentFiles").toStringList(), QStringList{TempPath("a.qor")});
}

TEST_F(MainFormTitleTest, TheListKeepsAsManyFilesAsThePreferenceSays) {
  SavePreference("RecentFileCount", 3);
  StartShown();
  // Loading 1, 2, 3, 4 and then 2 again, with a limit of 3, gives 2, 4, 3: the reloaded file moves
  // to the front and 1 falls off the end.
  for (const char *name : {"1.qor", "2.qor", "3.qor", "4.qor", "2.qor"})
    Load(QFile::exists(TempPath(name)) ? TempPath(name) : WriteSettingsFile(name));
  EXPECT_EQ(RecentEntries(), (QStringList{"&1 2.qor", "&2 4.qor", "&3 3.qor"}));
}

TEST_F(MainFormTitleTest, EightFilesByDefault) {
  StartShown();
  // Ten loads with the default limit of 8 keep 9 down to 2, dropping 1 and 0.
  for (int i = 0; i < 10; ++i)
    Load(WriteSettingsFile(QString("%1.qor").arg(i)));
  EXPECT_EQ(RecentEntries().size(), 8);
  EXPECT_EQ(RecentEntries().front(), "&1 9.qor");
  EXPECT_EQ(RecentEntries().back(), "&8 2.qor");
}

// A backup is not the file a Save should write over.
TEST_F(MainFormTitleTest, RestoredBackupIsUntitled) {
  Options.BackupsFolder = QDir(FilesDir.path()).filePath("backups");
  TDecoderConfiguration kept;
  kept.UserCodes[0].Code = "8642";
  const TBackupWrite backup = WriteBackup(Options.BackupsFolder, kept, true);
  ASSERT_TRUE(backup.Written);
  StartShown();
  Load(WriteSettingsFile("Front door.qor"));
  // When the trigger below opens the history form, this selects the backup's line and restores it.
  // If the line is not found, it closes the form, so the trigger still returns.
  TWhenShown::Once(THistoryForm::staticMetaObject, [&backup](QWidget &window) {
    auto &history = static_cast<THistoryForm &>(window);
    if (ChooseBackupLine(history, backup.Place))
      history.RestoreButton->click();
    else
      history.CloseButton->click();
  });
  Item("RestoreBackupMenuItem")->trigger();
  EXPECT_EQ(Main->Config().UserCodes[0].Code, "8642");
  // A restored backup is a change of the window's, to be saved or sent.
  EXPECT_EQ(ShownTitle(), "Untitled* - KEB QOR Programmer v2");
  // Restoring adds nothing to the recent files list.
  EXPECT_EQ(RecentEntries(), QStringList{"&1 Front door.qor"});
}

// --- Get: "Untitled", the mark cleared, and what was read ---

class MainFormGetTitleTest : public MainFormTitleTest {
protected:
  // The simulated line takes the place of a real port and clock in Options. The tests call this
  // before StartShown, and the returned decoder can be filled before the window reads it.
  TVirtualDecoder &Attach(TVirtualDecoderOptions options) {
    Line = std::make_unique<TSimulatedLine>(options);
    Options.LinkPort = &Line->Port();
    Options.LinkClock = &Line->Clock();
    Options.BackupsFolder = QDir(FilesDir.path()).filePath("backups");
    return Line->Decoder();
  }
  void Click(const char *button) const { Main->findChild<QPushButton *>(button)->click(); }
  std::unique_ptr<TSimulatedLine> Line;
};

TEST_F(MainFormGetTitleTest, GetShowsUntitledAndWhatItRead) {
  // The default simulated decoder, given 56 sample users, is the QOR2 series 3 with 800 users
  // named in the status text.
  Attach({}).Memory().FillSampleUsers(56);
  StartShown();
  Load(WriteSettingsFile("Front door.qor"));
  ChangeACode();
  ASSERT_EQ(ShownTitle(), "Front door.qor* - KEB QOR Programmer v2");
  Click("GetButton");
  ASSERT_TRUE(Boxes.Shown.empty()) << Boxes.Shown[0].Text.toStdString();
  EXPECT_EQ(ShownTitle(), "Untitled - KEB QOR Programmer v2");
  // The code changed before the Get was lost with it: that comes first, then what was read.
  EXPECT_THAT(Status().toStdString(), StartsWith(UnsavedChangesReplacedText));
  EXPECT_THAT(Status().toStdString(), HasSubstr(" Read QOR2 series 3 'c': 56 codes in 800 users."));
  // Longer than the panel: the whole report shows when the panel is pointed at.
  EXPECT_EQ(Main->findChild<QLabel *>("StatusPanel0")->toolTip(), Status());

  // Save after a Get asks where the file goes.
  SavePathAnswer = TempPath("got.qor");
  // After a Get no file is current, so Save shows the dialog.
  Item("SaveSettingsMenuItem")->trigger();
  EXPECT_EQ(SaveDialogShown, 1);
}

TEST_F(MainFormGetTitleTest, GetOfOnePartSaysWhichPart) {
  TVirtualDecoderOptions decoder;
  decoder.Type = TDecoderType::QOR1;
  decoder.Series = TDecoderSeries::Series2;
  // The report for a QOR1 series 2 shows 400 users and the singular "1 code".
  Attach(decoder).Memory().FillSampleUsers(1);
  StartShown();
  Click("GetUsersButton");
  EXPECT_THAT(Status().toStdString(), StartsWith("Read the users of QOR1 series 2: 1 code in 400 users. "));
  Click("GetSettingsButton");
  EXPECT_EQ(Status(), "Read the settings of QOR1 series 2");
}

TEST_F(MainFormGetTitleTest, SendClearsTheMarkAndKeepsTheFile) {
  TVirtualDecoderOptions decoder;
  decoder.Type = TDecoderType::QOR1; // the file's
  Attach(decoder);
  StartShown();
  Load(WriteSettingsFile("Front door.qor"));
  ChangeACode();
  // Unlike a Get, a Send keeps the loaded file as current and clears only the mark.
  Click("SendButton");
  ASSERT_TRUE(Boxes.Shown.empty()) << Boxes.Shown[0].Text.toStdString();
  EXPECT_EQ(ShownTitle(), "Front door.qor - KEB QOR Programmer v2");
}

} // namespace
