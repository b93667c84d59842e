/*
 * Tests the main window's settings file commands with scripted dialogs. SavePathAnswer and
 * OpenPathAnswer stand for the save and open dialogs' answers, and Boxes records and answers every
 * message box. Saving must complete the name, ask before overwriting, write a file only its owner
 * can use, and report a path it cannot create. Loading must apply a readable settings file without
 * a message. A missing, cancelled or foreign file must leave the configuration and the remembered
 * file name as they were.
 */
#include "MainWindowFixture.h"
#include "support/SampleDecoders.h"

#include "files/SettingsFile.h"
#include "support/FileBytes.h"

#include <QFile>

namespace {

struct TCompletionCase {
  const char *Chosen;
  const char *Written;
};

// Traced: a bare name and "upper.QOR" get ".qor" added, so the match is case-sensitive.
// "plain.qor", "copy.qor.bak" and "x.qorfile" are written as chosen.
const TCompletionCase CompletionCases[] = {
    {"site", "site.qor"},           {"plain.qor", "plain.qor"},
    {"upper.QOR", "upper.QOR.qor"}, {"copy.qor.bak", "copy.qor.bak"},
    {"x.qorfile", "x.qorfile"},
};

} // namespace

TEST_F(MainWindowTest, SaveCompletesTheNameWithTheExtension) {
  TMain &main = Start();
  // The same window saves every case. Each file must hold exactly the bytes SettingsFileBytes
  // makes from the model.
  for (const TCompletionCase &c : CompletionCases) {
    SCOPED_TRACE(c.Chosen);
    SavePathAnswer = TempPath(c.Chosen);
    main.SaveSettingsAsMenuItemClick();
    EXPECT_TRUE(QFile::exists(TempPath(c.Written)));
    EXPECT_EQ(FileBytes(TempPath(c.Written)), SettingsFileBytes(main.Config()));
  }
  EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(MainWindowTest, ExtensionInAFolderNameDoesNotCount) {
  ASSERT_TRUE(QDir(FilesDir.path()).mkdir("old.qor"));
  TMain &main = Start();
  // The folder "old.qor" exists, yet "old.qor/site" still gets ".qor": only the file's own name is
  // checked for the extension.
  SavePathAnswer = TempPath("old.qor/site");
  main.SaveSettingsMenuItemClick();
  EXPECT_TRUE(QFile::exists(TempPath("old.qor/site.qor")));
}

TEST_F(MainWindowTest, SaveDialogStartsFromTheLastCompletedName) {
  TMain &main = Start();
  SavePathAnswer = TempPath("first");
  main.SaveSettingsMenuItemClick();
  SavePathAnswer.clear();
  main.SaveSettingsAsMenuItemClick();
  // SaveDialogPrevious holds the starting path given to each dialog: empty the first time, then
  // the name completed by the first save.
  ASSERT_EQ(SaveDialogPrevious.size(), 2u);
  EXPECT_EQ(SaveDialogPrevious[0], "");
  EXPECT_EQ(SaveDialogPrevious[1], TempPath("first.qor"));
}

TEST_F(MainWindowTest, CancelledSaveWritesNothing) {
  TMain &main = Start();
  SavePathAnswer.clear();
  main.SaveSettingsMenuItemClick();
  EXPECT_EQ(SaveDialogShown, 1);
  // FilesDir staying empty shows the cancelled save created no file at all.
  EXPECT_TRUE(QDir(FilesDir.path()).isEmpty());
}

TEST_F(MainWindowTest, OverwriteQuestionAnsweredNoLeavesTheFileUntouched) {
  const QString path = TempPath("site.qor");
  ASSERT_TRUE(PutFileBytes(path, "precious"));
  TMain &main = Start();
  SavePathAnswer = path;
  // The queued No answers the overwrite question.
  Boxes.Answers.push_back(IMessageBoxes::TAnswer::No);
  main.SaveSettingsMenuItemClick();

  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "Overwrite existing file?");
  EXPECT_EQ(Boxes.Shown[0].Caption, "Warning");
  EXPECT_EQ(Boxes.Shown[0].Icon, IMessageBoxes::TIcon::Question);
  EXPECT_EQ(Boxes.Shown[0].Buttons, IMessageBoxes::TButtons::YesNo);
  EXPECT_EQ(FileBytes(path), "precious");
}

TEST_F(MainWindowTest, OverwriteQuestionAnsweredYesReplacesTheFile) {
  const QString path = TempPath("site.qor");
  ASSERT_TRUE(PutFileBytes(path, "old"));
  TMain &main = Start();
  SavePathAnswer = path;
  Boxes.Answers.push_back(IMessageBoxes::TAnswer::Yes);
  main.SaveSettingsMenuItemClick();
  EXPECT_EQ(FileBytes(path), SettingsFileBytes(main.Config()));
}

// A settings file holds every door code of a site.
TEST_F(MainWindowTest, ASavedFileIsItsOwnersAlone) {
  TMain &main = Start();
  SavePathAnswer = TempPath("site.qor");
  main.SaveSettingsMenuItemClick();
  // FileMode must match owner read and write only.
  EXPECT_EQ(FileMode(SavePathAnswer), OwnerReadWrite);
}

TEST_F(MainWindowTest, FileThatCannotBeCreatedIsReported) {
  TMain &main = Start();
  SavePathAnswer = TempPath("no/such/folder/site.qor");
  main.SaveSettingsMenuItemClick();
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "Error opening file for writing");
  EXPECT_EQ(Boxes.Shown[0].Caption, "Error");
  EXPECT_EQ(Boxes.Shown[0].Icon, IMessageBoxes::TIcon::Error);
}

TEST_F(MainWindowTest, LoadFromTheMenuAppliesTheFileAndRedrawsWithoutAMessage) {
  const QString path = TempPath("in.qor");
  // The junk line before the header and the text after it are skipped, and the header matches in
  // any letter case. DecoderType = 3 is expected to give QOR2 series 2, and user 10's first output
  // is expected to be toggle.
  ASSERT_TRUE(PutFileBytes(
      path, "junk line\r\n[qor settings files] extra\r\nDecoderType = 3\r\nUser010 = 777, 2, 1"));
  TMain &main = Start();
  OpenPathAnswer = path;
  main.LoadSettingsMenuItemClick();
  EXPECT_EQ(main.Config().DecoderType(), TDecoderType::QOR2);
  EXPECT_EQ(main.Config().DecoderSeries(), TDecoderSeries::Series2);
  EXPECT_EQ(main.Config().UserCodes[10].Code, "777");
  EXPECT_EQ(main.Config().UserCodes[10].Output1Mode, omToggle);
  EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(MainWindowTest, LoadingAMissingFileGivesTheOpenMessageAndChangesNothing) {
  TMain &main = Start();
  const TDecoderConfiguration before = main.Config();
  OpenPathAnswer = TempPath("nothing-here.qor");
  main.LoadSettingsMenuItemClick();
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  // The message quotes the full path that was chosen.
  EXPECT_EQ(Boxes.Shown[0].Text, "Error opening file '" + OpenPathAnswer + "' for reading");
  EXPECT_EQ(Boxes.Shown[0].Caption, "KEB QOR Programmer");
  EXPECT_TRUE(main.Config() == before);
}

TEST_F(MainWindowTest, CancelledLoadDoesNothing) {
  TMain &main = Start();
  const TDecoderConfiguration before = main.Config();
  // No open answer is set, so the dialog shows once and nothing is loaded.
  main.LoadSettingsMenuItemClick();
  EXPECT_EQ(OpenDialogShown, 1);
  EXPECT_TRUE(Boxes.Shown.empty());
  EXPECT_TRUE(main.Config() == before);
}

TEST_F(MainWindowTest, SavedFileLoadsBackIntoTheSameConfiguration) {
  TMain &main = Start();
  // Changes settings, an output's time and the last user, 799, from their defaults. Those values
  // are then cleared, so the load alone has to bring them back.
  Qor2Series3.ApplyTo(main.Config());
  main.Config().Settings.SetManagementCode("9876");
  main.Config().Settings.Output[1].DOTLTime = "300";
  main.Config().UserCodes[799] = {"12345", omMomentary, omToggle};
  const TDecoderConfiguration saved = main.Config();
  SavePathAnswer = TempPath("round");
  main.SaveSettingsMenuItemClick();

  main.Config().UserCodes[799] = {};
  main.Config().Settings.SetManagementCode("");
  OpenPathAnswer = TempPath("round.qor");
  main.LoadSettingsMenuItemClick();
  EXPECT_TRUE(main.Config() == saved);
}

namespace {

// Name labels the trace, and Shown is the file name as the message must print it.
struct TNotASettingsFile {
  const char *Name;
  const char *FileName;
  QByteArray Bytes;
  const char *Shown; // the name as the message shows it
};

// Cases: a file with no header, a line one byte over MaxSettingsLineSize, and a name holding
// control characters. The message must print those characters as backslash escapes.
const TNotASettingsFile NotSettingsFiles[] = {
    {"NoHeader", "plain.qor", "DecoderType = 5\nUser003 = 1234, 1, 2\n", "plain.qor"},
    {"LineOverAMebibyte", "long.qor",
     "[QOR SETTINGS FILES]\n\nDecoderType = 5\n" + QByteArray(MaxSettingsLineSize + 1, 'x') + "\n",
     "long.qor"},
    {"EscapeInTheName", "bad\x1b]0;owned\x07.qor", "User003 = 1234, 1, 2\n", "bad\\x1b]0;owned\\x07.qor"},
};

} // namespace

TEST_F(MainWindowTest, LoadingAFileThatIsNoSettingsFileSaysSoAndChangesNothing) {
  TMain &main = Start();
  main.Config().UserCodes[3] = {"5555", omMomentary, omMomentary};
  const TDecoderConfiguration before = main.Config();
  // The file name in the print session must also stay as it was before the failed loads.
  const QString fileNameBefore = main.PrintSession().SettingsFileName;
  for (const TNotASettingsFile &file : NotSettingsFiles) {
    SCOPED_TRACE(file.Name);
    Boxes.Shown.clear();
    OpenPathAnswer = TempPath(QString::fromUtf8(file.FileName));
    // Each file is written before its load, so every case reads its own bytes.
    ASSERT_TRUE(PutFileBytes(OpenPathAnswer, file.Bytes));
    main.LoadSettingsMenuItemClick();
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_EQ(Boxes.Shown[0].Text,
              QString("'%1' is not a QOR settings file.").arg(QString::fromUtf8(file.Shown)));
    EXPECT_EQ(Boxes.Shown[0].Caption, "KEB QOR Programmer");
    EXPECT_EQ(Boxes.Shown[0].Icon, IMessageBoxes::TIcon::Error);
    EXPECT_TRUE(main.Config() == before);
    EXPECT_EQ(main.PrintSession().SettingsFileName, fileNameBefore);
  }
}
