// The window's side of the decoders' history, against the virtual decoder in process: Decoder
// Details, the backups' names, recognition after a Get, the journal's entries and the History
// window.

#include "MainWindowFixture.h"

#include "files/Backups.h"
#include "files/Journal.h"
#include "files/SettingsFile.h"
#include "link/DecoderLink.h"
#include "sim/SimComPort.h"
#include "support/RecordingHost.h"
#include "support/SampleDecoders.h"
#include "support/WhenShown.h"
#include "ui/CompareForm.h"
#include "ui/DecoderDetailsForm.h"
#include "ui/HistoryForm.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include <functional>
#include <memory>

#include <gmock/gmock.h>

namespace {

using ::testing::EndsWith;

// One fixed time for the earlier visit: backups, journal entries and their listed dates all derive
// from it, and the History tests offset it by days.
const QDateTime LastVisit(QDate(2026, 11, 2), QTime(9, 30));

} // namespace

// Main-window fixture with a backups folder in the test's temporary files folder and, once Attach
// runs, a simulated line whose decoder the window's link reaches.
class DecoderHistoryWindowTest : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The folder starts empty for each test, so Backups() and Journal() see only what the test or
    // the window writes.
    Options.BackupsFolder = QDir(FilesDir.path()).filePath("backups");
  }

  // A virtual decoder on the window's port: a QOR2 series 3 with 40 users.
  TVirtualDecoder &Attach(int users = 40, TVirtualDecoderOptions options = {}) {
    // Type and series are set over whatever the caller passed, so callers choose only the user
    // count and other options such as CutAfter.
    options.Type = TDecoderType::QOR2;
    options.Series = TDecoderSeries::Series3;
    Line = std::make_unique<TSimulatedLine>(options);
    // The window's link options point at this line's port and clock. Every test here calls Attach
    // before Start or StartWithCode.
    Options.LinkPort = &Line->Port();
    Options.LinkClock = &Line->Clock();
    Line->Decoder().Memory().FillSampleUsers(users);
    // This is the same code that StartWithCode and AsLastSeen give the window, so their Gets use
    // the decoder's own code.
    Line->Decoder().Memory().SetManagementCode(ManagementCode);
    return Line->Decoder();
  }

  // The attached decoder as a Get reads it, named "Smith St Office" / "Front door" and with a
  // name for user 000: what an earlier visit kept.
  TDecoderConfiguration AsLastSeen() const {
    // Reads the decoder through its own host, so the result matches what the window's Get reads.
    // The names and user 0's name are set after the read, so only this copy carries them.
    TDecoderConfiguration seen = Qor2Series3.Configuration();
    seen.Settings.SetManagementCode(ManagementCode);
    TRecordingHost host;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. A failed read is reported and the test continues.
    EXPECT_EQ(GetFromDecoder(seen, Line->Port(), Line->Clock(), host, true, true), lrOK);
    seen.Names = {"Smith St Office", "Front door", ""};
    seen.UserCodes[0].Name = "Ann Lee";
    return seen;
  }

  // The main window, shown, with the decoder's management code (a Get needs it).
  TMain &StartWithCode() {
    TMain &main = StartShown();
    main.Config().Settings.SetManagementCode(ManagementCode);
    return main;
  }
  static constexpr const char *ManagementCode = "97531";

  // Keeps `decoder` as a backup written on the last visit.
  QString KeepFromLastVisit(const TDecoderConfiguration &decoder) {
    // The backup is written as a Get stamped LastVisit. The file's modification time is then set
    // to LastVisit as well, so the file time agrees with the time WriteBackup was given.
    const TBackupWrite written =
        WriteBackup(Options.BackupsFolder, decoder, true, TBackupKind::Get, LastVisit);
    EXPECT_TRUE(written.Written);
    QFile file(written.Place);
    // setFileTime works only on an open file, hence the open before it.
    EXPECT_TRUE(file.open(QIODevice::ReadWrite));
    EXPECT_TRUE(file.setFileTime(LastVisit, QFileDevice::FileModificationTime));
    return written.Place;
  }

  static void Click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
  // Text of the first status panel, where the Get's recognition and journal messages end up.
  QString StatusText() const { return Main->findChild<QLabel *>("StatusPanel0")->text(); }
  QStringList Backups() const { return ListBackups(Options.BackupsFolder); }
  std::vector<TJournalEntry> Journal() const { return ReadJournal(JournalPath(Options.BackupsFolder)); }

  // Null until Attach. It lives as long as the fixture because the window's options hold pointers
  // to its port and clock.
  std::unique_ptr<TSimulatedLine> Line;
};

// --- Decoder Details ---

TEST_F(DecoderHistoryWindowTest, DetailsOkStoresTheCleanedNamesAndTheWindowCountsAsChanged) {
  TMain &main = StartShown();
  // Registered before the trigger, because the dialog runs modally inside it. The handler types
  // into the fields and presses OK, which lets trigger return.
  TWhenShown::Once(TDecoderDetails::staticMetaObject, [](QWidget &window) {
    auto &dialog = static_cast<TDecoderDetails &>(window);
    QTest::keyClicks(dialog.SiteNameEdit, "  Smith St Office ");
    // Seventy characters are typed, so the stored decoder name shows the cut to
    // MaxDecoderNameLength.
    QTest::keyClicks(dialog.DecoderNameEdit, QString(70, 'x'));
    QTest::keyClicks(dialog.NoteEdit, "Keypad by the lift");
    Click(dialog.Buttons->button(QDialogButtonBox::Ok));
  });
  main.findChild<QAction *>("DecoderDetailsMenuItem")->trigger();
  // Stored without the leading and trailing spaces that were typed.
  EXPECT_EQ(main.Config().Names.Site, "Smith St Office");
  EXPECT_EQ(main.Config().Names.Decoder, std::string(MaxDecoderNameLength, 'x'));
  EXPECT_EQ(main.Config().Names.Note, "Keypad by the lift");
  // Changing the names through the dialog counts as an unsaved edit of the window.
  EXPECT_TRUE(main.HasUnsavedChanges());
}

TEST_F(DecoderHistoryWindowTest, DetailsCancelChangesNothing) {
  TMain &main = StartShown();
  // Set before the dialog opens, so its fields start from these values. Cancel must then discard
  // the typed site name.
  main.Config().Names = {"Smith St Office", "Front door", ""};
  TWhenShown::Once(TDecoderDetails::staticMetaObject, [](QWidget &window) {
    auto &dialog = static_cast<TDecoderDetails &>(window);
    EXPECT_EQ(dialog.SiteNameEdit->text(), "Smith St Office");
    dialog.SiteNameEdit->clear();
    QTest::keyClicks(dialog.SiteNameEdit, "Elsewhere");
    Click(dialog.Buttons->button(QDialogButtonBox::Cancel));
  });
  main.findChild<QAction *>("DecoderDetailsMenuItem")->trigger();
  EXPECT_EQ(main.Config().Names.Site, "Smith St Office");
  EXPECT_EQ(main.Config().Names.Decoder, "Front door");
}

// --- The backups' names ---

TEST_F(DecoderHistoryWindowTest, ASendsBackupIsNamedBeforeSendAfterTheWindowsDecoder) {
  Attach();
  TMain &main = Start();
  // The window holds the decoder as read, plus names. User 45 then gets a code the decoder lacks,
  // so the Send has one user to add.
  main.Config() = AsLastSeen();
  main.Config().UserCodes[45].Code = "4545";
  main.show();
  Click(main.findChild<QPushButton *>("SendUsersButton"));
  // The streamed message reads Shown[0] only if the assertion fails, that is, only when a box was
  // shown.
  ASSERT_TRUE(Boxes.Shown.empty()) << Boxes.Shown[0].Text.toStdString();
  ASSERT_EQ(Backups().size(), 1);
  // The file name ends with the window's site and decoder names and the kind before-send.
  EXPECT_TRUE(QFileInfo(Backups().front()).fileName().endsWith("_Smith St Office_Front door_before-send.qor"))
      << Backups().front().toStdString();
  TDecoderConfiguration backup;
  ASSERT_EQ(ReadSettingsFile(Backups().front(), backup), TLoadResult::Loaded);
  // The backup keeps the window's name for user 0, whose code the decoder already held, but holds
  // user 45 blank as the decoder had it.
  EXPECT_EQ(backup.UserCodes[0].Name, "Ann Lee") << "the window's name of a code the decoder held";
  EXPECT_EQ(backup.UserCodes[45].Code, "") << "the decoder as it was before the Send";
}

// --- Recognition after a Get ---

TEST_F(DecoderHistoryWindowTest, AGetRecognisesTheDecoderByItsPreviousBackupNotTheOneItWrites) {
  Attach();
  TDecoderConfiguration seen = AsLastSeen();
  // User 5's code in the kept backup differs from the decoder's, so recognition finds exactly one
  // differing user.
  seen.UserCodes[5].Code = "5555"; // changed at the keypad since
  // This is the only backup before the Get. The Get writes a second one, and recognition must use
  // this older one.
  KeepFromLastVisit(seen);
  TMain &main = StartWithCode();
  Click(main.findChild<QPushButton *>("GetButton"));
  ASSERT_TRUE(Boxes.Shown.empty()) << Boxes.Shown[0].Text.toStdString();
  // After what the Get read, whose decoder it is.
  EXPECT_THAT(StatusText().toStdString(),
              EndsWith("Recognised as Smith St Office / Front door, last read 2026-11-02; 1 user differs"));
  // Names and user 0's name come from the recognised backup. User 5 stays unnamed because that
  // backup named only user 0.
  EXPECT_EQ(main.Config().Names.Site, "Smith St Office");
  EXPECT_EQ(main.Config().Names.Decoder, "Front door");
  EXPECT_EQ(main.Config().UserCodes[0].Name, "Ann Lee");
  EXPECT_TRUE(main.Config().UserCodes[5].Name.empty());
  EXPECT_FALSE(main.HasUnsavedChanges()) << "the names came with the Get";
  // The kept backup plus the Get's own.
  ASSERT_EQ(Backups().size(), 2);
  // front() is expected to be the Get's new backup, so the list puts it ahead of the older one.
  EXPECT_TRUE(QFileInfo(Backups().front()).fileName().endsWith("_Smith St Office_Front door_get.qor"))
      << "the Get's own backup carries the names recognised";
}

TEST_F(DecoderHistoryWindowTest, AGetOfADecoderNotSeenBeforeSaysSoAndKeepsTheWindowsNames) {
  Attach();
  TDecoderConfiguration other = AsLastSeen();
  // Only the management code differs from the decoder. The test expects that to be enough for the
  // Get to find no earlier backup of this decoder.
  other.Settings.SetManagementCode("1122");
  KeepFromLastVisit(other);
  TMain &main = StartWithCode();
  Click(main.findChild<QPushButton *>("GetButton"));
  ASSERT_TRUE(Boxes.Shown.empty()) << Boxes.Shown[0].Text.toStdString();
  // After what the Get read, whose decoder it is.
  EXPECT_THAT(StatusText().toStdString(),
              EndsWith("A decoder not seen before: name it in File > Decoder Details."));
  // The window started without names, and an unrecognised Get adds none.
  EXPECT_TRUE(main.Config().Names.IsEmpty());
}

TEST_F(DecoderHistoryWindowTest, AGetOfAClearedDecoderPointsToItsBackupThatHeldCodes) {
  // Fifty-six sample users. KeepFromLastVisit reads them before ClearUsers runs, so the kept
  // backup holds all 56 while the Get reads none.
  Attach(56);
  KeepFromLastVisit(AsLastSeen());
  Line->Decoder().Memory().ClearUsers();
  TMain &main = StartWithCode();
  Click(main.findChild<QPushButton *>("GetButton"));
  ASSERT_TRUE(Boxes.Shown.empty()) << Boxes.Shown[0].Text.toStdString();
  // After what the Get read, whose decoder it is.
  EXPECT_THAT(StatusText().toStdString(),
              EndsWith("The decoder holds no codes; its backup of 2026-11-02 holds 56 (File > History)."));
}

// Without the users there is nothing to recognise by: the window's names stand, and the
// journal's summary does not count the users that were not read as removed.
TEST_F(DecoderHistoryWindowTest, AGetOfTheSettingsAloneRecognisesNothingAndSummarisesTheSettings) {
  Attach();
  KeepFromLastVisit(AsLastSeen());
  TMain &main = StartWithCode();
  // Names set on the window before the settings-only Get. They must survive it and appear in the
  // name of the Get's backup.
  main.Config().Names = {"Smith St Office", "Front door", ""};
  Click(main.findChild<QPushButton *>("GetSettingsButton"));
  ASSERT_TRUE(Boxes.Shown.empty()) << Boxes.Shown[0].Text.toStdString();
  // Neither the recognition message nor the empty-decoder message may appear, since no users were
  // read.
  EXPECT_FALSE(StatusText().startsWith("Recognised")) << StatusText().toStdString();
  EXPECT_FALSE(StatusText().startsWith("The decoder holds no codes")) << StatusText().toStdString();
  ASSERT_EQ(Journal().size(), 1u);
  EXPECT_EQ(Journal()[0].Summary, "No changes");
  EXPECT_TRUE(QFileInfo(Backups().front()).fileName().endsWith("_Smith St Office_Front door_get.qor"));
}

// --- The journal's entries ---

TEST_F(DecoderHistoryWindowTest, AGetsEntryNamesThePortTheDecoderRecognisedAndItsBackup) {
  Attach();
  TDecoderConfiguration seen = AsLastSeen();
  seen.UserCodes[5].Code = "5555";
  KeepFromLastVisit(seen);
  TMain &main = StartWithCode();
  Click(main.findChild<QPushButton *>("GetButton"));
  const std::vector<TJournalEntry> journal = Journal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].What, TJournalWhat::Get);
  // The port name of the simulated line.
  EXPECT_EQ(journal[0].Port, "SIM1");
  EXPECT_EQ(journal[0].Names.Site, "Smith St Office");
  EXPECT_EQ(journal[0].Result, "OK");
  // The entry names the Get's own backup, which is the first in the list.
  EXPECT_EQ(journal[0].Backup, QFileInfo(Backups().front()).fileName());
  EXPECT_EQ(journal[0].Summary, "1 user changed") << "against the backup of the last visit";
}

// The review is off, so no dialog sees the plan: its summary still reaches the journal.
TEST_F(DecoderHistoryWindowTest, ASendsEntryHoldsThePlanTheCheckAndTheBackup) {
  Attach();
  TMain &main = Start();
  // Turns the review before a Send off, so no review dialog is counted.
  main.findChild<QAction *>("ReviewBeforeSendMenuItem")->trigger();
  main.Config() = AsLastSeen();
  main.Config().UserCodes[45].Code = "4545";
  main.show();
  Click(main.findChild<QPushButton *>("SendUsersButton"));
  ASSERT_TRUE(Boxes.Shown.empty()) << Boxes.Shown[0].Text.toStdString();
  EXPECT_EQ(ReviewsShown, 0);
  const std::vector<TJournalEntry> journal = Journal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].What, TJournalWhat::Send);
  // The plan's summary reaches the journal without a dialog: one user added, and the result
  // records that the Send was checked.
  EXPECT_EQ(journal[0].Summary, "1 user added");
  EXPECT_EQ(journal[0].Result, "Send checked");
  EXPECT_EQ(journal[0].Backup, QFileInfo(Backups().front()).fileName());
}

TEST_F(DecoderHistoryWindowTest, AFailedSendsEntrySaysWhy) {
  TVirtualDecoderOptions cut;
  cut.CutAfter = 0; // the cable is pulled before the first write
  Attach(40, cut);
  TMain &main = StartWithCode();
  main.Config() = AsLastSeen();
  main.Config().UserCodes[45].Code = "4545";
  // The cut line makes this Send fail, and exactly one box reports it.
  Click(main.findChild<QPushButton *>("SendButton"));
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  const std::vector<TJournalEntry> journal = Journal();
  ASSERT_EQ(journal.size(), 1u);
  // The entry's result is "Send failed: " followed by the first line of that box's text.
  EXPECT_EQ(journal[0].Result, "Send failed: " + Boxes.Shown[0].Text.section('\n', 0, 0));
}

TEST_F(DecoderHistoryWindowTest, CompareWithDecoderHasItsEntry) {
  Attach();
  TMain &main = StartWithCode();
  main.Config() = AsLastSeen();
  main.Config().UserCodes[45].Code = "4545";
  // Closes every dialog shown while it is in scope, so CompareMenuItemClick returns without a
  // hand.
  TWhenShown closer(QDialog::staticMetaObject, [](QWidget &dialog) { dialog.close(); });
  main.CompareMenuItemClick();
  const std::vector<TJournalEntry> journal = Journal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0].What, TJournalWhat::Compare);
  // Only user 45 differs between the window and the decoder.
  EXPECT_EQ(journal[0].Summary, "1 difference");
  EXPECT_EQ(journal[0].Port, "SIM1");
}

TEST_F(DecoderHistoryWindowTest, AJournalThatCannotBeWrittenIsSaidAndTheGetStands) {
  Attach();
  KeepFromLastVisit(AsLastSeen());
  // A directory sits where the journal file would go, so appending to the journal fails.
  ASSERT_TRUE(QDir().mkpath(JournalPath(Options.BackupsFolder))); // a folder where the file goes
  TMain &main = StartWithCode();
  Click(main.findChild<QPushButton *>("GetButton"));
  ASSERT_TRUE(Boxes.Shown.empty()) << Boxes.Shown[0].Text.toStdString();
  EXPECT_THAT(StatusText().toStdString(),
              EndsWith("Recognised as Smith St Office / Front door, last read 2026-11-02; 0 users differ " +
                       std::string(JournalWriteFailure)));
  EXPECT_EQ(main.Config().Names.Decoder, "Front door");
  EXPECT_NE(main.SendOrigin(), nullptr) << "the Get succeeded";
  EXPECT_EQ(Backups().size(), 2);
}

// --- The History window ---

class HistoryWindowTest : public DecoderHistoryWindowTest {
protected:
  void SetUp() override {
    DecoderHistoryWindowTest::SetUp();
    Boxes.Mode = TFakeMessageBoxes::TMode::Modal;
    // Records each URL and reports success, so no folder is really opened.
    Options.OpenFolder = [this](const QUrl &url) {
      OpenedFolders.push_back(url);
      return true;
    };
  }

  // Two visits to Smith St Office's front door (the first with Ann Lee at user 000, the second
  // after she left) and one to Jones & Co's back door, each a Get in the journal.
  void KeepThreeVisits() {
    // The decoder is attached so AsLastSeen can read it. The third visit uses the sample QOR1
    // configuration, not the decoder.
    Attach();
    TDecoderConfiguration first = AsLastSeen();
    first.Names.Note = "Keypad by the lift";
    // Visits are offset from LastVisit: the first is 30 days before, the other decoder's is one
    // day before, and the second is at LastVisit. Newest first, that gives second, other, first.
    FirstVisit = Keep(first, LastVisit.addDays(-30));
    TDecoderConfiguration second = AsLastSeen();
    second.Names.Note = first.Names.Note;
    // User 0 is cleared entirely and user 1 gets a new code, so comparing first with second
    // differs on users 0 and 1.
    second.UserCodes[0] = {};
    second.UserCodes[1].Code = "8642";
    SecondVisit = Keep(second, LastVisit);
    TDecoderConfiguration other = Qor1Series2.Configuration();
    other.Names = {"Jones & Co", "Back door", ""};
    other.UserCodes[3].Code = "3333";
    OtherVisit = Keep(other, LastVisit.addDays(-1));
  }

  // Writes a Get backup and appends a journal entry naming it. DescribeDecoder fills the entry's
  // decoder fields from the same configuration.
  QString Keep(const TDecoderConfiguration &decoder, const QDateTime &when) {
    const TBackupWrite written = WriteBackup(Options.BackupsFolder, decoder, true, TBackupKind::Get, when);
    EXPECT_TRUE(written.Written);
    TJournalEntry entry;
    entry.When = when;
    entry.What = TJournalWhat::Get;
    entry.Port = "COM3";
    DescribeDecoder(decoder, entry);
    entry.Summary = "First read";
    entry.Result = "OK";
    entry.Backup = QFileInfo(written.Place).fileName();
    // The journal lives at JournalPath in the backups folder, the same place the window reads
    // from.
    EXPECT_TRUE(AppendJournalEntry(JournalPath(Options.BackupsFolder), entry));
    return written.Place;
  }

  // Opens the History window with Ctrl+H and runs `act` in it; the window closes after.
  void InHistory(TMain &main, std::function<void(THistoryForm &)> act) {
    // Counts the handler's runs, so a Ctrl+H that opens nothing fails the check below.
    int opened = 0;
    TWhenShown::Once(THistoryForm::staticMetaObject, [&](QWidget &window) {
      ++opened;
      auto &history = static_cast<THistoryForm &>(window);
      act(history);
      // Closes the window only if act left it open. Restore, for example, closes it itself.
      if (history.isVisible())
        history.CloseButton->click();
    });
    QTest::keyClick(&main, Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(opened, 1) << "Ctrl+H opens the History window";
  }

  // Hidden rows are skipped, so rows filtered out by the find box do not count.
  static QStringList Column(const QTreeWidget &list, int column) {
    QStringList texts;
    for (int row = 0; row < list.topLevelItemCount(); ++row)
      if (!list.topLevelItem(row)->isHidden())
        texts << list.topLevelItem(row)->text(column);
    return texts;
  }

  // A press and release on a line of a list, as a hand makes it.
  static void ClickLine(QTreeWidget &list, int row, Qt::KeyboardModifiers modifiers = {}) {
    // The click goes to the viewport at the centre of the row's rectangle, since item views take
    // mouse events on their viewport.
    const QRect place = list.visualItemRect(list.topLevelItem(row));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, place.center());
  }

  // Paths of the backups KeepThreeVisits wrote. SecondVisit is deleted in one test.
  QString FirstVisit, SecondVisit, OtherVisit;
  std::vector<QUrl> OpenedFolders;
};

TEST_F(HistoryWindowTest, CtrlHListsTheDecodersMostRecentlySeenFirstAndTheirEntriesNewestFirst) {
  KeepThreeVisits();
  TMain &main = StartShown();
  InHistory(main, [&](THistoryForm &history) {
    // The decoder seen at LastVisit comes first. Its count column shows its two entries, and
    // column 4 shows 39 for the second visit, with user 0 cleared, against 40 for the first.
    EXPECT_EQ(Column(*history.DecodersList, 0),
              (QStringList{"Smith St Office / Front door", "Jones & Co / Back door"}));
    EXPECT_EQ(Column(*history.DecodersList, 1), (QStringList{"QOR2 series 3", "QOR1 series 2"}));
    EXPECT_EQ(Column(*history.DecodersList, 2), (QStringList{"2026-11-02", "2026-11-01"}));
    EXPECT_EQ(Column(*history.DecodersList, 3), (QStringList{"2", "1"}));
    EXPECT_EQ(Column(*history.EntriesList, 0), (QStringList{"2026-11-02 09:30:00", "2026-10-03 09:30:00"}));
    EXPECT_EQ(Column(*history.EntriesList, 1), (QStringList{"Get", "Get"}));
    EXPECT_EQ(Column(*history.EntriesList, 2), (QStringList{"COM3", "COM3"}));
    EXPECT_EQ(Column(*history.EntriesList, 4), (QStringList{"39", "40"}));
  });
}

TEST_F(HistoryWindowTest, TheFindBoxKeepsTheDecodersWhoseNamesHoldTheText) {
  KeepThreeVisits();
  TMain &main = StartShown();
  InHistory(main, [&](THistoryForm &history) {
    // Upper-case text still finds the mixed-case site name, and the entries list follows the one
    // decoder left.
    QTest::keyClicks(history.FindEdit, "JONES");
    EXPECT_EQ(Column(*history.DecodersList, 0), QStringList{"Jones & Co / Back door"});
    EXPECT_EQ(Column(*history.EntriesList, 4), QStringList{"1"}) << "its entries are shown";
    history.FindEdit->clear();
    QTest::keyClicks(history.FindEdit, "lift"); // the note
    EXPECT_EQ(Column(*history.DecodersList, 0), QStringList{"Smith St Office / Front door"});
  });
}

TEST_F(HistoryWindowTest, RestoreLoadsTheChosenBackupWithItsNamesAndTheWindowCountsAsChanged) {
  KeepThreeVisits();
  TMain &main = StartShown();
  InHistory(main, [&](THistoryForm &history) {
    // Choosing the first decoder lists its two entries, newest first, so row 1 is the older one.
    ClickLine(*history.DecodersList, 0);
    ClickLine(*history.EntriesList, 1); // the first visit
    ASSERT_TRUE(history.RestoreButton->isEnabled());
    QTest::mouseClick(history.RestoreButton, Qt::LeftButton);
    EXPECT_FALSE(history.isVisible()) << "restored: the History window closes";
  });
  EXPECT_EQ(main.Config().Names.Site, "Smith St Office");
  EXPECT_EQ(main.Config().Names.Note, "Keypad by the lift");
  EXPECT_EQ(main.Config().UserCodes[0].Name, "Ann Lee");
  // User 1 still has the decoder's code, because the first visit did not change it.
  EXPECT_EQ(main.Config().UserCodes[1].Code, Line->Decoder().Memory().Code(1));
  EXPECT_EQ(main.Config().DecoderType(), TDecoderType::QOR2);
  EXPECT_TRUE(main.HasUnsavedChanges());
  // Unlike after a Get, SendOrigin is expected to be null after a Restore.
  EXPECT_EQ(main.SendOrigin(), nullptr);
  EXPECT_TRUE(Boxes.Shown.empty());
  const std::vector<TJournalEntry> journal = Journal();
  // The three Gets from KeepThreeVisits plus one Restore entry, which names the restored backup.
  ASSERT_EQ(journal.size(), 4u);
  EXPECT_EQ(journal.back().What, TJournalWhat::Restore);
  EXPECT_EQ(journal.back().Backup, QFileInfo(FirstVisit).fileName());
}

TEST_F(HistoryWindowTest, ABackupGoneSinceItWasListedIsReportedAndTheWindowKeepsItsSettings) {
  KeepThreeVisits();
  TMain &main = StartShown();
  // A window edit that the failed restore must leave in place.
  main.Config().UserCodes[9].Code = "9999";
  InHistory(main, [&](THistoryForm &history) {
    // Row 0 is the newest entry, the second visit. Its file is deleted after it is chosen and
    // before Restore is pressed.
    ClickLine(*history.EntriesList, 0);
    ASSERT_TRUE(QFile::remove(SecondVisit));
    QTest::mouseClick(history.RestoreButton, Qt::LeftButton);
    EXPECT_TRUE(history.isVisible()) << "nothing restored: the window stays for another choice";
  });
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Icon, IMessageBoxes::TIcon::Error);
  EXPECT_EQ(main.Config().UserCodes[9].Code, "9999");
  // No Restore entry is added when nothing was restored.
  EXPECT_EQ(Journal().size(), 3u);
}

TEST_F(HistoryWindowTest, CompareShowsHowTwoChosenBackupsDifferOldestFirst) {
  KeepThreeVisits();
  TMain &main = StartShown();
  QStringList captions, items;
  // Reads the three header captions and each row as "item: old -> new", then closes the form so
  // the click returns.
  TWhenShown compare(TCompareForm::staticMetaObject, [&](QWidget &window) {
    auto &form = static_cast<TCompareForm &>(window);
    for (int column = 0; column < 3; ++column)
      captions << form.DifferencesTable->horizontalHeaderItem(column)->text();
    for (int row = 0; row < form.DifferencesTable->rowCount(); ++row)
      items << form.DifferencesTable->item(row, 0)->text() + ": " +
                   form.DifferencesTable->item(row, 1)->text() + " -> " +
                   form.DifferencesTable->item(row, 2)->text();
    form.close();
  });
  InHistory(main, [&](THistoryForm &history) {
    ClickLine(*history.EntriesList, 0);
    EXPECT_FALSE(history.CompareButton->isEnabled()) << "one line chosen";
    // Ctrl adds a second line to the selection. With two lines, Compare is enabled and Restore is
    // not.
    ClickLine(*history.EntriesList, 1, Qt::ControlModifier);
    ASSERT_TRUE(history.CompareButton->isEnabled());
    EXPECT_FALSE(history.RestoreButton->isEnabled()) << "two lines chosen";
    QTest::mouseClick(history.CompareButton, Qt::LeftButton);
  });
  // The newer line was chosen first, yet the older backup's time heads the first value column.
  EXPECT_EQ(captions, (QStringList{"Item", "2026-10-03 09:30:00", "2026-11-02 09:30:00"}));
  EXPECT_EQ(items,
            (QStringList{"User 000 code: 1000 -> (blank)", "User 000 Door 1 mode: Momentary -> Disabled",
                         "User 001 code: 1001* -> 8642"}))
      << items.join("\n").toStdString();
}

TEST_F(HistoryWindowTest, CompareWithWindowOfTheSameConfigurationSaysSoInABox) {
  KeepThreeVisits();
  TMain &main = StartShown();
  // The window holds exactly the second visit's backup, so the comparison finds no difference.
  ASSERT_EQ(ReadSettingsFile(SecondVisit, main.Config()), TLoadResult::Loaded);
  InHistory(main, [&](THistoryForm &history) {
    ClickLine(*history.EntriesList, 0);
    // The History window stays open, and an information box reports the match.
    QTest::mouseClick(history.CompareWithWindowButton, Qt::LeftButton);
    EXPECT_TRUE(history.isVisible());
  });
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "The backup holds the same settings and codes as the window.");
  EXPECT_EQ(Boxes.Shown[0].Icon, IMessageBoxes::TIcon::Information);
}

TEST_F(HistoryWindowTest, OpenFolderOpensTheBackupsFolder) {
  KeepThreeVisits();
  TMain &main = StartShown();
  // Open Folder calls the replaced OpenFolder once, with the backups folder as a local file URL.
  InHistory(main,
            [&](THistoryForm &history) { QTest::mouseClick(history.OpenFolderButton, Qt::LeftButton); });
  ASSERT_EQ(OpenedFolders.size(), 1u);
  EXPECT_EQ(OpenedFolders[0], QUrl::fromLocalFile(Options.BackupsFolder));
}
