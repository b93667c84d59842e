// The main window's safeguards around Send, against the virtual decoder in process: backups
// after Get and before Send, the read-back check, the mismatch question, the File menu items
// and their preferences.

#include "MainWindowFixture.h"

#include "HistoryFormTestSupport.h"
#include "files/Backups.h"
#include "files/SettingsFile.h"
#include "sim/SimComPort.h"
#include "support/SampleDecoders.h"
#include "support/WhenShown.h"
#include "ui/ReviewSendForm.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <memory>

// Adds a backups folder inside the fixture's files folder, a simulated line to a virtual decoder,
// and helpers that drive the History window. Each test here calls Attach before Start, so the
// window starts with the link port and clock that Options points at.
class MainWindowSafeSendTest : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The folder is not created here; one test puts a file at this path so that no backup can be
    // written.
    Options.BackupsFolder = QDir(FilesDir.path()).filePath("backups");
  }

  // Restore from Backup opens the History window; `backup` is chosen there and restored, or,
  // when it is empty, the window is closed.
  void RestoreFromBackup(TMain &main, const QString &backup) {
    // Registered before the trigger so that it is in place when the History window shows. Each
    // opening records the window's folder, so tests can count the openings and check where each
    // one looked.
    TWhenShown::Once(THistoryForm::staticMetaObject, [this, backup](QWidget &window) {
      auto &history = static_cast<THistoryForm &>(window);
      HistoryFolders.push_back(history.Folder());
      // An empty path matches no line, so the window is closed and nothing is restored.
      if (ChooseBackupLine(history, backup))
        history.RestoreButton->click();
      else
        history.CloseButton->click();
    });
    main.findChild<QAction *>("RestoreBackupMenuItem")->trigger();
  }

  // A virtual decoder on the window's port.
  TVirtualDecoder &Attach(TDecoderType type, TDecoderSeries series, TVirtualDecoderOptions options = {}) {
    options.Type = type;
    options.Series = series;
    Line = std::make_unique<TSimulatedLine>(options);
    Options.LinkPort = &Line->Port();
    Options.LinkClock = &Line->Clock();
    return Line->Decoder();
  }

  static void Click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

  QStringList Backups() const { return ListBackups(Options.BackupsFolder); }
  // Gives an empty array when the file cannot be opened, so a missing backup compares unequal to
  // any non-empty expected bytes.
  static QByteArray Bytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Holds the line whose port and clock Options points at, for as long as the fixture lives.
  std::unique_ptr<TSimulatedLine> Line;
  // One entry per History window opened through RestoreFromBackup.
  std::vector<QString> HistoryFolders;
};

// All three safeguards are checkable File menu items, and a fresh start has them on.
TEST_F(MainWindowSafeSendTest, FileMenuOffersRestoreAndTheThreeSafeguardsSwitchedOn) {
  TMain &main = Start();
  EXPECT_EQ(main.findChild<QAction *>("RestoreBackupMenuItem")->text(),
            QString::fromUtf8("Restore from &Backup\u2026"));
  EXPECT_EQ(main.findChild<QAction *>("VerifyAfterSendMenuItem")->text(), "&Verify after Send");
  EXPECT_EQ(main.findChild<QAction *>("BackupBeforeSendMenuItem")->text(), "Back &up before Send");
  EXPECT_EQ(main.findChild<QAction *>("ReviewBeforeSendMenuItem")->text(), "&Review before Send");
  for (QAction *item : {main.findChild<QAction *>("VerifyAfterSendMenuItem"),
                        main.findChild<QAction *>("BackupBeforeSendMenuItem"),
                        main.findChild<QAction *>("ReviewBeforeSendMenuItem")}) {
    EXPECT_TRUE(item->isCheckable());
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(main.findChild<QMenu *>("FileMenu")->actions().contains(item));
  }
}

// Preferences are written at close, so the window is closed and destroyed before they are read;
// they are stored as 0 or 1. Setting two of them to 0 before the next Start shows that they are
// read back at start.
TEST_F(MainWindowSafeSendTest, TheSafeguardsAreStoredAtCloseAndReadAtStart) {
  TMain &main = Start();
  main.findChild<QAction *>("VerifyAfterSendMenuItem")->trigger();
  EXPECT_FALSE(main.findChild<QAction *>("VerifyAfterSendMenuItem")->isChecked());
  main.close();
  Main.reset();
  EXPECT_EQ(Preferences()->value("VerifyAfterSend").toInt(), 0);
  EXPECT_EQ(Preferences()->value("BackupBeforeSend").toInt(), 1);
  EXPECT_EQ(Preferences()->value("ReviewBeforeSend").toInt(), 1);

  SavePreference("BackupBeforeSend", 0);
  SavePreference("ReviewBeforeSend", 0);
  TMain &again = Start();
  EXPECT_FALSE(again.findChild<QAction *>("VerifyAfterSendMenuItem")->isChecked());
  EXPECT_FALSE(again.findChild<QAction *>("BackupBeforeSendMenuItem")->isChecked());
  EXPECT_FALSE(again.findChild<QAction *>("ReviewBeforeSendMenuItem")->isChecked());
  again.findChild<QAction *>("ReviewBeforeSendMenuItem")->trigger();
  again.close();
  Main.reset();
  EXPECT_EQ(Preferences()->value("ReviewBeforeSend").toInt(), 1);
}

// A Get writes one backup whose bytes equal what saving the window's configuration would write,
// and the backup's name ends with the decoder's type and series.
TEST_F(MainWindowSafeSendTest, GetKeepsABackupEqualToWhatSaveWritesAfterAGetIntoAFreshWindow) {
  TVirtualDecoder &decoder = Attach(TDecoderType::QOR2, TDecoderSeries::Series3);
  decoder.Memory().FillSampleUsers(40);
  decoder.Memory().SetManagementCode("97531");
  TMain &main = Start();
  // Set to match the decoder's management code before the Get.
  main.Config().Settings.SetManagementCode("97531");
  main.show();
  Click(main.findChild<QPushButton *>("GetButton"));
  ASSERT_TRUE(Boxes.Shown.empty()) << Boxes.Shown[0].Text.toStdString();
  ASSERT_EQ(Backups().size(), 1);
  EXPECT_EQ(Bytes(Backups().front()), SettingsFileBytes(main.Config()));
  EXPECT_TRUE(QFileInfo(Backups().front()).fileName().endsWith("_QOR2-S3.qor"));

  // A Get Users Only into a window whose settings differ: the backup still holds the
  // decoder's settings, read with the users, not the window's.
  const QByteArray first = Bytes(Backups().front());
  // This makes the window's settings differ from the decoder's. After Get Users Only, the first
  // listed backup must still equal the first one byte for byte, so the backup holds the decoder's
  // settings, not the window's.
  main.Config().Settings.Output[1].ELCTime = "99";
  Click(main.findChild<QPushButton *>("GetUsersButton"));
  ASSERT_EQ(Backups().size(), 2);
  EXPECT_EQ(Bytes(Backups().front()), first);
}

TEST_F(MainWindowSafeSendTest, SendToADecoderThatAltersACodeEndsWithTheVerifyWarning) {
  TVirtualDecoderOptions faults;
  // The virtual decoder stores a different code in slot 2 from the one it was sent, so the
  // read-back after Send finds 2580 stored as 3580 and the warning names that user.
  faults.AlterSlot = 2;
  TVirtualDecoder &decoder = Attach(TDecoderType::QOR1, TDecoderSeries::Series3, faults);
  TMain &main = Start();
  main.Config().UserCodes[2] = {"2580", omMomentary, omDisabled};
  main.show();
  Click(main.findChild<QPushButton *>("SendButton"));
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "The decoder does not hold what was sent.\n\nUser 002 code: 2580 -> 3580");
  EXPECT_EQ(Boxes.Shown[0].Caption, "Verify Error");
  EXPECT_EQ(Boxes.Shown[0].Icon, IMessageBoxes::TIcon::Warning);
  EXPECT_EQ(decoder.Memory().Code(2), "3580");
  EXPECT_EQ(Backups().size(), 1) << "the decoder was backed up before the Send";
  // The window is enabled again once the warning is answered.
  EXPECT_TRUE(main.isEnabled());
}

TEST_F(MainWindowSafeSendTest, WithVerifyOffTheSameSendEndsSilently) {
  TVirtualDecoderOptions faults;
  faults.AlterSlot = 2;
  Attach(TDecoderType::QOR1, TDecoderSeries::Series3, faults);
  TMain &main = Start();
  // Each trigger switches a safeguard off, so this Send brings neither the verify warning nor a
  // backup.
  main.findChild<QAction *>("VerifyAfterSendMenuItem")->trigger();
  main.findChild<QAction *>("BackupBeforeSendMenuItem")->trigger();
  main.Config().UserCodes[2] = {"2580", omMomentary, omDisabled};
  main.show();
  Click(main.findChild<QPushButton *>("SendUsersButton"));
  EXPECT_TRUE(Boxes.Shown.empty());
  EXPECT_TRUE(Backups().isEmpty());
}

TEST_F(MainWindowSafeSendTest, AnUnwritableBackupsFolderStopsTheSendBeforeAnyWrite) {
  TVirtualDecoder &decoder = Attach(TDecoderType::QOR2, TDecoderSeries::Series3);
  decoder.Memory().FillSampleUsers(5);
  const TDecoderMemory before = decoder.Memory();
  QFile blocker(Options.BackupsFolder); // a file where the folder should be
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  TMain &main = Start();
  // This makes the window match the decoder, so the backup failure is the only message.
  Qor2Series3.ApplyTo(main.Config());
  main.show();
  Click(main.findChild<QPushButton *>("SendButton"));
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "Could not write a backup of the decoder to " +
                                     QDir::toNativeSeparators(Options.BackupsFolder) +
                                     ".\n\nNothing was sent.");
  EXPECT_EQ(Boxes.Shown[0].Caption, "Backup Error");
  // The Send stopped before any write, so the decoder's memory equals the copy taken before it.
  EXPECT_TRUE(decoder.Memory() == before);
}

TEST_F(MainWindowSafeSendTest, AMismatchAnsweredNoWritesNothingAndYesSendsWhatFits) {
  // The decoder holds 400 users while the window is set up for 800, so users 450 and 700 fall
  // outside it and user 1 fits.
  TVirtualDecoder &decoder = Attach(TDecoderType::QOR1, TDecoderSeries::Series2);
  decoder.Memory().SetUser(9, "9999", omMomentary, omDisabled);
  const TDecoderMemory before = decoder.Memory();
  TMain &main = Start();
  Qor2Series3.ApplyTo(main.Config());
  main.Config().UserCodes[1] = {"1111", omMomentary, omToggle};
  main.Config().UserCodes[450] = {"4500", omMomentary, omToggle};
  main.Config().UserCodes[700] = {"7000", omMomentary, omToggle};
  main.show();

  // Answering No writes nothing and leaves the window's type, series and user count as they were.
  Boxes.Answers = {IMessageBoxes::TAnswer::No};
  Click(main.findChild<QPushButton *>("SendButton"));
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Caption, "Decoder Mismatch");
  EXPECT_EQ(Boxes.Shown[0].Icon, IMessageBoxes::TIcon::Warning);
  EXPECT_EQ(Boxes.Shown[0].Buttons, IMessageBoxes::TButtons::YesNo);
  // Only the start and end of the text are fixed; the part between may say more.
  EXPECT_TRUE(
      Boxes.Shown[0].Text.startsWith("The decoder is a QOR1 series 2 with 400 users, but the settings are "
                                     "for a QOR2 series 3 with 800 users.\n\nUsers that would not be "
                                     "sent: 450, 700."));
  EXPECT_TRUE(Boxes.Shown[0].Text.endsWith("\n\nSend anyway?"));
  EXPECT_TRUE(decoder.Memory() == before);

  EXPECT_TRUE(main.Config().IsQOR2()) << "refusing keeps the window's settings as they were";
  EXPECT_EQ(main.Config().DecoderSeries(), TDecoderSeries::Series3);
  EXPECT_EQ(main.Config().UserCount(), 800);

  Boxes.Shown.clear();
  // Answering Yes sends what fits: the read-back shows 1111 in slot 1 and every other slot blank,
  // including slot 9, which held 9999 before.
  Boxes.Answers = {IMessageBoxes::TAnswer::Yes};
  Click(main.findChild<QPushButton *>("SendButton"));
  ASSERT_EQ(Boxes.Shown.size(), 1u) << "the question alone: the read-back found what fits";
  for (int slot = 0; slot < decoder.Memory().Capacity(); ++slot)
    EXPECT_EQ(decoder.Memory().Code(slot), slot == 1 ? "1111" : "") << slot;
}

// Settings in Series 2 compatibility (400 users) sent to a native QOR2 series 3 holding 800
// codes: the same type and series, but the decoder would lose half its codes.
TEST_F(MainWindowSafeSendTest, SendUsersOnlyAsksBeforeACompatibilityFileEmptiesHalfTheDecoder) {
  // Series 2 compatibility cuts the window to 400 users while the decoder holds 800, so users 400
  // to 799 would be lost; the question names the first ten and counts the other 390.
  TVirtualDecoder &decoder = Attach(TDecoderType::QOR2, TDecoderSeries::Series3);
  decoder.Memory().FillSampleUsers(800);
  const TDecoderMemory before = decoder.Memory();
  TMain &main = Start();
  Qor2Series3.ApplyTo(main.Config());
  main.Config().SetSeries2Compatibility(1);
  main.Config().UserCodes[1] = {"1111", omMomentary, omToggle};
  main.show();

  Boxes.Mode = TFakeMessageBoxes::TMode::Modal;
  Boxes.Answers = {IMessageBoxes::TAnswer::No};
  Click(main.findChild<QPushButton *>("SendUsersButton"));
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Caption, "Decoder Mismatch");
  EXPECT_EQ(Boxes.Shown[0].Buttons, IMessageBoxes::TButtons::YesNo);
  EXPECT_EQ(Boxes.Shown[0].Text,
            "The decoder is a QOR2 series 3 with 800 users, but the settings are for a QOR2 "
            "series 3 in Series 2 compatibility with 400 users.\n\nThe decoder would lose "
            "its codes in users 400, 401, 402, 403, 404, 405, 406, 407, 408, 409 and 390 "
            "more.\n\nSend anyway?");
  EXPECT_TRUE(decoder.Memory() == before);
  EXPECT_EQ(main.Config().UserCount(), 400);

  Boxes.Shown.clear();
  Boxes.Answers = {IMessageBoxes::TAnswer::Yes};
  // With Yes, user 1 gets 1111 while users 0 and 500 end blank: users the window leaves empty are
  // written blank, and users past 400 are lost.
  Click(main.findChild<QPushButton *>("SendUsersButton"));
  ASSERT_EQ(Boxes.Shown.size(), 1u) << "the question alone: the Send went through";
  EXPECT_EQ(decoder.Memory().Code(1), "1111");
  EXPECT_EQ(decoder.Memory().Code(0), "");
  EXPECT_EQ(decoder.Memory().Code(500), "") << "the answer was Yes: the decoder lost them";
}

// A backup of before the journal (unnamed, no entry) is still listed, and restores.
TEST_F(MainWindowSafeSendTest, RestoreOpensTheHistoryWhereAnUnnamedBackupIsListedAndLoads) {
  // A backup written straight to the folder must still be listed by the History window and restore
  // the configuration byte for byte. A second opening that is only closed must leave an edit in
  // place.
  TDecoderConfiguration kept;
  Qor2Series2.ApplyTo(kept);
  kept.UserCodes[7] = {"7777", omToggle, omMomentary};
  const TBackupWrite written = WriteBackup(Options.BackupsFolder, kept, true);
  ASSERT_TRUE(written.Written);
  TMain &main = Start();
  RestoreFromBackup(main, written.Place);
  ASSERT_EQ(HistoryFolders.size(), 1u);
  EXPECT_EQ(HistoryFolders[0], Options.BackupsFolder);
  EXPECT_EQ(main.Config().DecoderSeries(), TDecoderSeries::Series2);
  EXPECT_EQ(main.Config().UserCodes[7].Code, "7777");
  EXPECT_EQ(SettingsFileBytes(main.Config()), SettingsFileBytes(kept));

  main.Config().UserCodes[7].Code = "1234";
  RestoreFromBackup(main, QString()); // closed: nothing changes
  EXPECT_EQ(HistoryFolders.size(), 2u);
  EXPECT_EQ(main.Config().UserCodes[7].Code, "1234");
}

TEST_F(MainWindowSafeSendTest, TheKeyboardSwitchesASafeguardThroughTheFileMenu) {
  TMain &main = Start();
  main.show();
  // Waits until the window is on screen so that the key presses reach it.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  main.activateWindow();
  // Alt+F opens the File menu; choosing the item by its accelerator toggles only that safeguard
  // and closes the menu.
  QTest::keyClick(&main, Qt::Key_F, Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return main.findChild<QMenu *>("FileMenu")->isVisible(); }, 2000))
      << "Alt+F opens the File menu";
  QTest::keyClick(main.findChild<QMenu *>("FileMenu"), Qt::Key_U); // "Back &up before Send"
  EXPECT_FALSE(main.findChild<QAction *>("BackupBeforeSendMenuItem")->isChecked());
  EXPECT_TRUE(main.findChild<QAction *>("VerifyAfterSendMenuItem")->isChecked());
  EXPECT_FALSE(main.findChild<QMenu *>("FileMenu")->isVisible());
}

// --- The origin a Send keeps the decoder's own changes against ---

TEST_F(MainWindowSafeSendTest, AWindowThatReadNothingHasNoOrigin) {
  // No Get has read the decoder, so the window has no origin even after an edit.
  TMain &main = Start();
  main.Config().UserCodes[0].Code = "1234";
  EXPECT_EQ(main.SendOrigin(), nullptr);
}

TEST_F(MainWindowSafeSendTest, TheOriginIsTheConfigurationAsAGetLeftIt) {
  TVirtualDecoder &decoder = Attach(TDecoderType::QOR2, TDecoderSeries::Series3);
  decoder.Memory().FillSampleUsers(12);
  TMain &main = Start();
  main.show();
  Click(main.findChild<QPushButton *>("GetButton"));
  ASSERT_TRUE(Boxes.Shown.empty()) << Boxes.Shown[0].Text.toStdString();
  ASSERT_NE(main.SendOrigin(), nullptr);
  // A copy of the configuration just after the Get; the origin must equal it.
  const TDecoderConfiguration got = main.Config();
  EXPECT_EQ(*main.SendOrigin(), got);

  // The origin is kept apart from the window's configuration, so editing one code leaves it
  // unchanged.
  main.Config().UserCodes[3].Code = "97531";
  EXPECT_EQ(*main.SendOrigin(), got) << "editing leaves the origin as the Get made it";
}

// A loaded or restored file is what the decoder is to hold: it is no origin, so a Send writes it
// as it stands instead of keeping everything the decoder holds otherwise as "changed there".
TEST_F(MainWindowSafeSendTest, ALoadOrRestoreLeavesNoOriginAndTheSendWritesTheFile) {
  TVirtualDecoder &decoder = Attach(TDecoderType::QOR2, TDecoderSeries::Series3);
  decoder.Memory().FillSampleUsers(12);
  TDecoderConfiguration file = Qor2Series3.Configuration();
  file.UserCodes[4] = {"2468", omToggle, omMomentary};
  const QString path = QDir(FilesDir.path()).filePath("door.qor");
  ASSERT_EQ(WriteSettingsFile(path, file), TSaveResult::Saved);
  TMain &main = Start();
  main.show();
  Click(main.findChild<QPushButton *>("GetButton"));
  ASSERT_NE(main.SendOrigin(), nullptr);
  // Loading a file clears the origin that the Get left.
  main.LoadSettingsFromFile(path);
  EXPECT_EQ(main.SendOrigin(), nullptr);

  // With no origin the whole file is written, so users the file leaves blank are written blank
  // too.
  Click(main.findChild<QPushButton *>("SendUsersButton"));
  ASSERT_TRUE(Boxes.Shown.empty()) << Boxes.Shown[0].Text.toStdString();
  EXPECT_EQ(decoder.Memory().Code(4), "2468");
  EXPECT_EQ(decoder.Memory().Code(0), "") << "the file's blank users are written too";
  ASSERT_NE(main.SendOrigin(), nullptr) << "a successful Send is what the decoder holds";

  file.UserCodes[4].Code = "1357";
  const TBackupWrite backup = WriteBackup(Options.BackupsFolder, file, true);
  ASSERT_TRUE(backup.Written);
  // A restore also clears the origin that the Send just set.
  RestoreFromBackup(main, backup.Place);
  EXPECT_EQ(main.Config().UserCodes[4].Code, "1357");
  EXPECT_EQ(main.SendOrigin(), nullptr);
}

TEST_F(MainWindowSafeSendTest, AFileThatCannotBeReadLeavesTheOrigin) {
  TMain &main = Start();
  // A load that fails leaves the window as it was; with no Get before it, that means no origin.
  main.LoadSettingsFromFile(QDir(FilesDir.path()).filePath("missing.qor"));
  EXPECT_EQ(main.SendOrigin(), nullptr);
}

// Frames that only ask: connect, identify, the revision query and the read. Anything else the
// decoder took writes.
bool OnlyAsked(const std::vector<TReceivedFrame> &frames) {
  // Accepts a frame only in one of three shapes: 13 bytes with 0xFF at index 5 and one of three
  // command bytes at index 6; 9 bytes starting 0xEC 0xFF with one of two command bytes next; or a
  // single byte. Any other frame makes the whole result false, and an empty list passes because
  // all_of is true over no frames.
  return std::all_of(frames.begin(), frames.end(), [](const TReceivedFrame &frame) {
    const std::vector<std::uint8_t> &b = frame.Bytes;
    if (b.size() == 13) // long: management code, 0xFF, command
      return b[5] == 0xFF && (b[6] == 0xFD || b[6] == 0xFA || b[6] == 0xFE);
    if (b.size() == 9) // short: 0xEC, 0xFF, command
      return b[0] == 0xEC && b[1] == 0xFF && (b[2] == 0xFA || b[2] == 0xF9);
    return b.size() == 1; // the read transfer's signals
  });
}

// Send through the window after a Get: the review comes before any write, and Cancel writes
// nothing; Send then writes the window's one change and keeps the code added at the keypad
// since the Get, which the window takes over.
TEST_F(MainWindowSafeSendTest, TheReviewComesBeforeAnyWriteAndAKeypadCodeIsKept) {
  TVirtualDecoder &decoder = Attach(TDecoderType::QOR2, TDecoderSeries::Series3);
  decoder.Memory().FillSampleUsers(12);
  // Null makes the window show its own review dialog, which the handler below answers.
  Options.ReviewSend = nullptr; // the dialog itself
  TMain &main = Start();
  main.show();
  Click(main.findChild<QPushButton *>("GetButton"));
  ASSERT_TRUE(Boxes.Shown.empty()) << Boxes.Shown[0].Text.toStdString();
  decoder.Memory().SetUser(40, "86420", omMomentary, omDisabled); // at the keypad, after the Get
  main.Config().UserCodes[3].Code = "97531";
  // Taken after both the keypad code and the window's edit, so at the review the decoder must
  // still equal this snapshot.
  const TDecoderMemory before = decoder.Memory();

  // The first pass answers Cancel and the second answers Send; ClearFaults runs before each pass.
  for (const bool send : {false, true}) {
    decoder.ClearFaults();
    std::size_t framesAtReview = 0;
    bool askedOnly = false;
    bool reviewed = false;
    // Runs when the review form shows, before it is answered, so framesAtReview and askedOnly
    // describe the decoder at the moment of the question.
    TWhenShown::Once(TReviewSendForm::staticMetaObject, [&](QWidget &form) {
      reviewed = true;
      framesAtReview = decoder.Frames().size();
      askedOnly = OnlyAsked(decoder.Frames()) && decoder.Memory() == before;
      QTest::mouseClick(form.findChild<QPushButton *>(send ? "SendButton" : "CancelButton"), Qt::LeftButton);
    });
    const std::size_t framesBefore = decoder.Frames().size();
    Click(main.findChild<QPushButton *>("SendUsersButton"));
    ASSERT_TRUE(reviewed) << (send ? "Send" : "Cancel");
    EXPECT_TRUE(askedOnly) << "a frame was written before the review was answered";
    EXPECT_TRUE(Boxes.Shown.empty()) << Boxes.Shown[0].Text.toStdString();
    if (!send) {
      EXPECT_EQ(decoder.Frames().size(), framesAtReview) << "Cancel wrote nothing";
      EXPECT_TRUE(decoder.Memory() == before);
      // The Send read the decoder before the review, so frames were added even though Cancel wrote
      // none.
      EXPECT_GT(framesAtReview, framesBefore);
    }
  }
  // Send writes the window's one edit and keeps the code added at the keypad after the Get.
  EXPECT_EQ(decoder.Memory().Code(3), "97531");
  EXPECT_EQ(decoder.Memory().Code(40), "86420") << "the keypad's code is kept";
  EXPECT_EQ(main.Config().UserCodes[40].Code, "86420") << "and the window takes it over";
  // Only user 3 differs from the origin, so the status counts one change and reports that it was
  // checked.
  EXPECT_EQ(main.findChild<QLabel *>("StatusPanel0")->text(), "QOR holds the 1 change; checked.");
}
