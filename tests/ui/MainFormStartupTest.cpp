/*
 * Checks the main window's start-up and closing. It covers which port is chosen from the listed
 * ports, a saved preference and a per-run override, and what is written to the preferences store
 * at start and at close. It also checks how saved print preferences are read, and how a settings
 * file named on the command line is loaded or reported. Each test fills Options and the saved
 * preferences before Start, then inspects the window, its menus and Preferences(). ThirteenValues
 * lists the keys that closing must always write.
 */
#include "MainWindowFixture.h"

#include "files/SettingsFile.h"
#include "ui/SettingsPanel.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {

// Closing writes these keys even when nothing changed. The closing test expects six more beside
// them, 19 keys in all.
const char *const ThirteenValues[] = {
    "ComPort",  "SettingsPrinter",      "TopMargin",      "BottomMargin",    "LeftMargin", "RightMargin",
    "Portrait", "PrintDecoderSettings", "PrintUserCodes", "PrintBlankCodes", "FontName",   "FontSize",
    "FontStyle"};

} // namespace

TEST_F(MainWindowTest, FirstRunSelectsTheFirstPortAndStoresItAtOnce) {
  // The ports are kept in the order given, not sorted: COM4 is listed before COM1 and is the one
  // selected.
  Options.Ports = QStringList{"COM4", "COM1"};
  TMain &main = Start();

  EXPECT_EQ(main.ComPort.Port(), "COM4");
  EXPECT_EQ(main.findChild<QLabel *>("StatusPanel1")->text(), "COM4");
  // The chosen port is written straight away, before any close.
  EXPECT_EQ(Preferences()->value("ComPort").toString(), "COM4");
  // With nothing saved, the print preferences take their defaults: margin 10, font Arial, user
  // codes printed, blank codes not.
  EXPECT_EQ(main.PrintPreferences().TopMargin, 10);
  EXPECT_EQ(main.PrintPreferences().FontName, "Arial");
  EXPECT_TRUE(main.PrintPreferences().PrintUserCodes);
  EXPECT_FALSE(main.PrintPreferences().PrintBlankCodes);
  EXPECT_TRUE(main.ComPortMenuItems()[0]->isChecked());
  EXPECT_TRUE(main.ComPortPopupItems()[0]->isChecked());
  EXPECT_FALSE(main.ComPortMenuItems()[1]->isChecked());
  // Only "ComPort" is written before the window closes.
  EXPECT_EQ(Preferences()->allKeys(), QStringList{"ComPort"});
}

TEST_F(MainWindowTest, SavedPortIsFoundWithoutRegardToCase) {
  // The saved "com3" matches the listed "COM3". The stored value is rewritten in the listed
  // spelling.
  SavePreference("ComPort", "com3");
  Options.Ports = QStringList{"COM1", "COM3", "COM10"};
  TMain &main = Start();

  EXPECT_EQ(main.ComPort.Port(), "COM3");
  EXPECT_EQ(main.findChild<QLabel *>("StatusPanel1")->text(), "COM3");
  EXPECT_TRUE(main.ComPortMenuItems()[1]->isChecked());
  EXPECT_TRUE(main.ComPortPopupItems()[1]->isChecked());
  EXPECT_EQ(Preferences()->value("ComPort").toString(), "COM3");
}

TEST_F(MainWindowTest, SavedPortThatIsGoneGivesTheFirstPortStoredAtOnce) {
  // COM7 is no longer listed, so the first listed port, COM2, is taken and replaces the saved
  // value at once.
  SavePreference("ComPort", "COM7");
  Options.Ports = QStringList{"COM2", "COM3"};
  TMain &main = Start();

  EXPECT_EQ(main.ComPort.Port(), "COM2");
  EXPECT_EQ(Preferences()->value("ComPort").toString(), "COM2");
}

TEST_F(MainWindowTest, AmpersandsInListedNamesAreDropped) {
  // The port name drops the ampersand, giving COM5. The menu caption then carries its own
  // accelerator before the 5, not where the listed name had it.
  Options.Ports = QStringList{"CO&M5"};
  TMain &main = Start();
  EXPECT_EQ(main.ComPort.Port(), "COM5");
  EXPECT_EQ(main.ComPortMenuItems()[0]->text(), "COM&5");
}

TEST_F(MainWindowTest, RememberedPortOverrideWinsOverTheSavedPort) {
  SavePreference("ComPort", "COM1");
  Options.Ports = QStringList{"COM1", "/dev/pts/7"};
  // The override names the second listed port, so the second popup item is checked, yet the saved
  // COM1 survives both start and close.
  Options.RememberedPortOverride = "/dev/pts/7";
  TMain &main = Start();
  EXPECT_EQ(main.ComPort.Port(), "/dev/pts/7");
  EXPECT_TRUE(main.ComPortPopupItems()[1]->isChecked());
  // The port given for this run does not replace the user's own choice.
  EXPECT_EQ(Preferences()->value("ComPort").toString(), "COM1");
  main.close();
  EXPECT_EQ(Preferences()->value("ComPort").toString(), "COM1");
}

TEST_F(MainWindowTest, NoPortDisablesTheLinkCommandsAndStoresAnEmptyPort) {
  // With no ports, the link commands are disabled, both port menus stay empty, and the ComPort key
  // is still written, as an empty string.
  Options.Ports = QStringList{};
  TMain &main = Start();

  EXPECT_EQ(main.findChild<QLabel *>("StatusPanel1")->text(), "No COM ports");
  EXPECT_FALSE(main.findChild<QMenu *>("ComPortMenu")->menuAction()->isEnabled());
  EXPECT_FALSE(main.findChild<QAction *>("BulkAddMenuItem")->isEnabled());
  EXPECT_TRUE(main.ComPortMenuItems().empty());
  EXPECT_TRUE(main.findChild<QMenu *>("ComPortPopupMenu")->actions().isEmpty());
  EXPECT_EQ(main.ComPort.Port(), "");
  ASSERT_TRUE(Preferences()->contains("ComPort"));
  EXPECT_EQ(Preferences()->value("ComPort").toString(), "");
  EXPECT_FALSE(main.findChild<QPushButton *>("GetButton")->isEnabled());
  EXPECT_FALSE(main.findChild<QPushButton *>("GetSettingsButton")->isEnabled());
  EXPECT_FALSE(main.findChild<QPushButton *>("GetUsersButton")->isEnabled());
  EXPECT_FALSE(main.findChild<QPushButton *>("SendUsersButton")->isEnabled());
}

// The series 3 reaction at start-up enables the two settings Send buttons again.
TEST_F(MainWindowTest, NoPortLeavesTheSettingsSendButtonsToTheSeries3Reaction) {
  // Unlike the Get and user-Send buttons, these two stay enabled with no port at all.
  Options.Ports = QStringList{};
  TMain &main = Start();
  EXPECT_TRUE(main.findChild<QPushButton *>("SendButton")->isEnabled());
  EXPECT_TRUE(main.findChild<QPushButton *>("SendSettingsButton")->isEnabled());
}

TEST_F(MainWindowTest, WithoutArgumentsTheWindowShowsAFreshQor1Series3) {
  // With no file argument, the model is a blank QOR1 series 3 with 600 users.
  TMain &main = Start();
  EXPECT_EQ(main.Config().DecoderType(), TDecoderType::QOR1);
  EXPECT_EQ(main.Config().DecoderSeries(), TDecoderSeries::Series3);
  EXPECT_EQ(main.Config().UserCount(), 600);
  for (const TUserCode &user : main.Config().UserCodes)
    ASSERT_TRUE(user.IsBlank());
}

TEST_F(MainWindowTest, SettingsFileOnTheCommandLineIsLoadedLast) {
  const QString path = TempPath("start.qor");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The header line makes this a settings file. The test expects DecoderType = 5 to give QOR2
  // series 3 with 800 users, and the User003 line to set code 1234 with output 2 in toggle mode.
  file.write("[QOR SETTINGS FILES]\n\nDecoderType = 5\nManagementCode = 4321\nUser003 = 1234, 1, 2\n");
  file.close();
  // Only the first argument is loaded. "ignored.qor" does not exist, yet no box is shown, so it is
  // never opened.
  Options.Arguments = QStringList{path, "ignored.qor"};
  TMain &main = Start();

  EXPECT_EQ(main.Config().DecoderType(), TDecoderType::QOR2);
  EXPECT_EQ(main.Config().DecoderSeries(), TDecoderSeries::Series3);
  EXPECT_EQ(main.Config().UserCount(), 800);
  EXPECT_EQ(main.Config().Settings.ManagementCode(), "4321");
  EXPECT_EQ(main.Config().UserCodes[3].Code, "1234");
  EXPECT_EQ(main.Config().UserCodes[3].Output2Mode, omToggle);
  EXPECT_TRUE(Boxes.Shown.empty());
}

TEST_F(MainWindowTest, MissingCommandLineFileIsReportedAndStartUpCompletes) {
  const QString path = TempPath("missing.qor");
  Options.Arguments = QStringList{path};
  TMain &main = Start();

  // Exactly one error box is shown. Start-up then carries on and selects COM1 as it would without
  // the argument.
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "Error opening file '" + path + "' for reading");
  EXPECT_EQ(Boxes.Shown[0].Caption, "KEB QOR Programmer");
  EXPECT_EQ(Boxes.Shown[0].Icon, IMessageBoxes::TIcon::Error);
  EXPECT_EQ(Boxes.Shown[0].Buttons, IMessageBoxes::TButtons::OK);
  EXPECT_EQ(main.ComPort.Port(), "COM1");
}

TEST_F(MainWindowTest, SavedPreferencesAreReadIntoThePrintPreferences) {
  SavePreference("TopMargin", 21);
  SavePreference("BottomMargin", 22);
  SavePreference("LeftMargin", 23);
  SavePreference("RightMargin", 24);
  // Boolean preferences are stored as 0 and 1.
  SavePreference("Portrait", 0);
  SavePreference("PrintDecoderSettings", 0);
  SavePreference("PrintUserCodes", 0);
  SavePreference("PrintBlankCodes", 1);
  SavePreference("FontName", "Courier New");
  SavePreference("FontSize", 12);
  SavePreference("FontStyle", 5);
  TMain &main = Start();

  TPrintPreferences expected;
  expected.TopMargin = 21;
  expected.BottomMargin = 22;
  expected.LeftMargin = 23;
  expected.RightMargin = 24;
  expected.Portrait = false;
  expected.PrintDecoderSettings = false;
  expected.PrintUserCodes = false;
  expected.PrintBlankCodes = true;
  expected.FontName = "Courier New";
  expected.FontSize = 12;
  expected.FontStyle = 5;
  EXPECT_EQ(main.PrintPreferences(), expected);
}

// Nothing was changed, yet the close still writes every value.
TEST_F(MainWindowTest, ClosingWritesAllThirteenValuesAlsoWhenNothingChanged) {
  TMain &main = Start();
  main.close();

  const auto stored = Preferences();
  for (const char *name : ThirteenValues)
    EXPECT_TRUE(stored->contains(name)) << name;
  // Beside them the three Send safeguards, on by default, the recent files with their count, and
  // the Notes column of reports.
  EXPECT_EQ(stored->allKeys().size(), 19);
  EXPECT_EQ(stored->value("RecentFileCount").toInt(), 8);
  EXPECT_EQ(stored->value("PrintNotes").toInt(), 0);
  EXPECT_EQ(stored->value("VerifyAfterSend").toInt(), 1);
  EXPECT_EQ(stored->value("BackupBeforeSend").toInt(), 1);
  EXPECT_EQ(stored->value("ReviewBeforeSend").toInt(), 1);
  EXPECT_EQ(stored->value("ComPort").toString(), "COM1");
  EXPECT_EQ(stored->value("TopMargin").toInt(), 10);
  EXPECT_EQ(stored->value("PrintDecoderSettings").toInt(), 1);
  EXPECT_EQ(stored->value("PrintBlankCodes").toInt(), 0);
  EXPECT_EQ(stored->value("FontName").toString(), "Arial");
  EXPECT_EQ(stored->value("FontStyle").toInt(), 0);
}

TEST_F(MainWindowTest, ClosingWritesTheValuesAsTheyStandThen) {
  TMain &main = Start();
  main.PrintPreferences().LeftMargin = 33;
  main.PrintPreferences().Portrait = false;
  main.PrintPreferences().FontName = "Times";
  // The second port menu item is COM3, so the close stores COM3 in place of the default COM1.
  main.ComPortMenuItems()[1]->trigger();
  main.close();

  const auto stored = Preferences();
  EXPECT_EQ(stored->value("ComPort").toString(), "COM3");
  EXPECT_EQ(stored->value("LeftMargin").toInt(), 33);
  EXPECT_EQ(stored->value("Portrait").toInt(), 0);
  EXPECT_EQ(stored->value("FontName").toString(), "Times");
}

TEST_F(MainWindowTest, SavedPrinterThatIsNotInstalledIsKeptWhenThereIsNoPrinterToReplaceIt) {
  SavePreference("SettingsPrinter", "Printer That Is Not Here");
  TMain &main = Start();
  main.close();
  const QString stored = Preferences()->value("SettingsPrinter").toString();
  // The outcome depends on the machine: with no printer to select, the saved name is kept;
  // otherwise the selected printer's name replaces it.
  if (main.SelectedPrinter().isEmpty())
    EXPECT_EQ(stored, "Printer That Is Not Here");
  else
    EXPECT_EQ(stored, main.SelectedPrinter());
}

TEST_F(MainWindowTest, CommandLineFileWithoutHeaderIsReportedAndChangesNothing) {
  const QString path = TempPath("notes.txt");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The same content as a valid file but without the header line: it is rejected whole, so the
  // model stays a blank QOR1.
  file.write("DecoderType = 5\nUser003 = 1234, 1, 2\n");
  file.close();
  Options.Arguments = QStringList{path};
  TMain &main = Start();

  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "'notes.txt' is not a QOR settings file.");
  EXPECT_EQ(Boxes.Shown[0].Caption, "KEB QOR Programmer");
  EXPECT_EQ(Boxes.Shown[0].Icon, IMessageBoxes::TIcon::Error);
  EXPECT_EQ(main.Config().DecoderType(), TDecoderType::QOR1);
  EXPECT_TRUE(main.Config().UserCodes[3].IsBlank());
}

// A device that never ends is read up to the bound, not for ever: the window comes up.
TEST_F(MainWindowTest, EndlessCommandLineFileIsReportedAndStartUpCompletes) {
  // /dev/zero supplies bytes without end. It is skipped where the device does not exist.
  if (!QFile::exists("/dev/zero"))
    GTEST_SKIP() << "no /dev/zero here";
  Options.Arguments = QStringList{"/dev/zero"};
  TMain &main = Start();

  ASSERT_EQ(Boxes.Shown.size(), 1u);
  // The message names the file by its base name only, "zero", not its full path.
  EXPECT_EQ(Boxes.Shown[0].Text, "'zero' is not a QOR settings file.");
  EXPECT_EQ(main.Config().DecoderType(), TDecoderType::QOR1);
}
