/*
 * Tests the user-list dialog, which shows every user slot of the decoder in a filtered, sortable
 * table. The tests cover finding, sorting, in-place edits of codes, names, notes and door modes,
 * and CSV import and export. Each UserListTest opens a fresh TUserList over Site()'s
 * configuration. The options' callbacks supply the import and export paths and collect the
 * status-line texts, so no file dialog opens. Cells are addressed by user index and column and
 * mapped through the dialog's filter, so the tests work on users whatever the sort or find text.
 * Other tests go through the main window: Ctrl+U opens the list, OK applies its edited copy and
 * Cancel discards it, and a focused grid code is checked before the list opens.
 */
#include "ui/UserListForm.h"

#include "CodeEntryTestSupport.h"
#include "MainWindowFixture.h"
#include "files/SettingsFile.h"
#include "files/UserCsv.h"
#include "support/FakeMessageBoxes.h"
#include "support/FileBytes.h"
#include "support/SampleDecoders.h"
#include "ui/UserCodeGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using TColumn = TUserTableModel::TColumn;

// A message box runs an event loop of its own until it is answered; so does this one, so that
// whatever the window left pending runs while the message shows, as it would for a person.
void AnswerAfterANestedLoop(TFakeMessageBoxes &boxes) {
  // Runs on every box shown. The zero-delay timer quits the loop after one pass, so events the
  // dialog had already queued run before the box returns its answer.
  boxes.OnShow = [](const TFakeMessageBoxes::TShown &) {
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
  };
}

// Enter in a cell editor commits through a queued call, and a refusal shows through another:
// let both run, as the event loop does between a person's key presses.
TDecoderConfiguration Site() {
  // Users 1, 2 and 45 hold codes and 13 has only a name. Management code 9999 lets a test collide
  // with it. Each brace list gives code, output 1 mode, output 2 mode, name and note, in that
  // order.
  TDecoderConfiguration config;
  Qor2Series3.ApplyTo(config); // QOR2 series 3: 800 users
  config.Settings.SetManagementCode("9999");
  config.UserCodes[1] = {"1111", omMomentary, omToggle, "Zoe Alister", "Day shift"};
  config.UserCodes[2] = {"2222", omToggle, omDisabled, "Bob Jones", "Night shift"};
  config.UserCodes[13] = {"", omDisabled, omDisabled, "Carol", ""};
  config.UserCodes[45] = {"1234", omMomentary, omMomentary, "Malik Alison", ""};
  return config;
}

class UserListTest : public ::testing::Test {
protected:
  // The nested-loop answer is installed before the dialog opens, so any box during setup behaves
  // the same. The temporary directory must exist, because import and export files are written
  // there.
  void SetUp() override {
    AnswerAfterANestedLoop(Boxes);
    ASSERT_TRUE(Files.isValid());
    Open(Site());
  }

  // Replaces any earlier dialog. The path callbacks read the members when asked, so a test sets
  // ImportPath or ExportPath just before it clicks.
  void Open(const TDecoderConfiguration &config) {
    TUserList::TOptions options;
    options.AskImportPath = [this](QWidget *) { return ImportPath; };
    options.AskExportPath = [this](QWidget *) { return ExportPath; };
    options.ShowStatus = [this](const QString &text) { StatusTexts << text; };
    Dialog = std::make_unique<TUserList>(config, options);
    ASSERT_TRUE(ShowActive(*Dialog));
  }

  QTableView &View() const { return *Dialog->UsersView; }

  // Goes from the user's source row to the filter's row; the result is invalid when the find text
  // or the codes-only box hides that user.
  QModelIndex Cell(int user, TColumn column) const {
    TUserTableModel &model = Dialog->Users();
    return Dialog->Filter().mapFromSource(model.index(user, model.ColumnOf(column)));
  }

  // The users the table shows, top to bottom.
  std::vector<int> ShownUsers() const {
    // Each filter row is mapped back to its source row, which is the user index.
    std::vector<int> users;
    for (int row = 0; row < Dialog->Filter().rowCount(); ++row)
      users.push_back(Dialog->Filter().mapToSource(Dialog->Filter().index(row, 0)).row());
    return users;
  }

  void ClickHeading(TColumn column) {
    QHeaderView *header = View().horizontalHeader();
    // Clicks 8 pixels into the section, which stays inside it whatever its width, at half the
    // header height.
    const int section = Dialog->Users().ColumnOf(column);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(section) + 8, header->height() / 2));
  }

  // Double-clicks a cell and types into the editor that opens, then presses Enter.
  void EditCell(int user, TColumn column, const QString &keys) {
    // The single click makes the cell current and the double click opens the editor, which then
    // holds the focus. Settle lets the queued commit and any refusal run before the checks.
    const QModelIndex index = Cell(user, column);
    ASSERT_TRUE(index.isValid());
    View().scrollTo(index);
    const QPoint centre = View().visualRect(index).center();
    QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(View().viewport(), Qt::LeftButton, {}, centre);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << "no editor opened";
    editor->selectAll();
    QTest::keyClicks(editor, keys);
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
  }

  // Reads the dialog's working copy, which is separate from the configuration the dialog was
  // opened with.
  const TUserCode &Edited(int user) const {
    return Dialog->Edited().UserCodes[static_cast<std::size_t>(user)];
  }

  // A failed open is reported as a failed expectation, but the path is still returned, so the
  // caller goes on.
  QString WriteFile(const QString &name, const QByteArray &bytes) const {
    QFile file(Files.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }

  TFakeMessageBoxes Boxes;
  QTemporaryDir Files;
  QString ImportPath;
  QString ExportPath;
  QStringList StatusTexts; // what the main window's status line was given
  std::unique_ptr<TUserList> Dialog;
};

// QOR2 series 3 shows all 800 slots and six columns. Reopened under QOR1 series 3 it shows 600 and
// drops Door 2, so ColumnOf gives −1 and five columns remain.
TEST_F(UserListTest, ShowsEveryUserInUseWithTheDecodersColumns) {
  EXPECT_EQ(Dialog->windowTitle(), "User List");
  EXPECT_EQ(Dialog->Filter().rowCount(), 800);
  QStringList headings;
  for (int c = 0; c < Dialog->Users().columnCount(); ++c)
    headings << Dialog->Users().headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(headings, (QStringList{"User", "Code", "Door 1", "Door 2", "Name", "Note"}));
  EXPECT_EQ(Dialog->Filter().data(Cell(1, TColumn::Door2)).toString(), "Toggle");
  EXPECT_EQ(Dialog->ImportButton->text(), "&Import CSV\u2026");
  EXPECT_EQ(Dialog->ExportButton->text(), "&Export CSV\u2026");

  TDecoderConfiguration qor1 = Site();
  Qor1Series3.ApplyTo(qor1);
  Open(qor1);
  EXPECT_EQ(Dialog->Filter().rowCount(), 600);
  EXPECT_EQ(Dialog->Users().ColumnOf(TColumn::Door2), -1);
  EXPECT_EQ(Dialog->Users().columnCount(), 5);
}

// Keys are typed into the find field. Users lists the expected user indexes in table order, after
// the codes-only box is clicked when CodesOnly is set.
struct FindCase {
  const char *Name;
  QString Keys;
  bool CodesOnly;
  std::vector<int> Users;
};

class UserListFindTest : public UserListTest, public ::testing::WithParamInterface<FindCase> {};

// The box is clicked 4 pixels from its left edge, on the box itself. The hint counts the rows
// shown out of all 800.
TEST_P(UserListFindTest, FiltersAsOneTypes) {
  if (GetParam().CodesOnly)
    QTest::mouseClick(Dialog->CodesOnlyCheckBox, Qt::LeftButton, {},
                      QPoint(4, Dialog->CodesOnlyCheckBox->height() / 2));
  EXPECT_EQ(Dialog->CodesOnlyCheckBox->isChecked(), GetParam().CodesOnly);
  QTest::keyClicks(Dialog->FindEdit, GetParam().Keys);
  EXPECT_EQ(ShownUsers(), GetParam().Users);
  EXPECT_EQ(Dialog->HintLabel->text(), QString("%1 of 800 users shown").arg(GetParam().Users.size()));
}

// "123" matches user 045 by part of its code 1234 and user 123 by its number. Blank users are
// found by name unless codes-only is checked.
INSTANTIATE_TEST_SUITE_P(Texts, UserListFindTest,
                         ::testing::Values(FindCase{"NameAnyCase", "ALI", false, {1, 45}},
                                           FindCase{"Note", "night", false, {2}},
                                           FindCase{"Code", "2222", false, {2}},
                                           FindCase{"CodePart", "123", false, {45, 123}},
                                           FindCase{"UserNumber", "013", false, {13}},
                                           FindCase{"BlankUserByName", "carol", false, {13}},
                                           FindCase{"CodesOnlyHidesBlankUsers", "carol", true, {}},
                                           FindCase{"CodesOnlyAlone", "", true, {1, 2, 45}},
                                           FindCase{"CodesOnlyAndName", "ali", true, {1, 45}}),
                         [](const auto &testCase) { return std::string(testCase.param.Name); });

// With codes only, three users remain. The first click on a heading sorts up and the second
// reverses, and User gives back index order.
TEST_F(UserListTest, ClickingAHeadingSortsByItAndAgainReverses) {
  QTest::mouseClick(Dialog->CodesOnlyCheckBox, Qt::LeftButton, {},
                    QPoint(4, Dialog->CodesOnlyCheckBox->height() / 2));
  EXPECT_EQ(ShownUsers(), (std::vector<int>{1, 2, 45}));
  ClickHeading(TColumn::Name);
  EXPECT_EQ(ShownUsers(), (std::vector<int>{2, 45, 1})); // Bob, Malik, Zoe
  ClickHeading(TColumn::Name);
  EXPECT_EQ(ShownUsers(), (std::vector<int>{1, 45, 2}));
  ClickHeading(TColumn::Code);
  EXPECT_EQ(ShownUsers(), (std::vector<int>{1, 45, 2})); // 1111, 1234, 2222
  ClickHeading(TColumn::Door1);
  EXPECT_EQ(ShownUsers().back(), 2); // the one Toggle last
  ClickHeading(TColumn::User);
  EXPECT_EQ(ShownUsers(), (std::vector<int>{1, 2, 45}));
}

// Keys are typed into user 3's code cell, which starts blank.
struct CodeEditCase {
  const char *Name;
  QString Keys;
  std::string Stored; // user 3's code afterwards
  QString Message;    // the "Code Error" message, empty for none
  bool RuleHint;      // the code rule shows under the table
};

class UserListCodeEditTest : public UserListTest, public ::testing::WithParamInterface<CodeEditCase> {};

// Every edit goes to blank user 3. A refused code leaves the editor open with the typed keys, cut
// to MaxCodeLength, and user 2 is never changed.
TEST_P(UserListCodeEditTest, FollowsTheGridsRules) {
  EditCell(3, TColumn::Code, GetParam().Keys);
  EXPECT_EQ(Edited(3).Code, GetParam().Stored);
  if (GetParam().Message.isEmpty()) {
    EXPECT_TRUE(Boxes.Shown.empty());
  } else {
    ASSERT_EQ(Boxes.Shown.size(), 1u);
    EXPECT_EQ(Boxes.Shown[0].Text, GetParam().Message);
    EXPECT_EQ(Boxes.Shown[0].Caption, "Code Error");
    EXPECT_EQ(Boxes.Shown[0].Icon, IMessageBoxes::TIcon::Error);
  }
  EXPECT_EQ(Dialog->HintLabel->text() == CodeRuleHint, GetParam().RuleHint);
  // A case counts as refused when non-empty keys stored nothing.
  if (GetParam().Stored.empty() && !GetParam().Keys.isEmpty()) {
    // Refused: the cell is edited again with what was typed.
    auto *editor = qobject_cast<QLineEdit *>(View().indexWidget(Cell(3, TColumn::Code)));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), GetParam().Keys.left(MaxCodeLength));
  }
  EXPECT_EQ(Edited(2).Code, "2222"); // the other user is untouched
}

// TooShort and StartsWithStar are refused without a box, showing the code rule under the table
// instead. "4a5b6" keeps only the keypad characters, as a grid field does.
INSTANTIATE_TEST_SUITE_P(
    Codes, UserListCodeEditTest,
    ::testing::Values(
        CodeEditCase{"Stored", "3*#3", "3*#3", "", false},
        CodeEditCase{"HeldByAnotherUser", "2222", "", "This code already exists as User 002.", false},
        CodeEditCase{"ManagementCode", "9999", "", "This code already exists as the Management Code.", false},
        CodeEditCase{"TooShort", "12", "", "", true}, CodeEditCase{"StartsWithStar", "*123", "", "", true},
        CodeEditCase{"OnlyKeypadCharactersAreTaken", "4a5b6", "456", "", false}),
    [](const auto &testCase) { return std::string(testCase.param.Name); });

// The name is trimmed at both ends, and a 250-character note is cut to MaxNoteLength. F2 opens the
// door 2 list, whose index equals the mode value, so index omToggle picks Toggle; door 1 is left
// Disabled.
TEST_F(UserListTest, NamesNotesAndModesAreEditedInPlace) {
  EditCell(3, TColumn::Name, "  Dana Scully  ");
  EXPECT_EQ(Edited(3).Name, "Dana Scully");
  EditCell(3, TColumn::Note, QString(250, 'n'));
  EXPECT_EQ(Edited(3).Note, std::string(MaxNoteLength, 'n'));

  const QModelIndex door = Cell(3, TColumn::Door2);
  QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, View().visualRect(door).center());
  QTest::keyClick(&View(), Qt::Key_F2);
  auto *list = qobject_cast<QComboBox *>(QApplication::focusWidget());
  ASSERT_NE(list, nullptr);
  list->setCurrentIndex(omToggle);
  QTest::keyClick(list, Qt::Key_Return);
  Settle();
  EXPECT_EQ(Edited(3).Output2Mode, omToggle);
  EXPECT_EQ(Edited(3).Output1Mode, omDisabled);
}

// Return in the find field must not press the dialog's default button: the dialog stays visible
// with result 0.
TEST_F(UserListTest, EnterInTheFindFieldKeepsTheDialogOpen) {
  QTest::keyClicks(Dialog->FindEdit, "bob");
  QTest::keyClick(Dialog->FindEdit, Qt::Key_Return);
  EXPECT_TRUE(Dialog->isVisible());
  EXPECT_EQ(Dialog->result(), 0);
}

// Semicolons and CRLF line ends are read. User 1 matches Site() exactly and counts as unchanged,
// while blank user 3 counts as added.
TEST_F(UserListTest, ImportAppliesACheckedFileAfterItsSummary) {
  ImportPath = WriteFile("in.csv", "User;Code;Name\r\n3;3333;Dana\r\n1;1111;Zoe Alister\r\n");
  QTest::mouseClick(Dialog->ImportButton, Qt::LeftButton);
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "1 user added, 0 changed, 1 unchanged");
  EXPECT_EQ(Boxes.Shown[0].Caption, "Import CSV");
  // A file without door columns: the new code opens what a keypad entry would (here the
  // Default Code Mode "OP1 Momentary, OP2 Momentary").
  EXPECT_EQ(Edited(3), (TUserCode{"3333", omMomentary, omMomentary, "Dana"}));
  EXPECT_EQ(Dialog->Filter().data(Cell(3, TColumn::Name)).toString(), "Dana");
}

TEST_F(UserListTest, ImportOfABadFileListsItsFaultsAndChangesNothing) {
  ImportPath = WriteFile("bad.csv", "User,Code\n3,12\n4,2222\n");
  QTest::mouseClick(Dialog->ImportButton, Qt::LeftButton);
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "Nothing was imported. The file has these faults:\n\n"
                                 "Line 2: code \"12\" is too short\n"
                                 "Line 3: code \"2222\" is held by user 002, who is not in the file");
  EXPECT_EQ(Boxes.Shown[0].Icon, IMessageBoxes::TIcon::Error);
  EXPECT_EQ(Dialog->Edited(), Site());

  Boxes.Shown.clear();
  ImportPath = Files.filePath("missing.csv");
  QTest::mouseClick(Dialog->ImportButton, Qt::LeftButton);
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "Cannot open '" + ImportPath + "' for reading.");
}

// ".csv" is added to the bare name, and the bytes written are those UserCsvBytes gives for the
// working copy. A second export to the same path asks first, and No leaves the file without the
// newer name.
TEST_F(UserListTest, ExportWritesTheEditedListAndAsksBeforeOverwriting) {
  EditCell(3, TColumn::Name, "Dana");
  ExportPath = Files.filePath("users"); // the extension is added
  QTest::mouseClick(Dialog->ExportButton, Qt::LeftButton);
  QFile file(Files.filePath("users.csv"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), UserCsvBytes(Dialog->Edited()));
  file.close();
  EXPECT_TRUE(Boxes.Shown.empty());

  Boxes.Answers.push_back(IMessageBoxes::TAnswer::No);
  EditCell(4, TColumn::Name, "Eve");
  QTest::mouseClick(Dialog->ExportButton, Qt::LeftButton);
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "Overwrite existing file?");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_FALSE(file.readAll().contains("Eve"));
}

// The written file's mode must be read and write for its owner only.
TEST_F(UserListTest, AnExportedListIsItsOwnersAlone) {
  ExportPath = Files.filePath("users.csv");
  QTest::mouseClick(Dialog->ExportButton, Qt::LeftButton);
  EXPECT_EQ(FileMode(ExportPath), OwnerReadWrite);
}

// --- A new code opens its door; imports and exports say what they did ---

// Site() is a QOR2 series 3 with Default Code Mode "OP1 Momentary, OP2 Momentary".
TEST_F(UserListTest, ACodeAddedToABlankUserOpensTheKeypadsDoorsAtOnce) {
  // User 13 had no code, so both its doors take the default code mode. User 2 already had a code
  // and keeps Toggle and Disabled.
  EditCell(13, TColumn::Code, "7777");
  EXPECT_EQ(Edited(13), (TUserCode{"7777", omMomentary, omMomentary, "Carol"}));
  EXPECT_EQ(Dialog->Filter().data(Cell(13, TColumn::Door1)).toString(), "Momentary");
  EXPECT_EQ(Dialog->Filter().data(Cell(13, TColumn::Door2)).toString(), "Momentary");
  // A user that had a code keeps its doors when the code changes.
  EditCell(2, TColumn::Code, "2323");
  EXPECT_EQ(Edited(2).Output1Mode, omToggle);
  EXPECT_EQ(Edited(2).Output2Mode, omDisabled);
}

TEST_F(UserListTest, ImportedCodesTakeTheKeypadsDoorsOnlyWhereTheFileGivesNone) {
  // The three rows are a blank user with no doors given, a blank user with door 1 given, and a
  // user that already held a code.
  ImportPath = WriteFile("in.csv", "User,Code,Door 1,Door 2\r\n"
                                   "3,3333,,\r\n"       // a new code, no doors: the keypad's
                                   "4,4444,Toggle,\r\n" // doors given: kept
                                   "2,2525,,\r\n");     // had a code: keeps its doors
  QTest::mouseClick(Dialog->ImportButton, Qt::LeftButton);
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Edited(3).Output1Mode, omMomentary);
  EXPECT_EQ(Edited(3).Output2Mode, omMomentary);
  EXPECT_EQ(Edited(4).Output1Mode, omToggle);
  EXPECT_EQ(Edited(4).Output2Mode, omDisabled);
  EXPECT_EQ(Edited(2).Output1Mode, omToggle);
  EXPECT_EQ(Edited(2).Output2Mode, omDisabled);
}

TEST_F(UserListTest, ImportAndExportSayWhatTheyDidOnTheStatusLine) {
  // The status line gets the same summary the box showed. An export's status line gives the count
  // and the native path, and an export that fails to write adds nothing.
  ImportPath = WriteFile("in.csv", "User,Code,Name\r\n3,3333,Dana\r\n");
  QTest::mouseClick(Dialog->ImportButton, Qt::LeftButton);
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  ASSERT_EQ(StatusTexts.size(), 1);
  EXPECT_EQ(StatusTexts[0], Boxes.Shown[0].Text); // the import's own summary

  ExportPath = Files.filePath("users.csv");
  QTest::mouseClick(Dialog->ExportButton, Qt::LeftButton);
  ASSERT_EQ(StatusTexts.size(), 2);
  // Users 001, 002, 003, 013 (a name only) and 045.
  EXPECT_EQ(StatusTexts[1], "5 users exported to " + QDir::toNativeSeparators(ExportPath));

  // Nothing is said about an export that was not written.
  ExportPath = Files.filePath("no/such/folder/users.csv");
  QTest::mouseClick(Dialog->ExportButton, Qt::LeftButton);
  EXPECT_EQ(StatusTexts.size(), 2);
}

// --- Through the main window ---

class UserListWindowTest : public MainWindowTest {};

// Reads the status tip of the code field in the given grid row.
QString CodeHint(TMain &main, int row) {
  return main.findChild<QLineEdit *>(QString("CodeEdit%1").arg(row, 2, 10, QChar('0')))->statusTip();
}

// The list is modal, so its steps run from WhenModalShown once it shows. Finding "001" puts user 1
// first, F2 and Return edit its name, and OK applies. Row 1's hint then carries the name, and row
// 2's has none.
TEST_F(UserListWindowTest, CtrlUOpensTheListAndOkAppliesAndRedrawsTheGrid) {
  AnswerAfterANestedLoop(Boxes);
  TMain &main = Start();
  ASSERT_TRUE(ShowActive(main));
  main.Config().UserCodes[1].Code = "1111";
  QString title;
  WhenModalShown([&](QDialog &dialog) {
    auto &list = static_cast<TUserList &>(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    title = list.windowTitle();
    QTest::keyClicks(list.FindEdit, "001");
    const QModelIndex name = list.Filter().index(0, list.Users().ColumnOf(TColumn::Name));
    list.UsersView->setCurrentIndex(name);
    QTest::keyClick(list.UsersView, Qt::Key_F2);
    QWidget *editor = list.UsersView->indexWidget(name);
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "Alice Smith");
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
    QTest::mouseClick(list.OKButton, Qt::LeftButton);
  });
  QTest::keySequence(&main, QKeySequence("Ctrl+U"));
  EXPECT_EQ(title, "User List");
  EXPECT_EQ(main.Config().UserCodes[1].Name, "Alice Smith");
  EXPECT_EQ(CodeHint(main, 1), "Code for User 001 - Alice Smith");
  EXPECT_EQ(CodeHint(main, 2), "Code for User 002");
}

// The name is set straight in the list's model; after Cancel the main configuration still equals
// the copy taken before.
TEST_F(UserListWindowTest, CancelDiscardsEveryChange) {
  TMain &main = Start();
  ASSERT_TRUE(ShowActive(main));
  const TDecoderConfiguration before = main.Config();
  WhenModalShown([&](QDialog &dialog) {
    auto &list = static_cast<TUserList &>(dialog);
    list.Users().setData(list.Users().index(5, list.Users().ColumnOf(TColumn::Name)), "Someone");
    QTest::mouseClick(list.CancelButton, Qt::LeftButton);
  });
  main.findChild<QAction *>("UserListMenuItem")->trigger();
  EXPECT_EQ(main.Config(), before);
}

// The keys typed into row 0's grid code, whether the list should open, and the code row 0's user
// should hold afterwards.
struct GridCodeCase {
  const char *Name;
  QString Keys;
  bool Opens;
  std::string Stored;
};

class UserListExitCheckTest : public UserListWindowTest,
                              public ::testing::WithParamInterface<GridCodeCase> {};

// Ctrl+U while a grid code is being typed: the code is checked first, as for the File menu.
TEST_P(UserListExitCheckTest, RunsTheFocusedFieldsExitCheckFirst) {
  TMain &main = Start();
  ASSERT_TRUE(ShowActive(main));
  auto *code = main.findChild<QLineEdit *>("CodeEdit00");
  code->setFocus();
  QTest::keyClicks(code, GetParam().Keys);
  // Closes each list that shows; Shown counts how many did, which tells whether Ctrl+U got past
  // the exit check.
  const TWhenShown closer(TUserList::staticMetaObject, [](QWidget &list) { list.close(); });
  QTest::keySequence(&main, QKeySequence("Ctrl+U"));
  const bool opened = closer.Shown() > 0;
  EXPECT_EQ(opened, GetParam().Opens);
  EXPECT_EQ(main.Config().UserCodes[0].Code, GetParam().Stored);
}

INSTANTIATE_TEST_SUITE_P(Codes, UserListExitCheckTest,
                         ::testing::Values(GridCodeCase{"Valid", "1234", true, "1234"},
                                           GridCodeCase{"Invalid", "12", false, ""}),
                         [](const auto &testCase) { return std::string(testCase.param.Name); });

// Site() is written to a settings file and loaded, which fills the names into the model and the
// grid's hints. Saving it again must give the bytes SettingsFileBytes produces for the same
// configuration.
TEST_F(UserListWindowTest, NamesLoadFromAFileAndSurviveSave) {
  TDecoderConfiguration named = Site();
  const QString path = TempPath("named.qor");
  ASSERT_EQ(WriteSettingsFile(path, named), TSaveResult::Saved);
  TMain &main = Start();
  main.LoadSettingsFromFile(path);
  EXPECT_EQ(main.Config().UserCodes[45].Name, "Malik Alison");
  EXPECT_EQ(CodeHint(main, 1), "Code for User 001 - Zoe Alister");
  SavePathAnswer = TempPath("again.qor");
  main.findChild<QAction *>("SaveSettingsAsMenuItem")->trigger();
  QFile saved(SavePathAnswer);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), SettingsFileBytes(named));
}

} // namespace
