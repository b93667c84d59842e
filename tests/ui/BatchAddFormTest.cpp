/*
 * Drives the Batch Add dialog with keys, clicks and focus changes, then drives the menu command
 * that shows it modally and writes a run of codes into a configuration. BatchAddFormTest builds a
 * QOR2 series 1 dialog for each test, shown and active, and records the help topics it asks for.
 * The parameterised suites reuse that fixture for the typing, leaving and OK cases.
 * BatchAddCommandTest counts the host's status and grid callbacks and reads the fake message
 * boxes. WhenModalShown fills and clicks the dialog from inside its own modal loop, so each test
 * must arrange that action before it calls BatchAddMenuItemClick.
 */
#include "ui/BatchAddForm.h"

#include "CodeEntryTestSupport.h"
#include "support/CaseName.h"
#include "support/FakeMessageBoxes.h"
#include "support/SampleDecoders.h"
#include "ui/EntryUpDown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace {

class BatchAddFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    Qor2Series1.ApplyTo(config); // QOR2 series 1: 400 users in use
    // The help callback only records its topic, so the help tests can compare the list without
    // opening a window.
    dialog = std::make_unique<TBatchAdd>(config, [this](const QString &topic) { helpTopics << topic; });
    // The focus tests read QApplication::focusWidget(), which needs an active window; the ASSERT
    // stops the test here rather than letting it fail later for an unrelated reason.
    ASSERT_TRUE(ShowActive(*dialog));
  }

  void Type(QLineEdit *edit, const QString &keys) {
    edit->setFocus();
    QTest::keyClicks(edit, keys);
  }
  void Key(QLineEdit *edit, Qt::Key key) { QTest::keyClick(edit, key); }
  // Two passes let the focus change run its handlers and then any follow-up work they post, such
  // as handing the focus back, before the test reads where the focus is.
  void FocusAndSettle(QWidget *widget) {
    widget->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QApplication::processEvents();
  }
  // Selecting first makes the typed keys replace the initial "0" instead of adding to it.
  static void SelectAll(QLineEdit *edit) { edit->selectAll(); }

  TFakeMessageBoxes boxes;
  TDecoderConfiguration config;
  QStringList helpTopics;
  std::unique_ptr<TBatchAdd> dialog;
};

TEST_F(BatchAddFormTest, StartsFromTheLayoutDefaults) {
  EXPECT_EQ(dialog->windowTitle(), "Batch Add");
  EXPECT_EQ(dialog->UserNoEdit->text(), "0");
  EXPECT_EQ(dialog->NoCodesEdit->text(), "0");
  EXPECT_EQ(dialog->StartCodeEdit->text(), "0000");
  EXPECT_EQ(dialog->StartCodeEdit->maxLength(), 9);
  EXPECT_EQ(dialog->UserNoEdit->maxLength(), 3);
  EXPECT_FALSE(dialog->Base12CheckBox->isChecked());
  EXPECT_EQ(dialog->Base12CheckBox->text(), "Use Base 12 Codes (include * and #)");
  EXPECT_EQ(dialog->Output1ComboBox->currentText(), "Momentary");
  EXPECT_EQ(dialog->Output2ComboBox->currentText(), "Momentary");
  EXPECT_TRUE(dialog->Output2ComboBox->isEnabled());
  // Users run from 0 to 399, so the start user can be at most 399, while up to 400 codes fit when
  // starting at 0.
  EXPECT_EQ(dialog->UserNoUpDown->Max(), 399);
  EXPECT_EQ(dialog->NoCodesUpDown->Max(), 400);
  EXPECT_EQ(dialog->UserNoLabel->text(), "Start at &User No");
  EXPECT_EQ(dialog->NoCodesLabel->text(), "&No codes to add");
  EXPECT_EQ(dialog->StartCodeLabel->text(), "Start with &Code");
}

// The fixture's dialog was built for QOR2, so a separate QOR1 dialog is made here, with no help
// callback.
TEST_F(BatchAddFormTest, Output2IsDisabledOnAQor1) {
  Qor1Series1.ApplyTo(config);
  TBatchAdd qor1(config, {});
  EXPECT_FALSE(qor1.Output2ComboBox->isEnabled());
  EXPECT_FALSE(qor1.Output2Label->isEnabled());
}

// Keys are typed over the selected field; Shown is the text expected afterwards, and Position is
// the up-down's value.
struct TNumberTypingCase {
  const char *Name;
  const char *Keys;
  const char *Shown;
  int Position;
};

class BatchAddNumberTypingTest : public BatchAddFormTest,
                                 public ::testing::WithParamInterface<TNumberTypingCase> {};

TEST_P(BatchAddNumberTypingTest, StartUserFieldTakesDigitsWithinTheRange) {
  const TNumberTypingCase &c = GetParam();
  SelectAll(dialog->UserNoEdit);
  Type(dialog->UserNoEdit, c.Keys);
  EXPECT_EQ(dialog->UserNoEdit->text(), c.Shown);
  EXPECT_EQ(dialog->UserNoUpDown->Position(), c.Position);
}

// In the last case, 999 is over the 399 limit and is clamped to it rather than cut to a prefix.
const TNumberTypingCase NumberTypingCases[] = {
    {"Digits", "25", "25", 25},
    {"LettersAreDropped", "1a2", "12", 12},
    {"StarIsDropped", "3*", "3", 3},
    {"ClampedToTheLastUser", "999", "399", 399},
};

INSTANTIATE_TEST_SUITE_P(Keys, BatchAddNumberTypingTest, ::testing::ValuesIn(NumberTypingCases), CaseName);

// Down from 0 wraps to 399 and up from 399 wraps back to 0; the up-down follows the field.
TEST_F(BatchAddFormTest, ArrowKeysWrapAroundTheStartUserRange) {
  dialog->UserNoEdit->setFocus();
  Key(dialog->UserNoEdit, Qt::Key_Down);
  EXPECT_EQ(dialog->UserNoEdit->text(), "399");
  Key(dialog->UserNoEdit, Qt::Key_Up);
  EXPECT_EQ(dialog->UserNoEdit->text(), "0");
  Key(dialog->UserNoEdit, Qt::Key_Up);
  EXPECT_EQ(dialog->UserNoEdit->text(), "1");
  EXPECT_EQ(dialog->UserNoUpDown->Position(), 1);
}

TEST_F(BatchAddFormTest, UpDownArrowsShowTheirPositionInTheField) {
  QTest::mouseClick(dialog->UserNoUpDown->DownButton(), Qt::LeftButton);
  EXPECT_EQ(dialog->UserNoEdit->text(), "399");
}

// Leaving the start user at 399 leaves room for 400 − 399 = 1 code, so both the typed 50 and the
// arrows' maximum drop to 1.
TEST_F(BatchAddFormTest, LeavingTheStartUserLimitsTheNumberOfCodesToTheRoomLeft) {
  SelectAll(dialog->NoCodesEdit);
  Type(dialog->NoCodesEdit, "50");
  SelectAll(dialog->UserNoEdit);
  Type(dialog->UserNoEdit, "399");
  FocusAndSettle(dialog->NoCodesEdit);
  EXPECT_EQ(dialog->NoCodesEdit->text(), "1");
  EXPECT_EQ(dialog->NoCodesUpDown->Max(), 1);
}

TEST_F(BatchAddFormTest, NumberOfCodesArrowsAreLimitedToTheRoomLeft) {
  SelectAll(dialog->UserNoEdit);
  Type(dialog->UserNoEdit, "398");
  // The start user's arrows move it without leaving its field.
  QTest::mouseClick(dialog->UserNoUpDown->UpButton(), Qt::LeftButton);
  // The start user reached 399 without a focus change, yet the number's arrows still see the room
  // left, which is 1.
  QTest::mouseClick(dialog->NoCodesUpDown->DownButton(), Qt::LeftButton);
  EXPECT_EQ(dialog->NoCodesUpDown->Max(), 1);
  EXPECT_EQ(dialog->NoCodesEdit->text(), "1");
}

TEST_F(BatchAddFormTest, StartCodeTakesCodeCharactersOnly) {
  SelectAll(dialog->StartCodeEdit);
  Type(dialog->StartCodeEdit, "12a*#b3");
  EXPECT_EQ(dialog->StartCodeEdit->text(), "12*#3");
}

TEST_F(BatchAddFormTest, PastedTextThatIsNoCodeIsUndone) {
  dialog->StartCodeEdit->setFocus();
  dialog->StartCodeEdit->setCursorPosition(2);
  QTest::keyClick(dialog->StartCodeEdit, Qt::Key_Right); // records the caret at 3
  // insert() bypasses the key filter in the same way a paste does: the whole text is refused
  // because of the x, and the caret returns to the 3 recorded by the arrow key.
  dialog->StartCodeEdit->insert("x1");
  EXPECT_EQ(dialog->StartCodeEdit->text(), "0000");
  EXPECT_EQ(dialog->StartCodeEdit->cursorPosition(), 3);
  dialog->StartCodeEdit->insert("5#");
  // "5#" is all code characters, so it goes in at the caret: "000" + "5#" + "0".
  EXPECT_EQ(dialog->StartCodeEdit->text(), "0005#0");
}

struct TLeaveCase {
  const char *Name;
  const char *StartCode;
  const char *Target;
  bool FocusReturns;
};

class BatchAddLeaveStartCodeTest : public BatchAddFormTest,
                                   public ::testing::WithParamInterface<TLeaveCase> {};

TEST_P(BatchAddLeaveStartCodeTest, KeepsTheFocusUntilTheCodeIsAccepted) {
  const TLeaveCase &c = GetParam();
  dialog->StartCodeEdit->setText(c.StartCode);
  FocusAndSettle(dialog->StartCodeEdit);
  auto *target = dialog->findChild<QWidget *>(c.Target);
  ASSERT_NE(target, nullptr);
  FocusAndSettle(target);
  QWidget *expected = c.FocusReturns ? static_cast<QWidget *>(dialog->StartCodeEdit) : target;
  EXPECT_EQ(QApplication::focusWidget(), expected);
}

// From these cases, three characters are accepted and two are not, a code may not start with #,
// and Cancel may take the focus even from a short code.
const TLeaveCase LeaveCases[] = {
    {"ShortCodeTowardTheStartUser", "12", "UserNoEdit", true},
    {"ShortCodeTowardCancel", "12", "CancelButton", false},
    {"EmptyCodeTowardTheCheckBox", "", "Base12CheckBox", true},
    {"LeadingHashTowardOK", "#12", "OKButton", true},
    {"ValidCodeTowardTheStartUser", "123", "UserNoEdit", false},
    {"TooLargeTowardTheOutputList", "9#*461594", "Output1ComboBox", true},
};

INSTANTIATE_TEST_SUITE_P(Focus, BatchAddLeaveStartCodeTest, ::testing::ValuesIn(LeaveCases), CaseName);

// Help must open even while a short code holds the focus, and the focus must then come back to the
// code.
TEST_F(BatchAddFormTest, HelpStillOpensWithAShortStartCode) {
  dialog->StartCodeEdit->setText("12");
  FocusAndSettle(dialog->StartCodeEdit);
  QTest::mouseClick(dialog->HelpButton, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(helpTopics, QStringList{"::/BatchAdd.htm"});
  EXPECT_EQ(QApplication::focusWidget(), dialog->StartCodeEdit);
}

TEST_F(BatchAddFormTest, F1OpensItsHelpFromEveryField) {
  for (QWidget *field : std::initializer_list<QWidget *>{dialog->UserNoEdit, dialog->NoCodesEdit,
                                                         dialog->StartCodeEdit, dialog->Output1ComboBox}) {
    FocusAndSettle(field);
    QTest::keyClick(field, Qt::Key_F1);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), field) << field->objectName().toStdString();
  }
  // One topic for each of the four fields; none of them swallows F1.
  EXPECT_EQ(helpTopics, QStringList(4, "::/BatchAdd.htm"));
  EXPECT_EQ(dialog->StartCodeEdit->text(), "0000"); // F1 typed nothing
}

struct TOKCase {
  const char *Name;
  const char *StartCode;
  bool Closes;
};

class BatchAddOKTest : public BatchAddFormTest, public ::testing::WithParamInterface<TOKCase> {};

TEST_P(BatchAddOKTest, ClosesOnlyWithAnAcceptedStartCode) {
  dialog->StartCodeEdit->setText(GetParam().StartCode);
  dialog->OKButton->click();
  QApplication::processEvents();
  // Only an accepted code both sets the Accepted result and hides the dialog.
  EXPECT_EQ(dialog->result() == QDialog::Accepted, GetParam().Closes);
  EXPECT_EQ(dialog->isVisible(), !GetParam().Closes);
}

const TOKCase OKCases[] = {
    {"Valid", "0000", true},
    {"Invalid", "*12", false},
    {"TooShort", "12", false},
    {"Empty", "", false},
};

INSTANTIATE_TEST_SUITE_P(Codes, BatchAddOKTest, ::testing::ValuesIn(OKCases), CaseName);

// setText bypasses the key filters and focus checks, so this checks only how the fields are read
// into the request.
TEST_F(BatchAddFormTest, RequestCarriesTheFields) {
  dialog->UserNoEdit->setText("10");
  dialog->NoCodesEdit->setText("3");
  dialog->StartCodeEdit->setText("0099");
  dialog->Base12CheckBox->setChecked(true);
  dialog->Output1ComboBox->setCurrentIndex(omToggle);
  dialog->Output2ComboBox->setCurrentIndex(omDisabled);
  const TBatchAddRequest request = dialog->Request();
  EXPECT_EQ(request.StartUser, 10);
  EXPECT_EQ(request.NoCodes, 3);
  EXPECT_EQ(request.StartCode, "0099");
  EXPECT_TRUE(request.Base12);
  EXPECT_EQ(request.Output1Mode, omToggle);
  EXPECT_EQ(request.Output2Mode, omDisabled);
}

// The menu command around the dialog.
class BatchAddCommandTest : public ::testing::Test {
protected:
  void SetUp() override {
    Qor2Series1.ApplyTo(config);
    host.RestoreStatusText = [this] { ++restored; };
    host.RefreshGrid = [this] { ++refreshed; };
  }
  // WhenModalShown hands over a QDialog; this command shows only a TBatchAdd, so the static_cast
  // holds.
  static void Fill(QDialog &d, const char *user, const char *count, const char *code, bool base12) {
    auto &dialog = static_cast<TBatchAdd &>(d);
    dialog.UserNoEdit->setText(user);
    dialog.NoCodesEdit->setText(count);
    dialog.StartCodeEdit->setText(code);
    dialog.Base12CheckBox->setChecked(base12);
  }
  // Only the first line of each text is kept, so a message can be compared by its opening
  // sentence.
  QStringList Captions() const {
    QStringList captions;
    for (const auto &shown : boxes.Shown)
      captions << shown.Caption + ": " + shown.Text.section('\n', 0, 0);
    return captions;
  }

  TFakeMessageBoxes boxes;
  TDecoderConfiguration config;
  TCodeEntryHost host;
  QWidget owner;
  int restored = 0;
  int refreshed = 0;
};

TEST_F(BatchAddCommandTest, OKWritesTheRunAndRedrawsTheGrid) {
  WhenModalShown([](QDialog &d) {
    Fill(d, "10", "4", "0099", true);
    static_cast<TBatchAdd &>(d).OKButton->click();
  });
  // This returns only after the modal dialog closes; the action set up above ran inside its loop.
  BatchAddMenuItemClick(&owner, config, host);
  EXPECT_EQ(config.UserCodes[10].Code, "0099");
  // In base 12 the digits run 0–9, *, #, so 0099 is followed by 009*, then 009#, and then the
  // carry gives 00*0.
  EXPECT_EQ(config.UserCodes[11].Code, "009*");
  EXPECT_EQ(config.UserCodes[12].Code, "009#");
  EXPECT_EQ(config.UserCodes[13].Code, "00*0");
  // Output 1 stays at the dialog's default of Momentary because the lambda never changes it.
  EXPECT_EQ(config.UserCodes[13].Output1Mode, omMomentary);
  EXPECT_TRUE(boxes.Shown.empty());
  EXPECT_EQ(restored, 1);
  EXPECT_EQ(refreshed, 1);
}

TEST_F(BatchAddCommandTest, CancelChangesNothing) {
  const TDecoderConfiguration before = config;
  WhenModalShown([](QDialog &d) {
    Fill(d, "10", "4", "0099", true);
    static_cast<TBatchAdd &>(d).CancelButton->click();
  });
  BatchAddMenuItemClick(&owner, config, host);
  EXPECT_EQ(config, before);
  // The grid is redrawn even after Cancel, so this counts one refresh.
  EXPECT_EQ(refreshed, 1);
}

TEST_F(BatchAddCommandTest, DisabledOwnerShowsNothing) {
  owner.setEnabled(false);
  BatchAddMenuItemClick(&owner, config, host);
  EXPECT_EQ(restored, 0);
  // A disabled owner gets no dialog and no status reset.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

struct TMessageCase {
  const char *Name;
  const char *User;
  const char *Count;
  const char *Code;
  bool Base12;
  QStringList Messages;
};

class BatchAddMessagesTest : public BatchAddCommandTest,
                             public ::testing::WithParamInterface<TMessageCase> {};

TEST_P(BatchAddMessagesTest, ShowsEachMessageOnce) {
  const TMessageCase &c = GetParam();
  // Users 5 and 6 already hold 0003 and 0004. The Duplicates case generates 0000 to 0009, which
  // meets both of them but is still reported once.
  config.UserCodes[5].Code = "0003";
  config.UserCodes[6].Code = "0004";
  WhenModalShown([&c](QDialog &d) {
    Fill(d, c.User, c.Count, c.Code, c.Base12);
    // The start user's arrows can move it after the number of codes was set.
    static_cast<TBatchAdd &>(d).OKButton->click();
  });
  BatchAddMenuItemClick(&owner, config, host);
  EXPECT_EQ(Captions(), c.Messages);
}

// 9## plus one carries twice and turns the 9 into *, giving *00; that code starts with *, so it is
// refused. A count of zero shows nothing.
const TMessageCase MessageCases[] = {
    {"Duplicates", "10", "10", "0000", false, {"Code Error: Some codes read in are already in memory."}},
    {"InvalidBase12Codes",
     "10",
     "3",
     "9##",
     true,
     {"Code Error: Some of the generated codes are not valid user codes: a code may not start with * or #, "
      "and a "
      "nine-character code must not exceed 4294967295 in base 12."}},
    {"NoCodes", "10", "0", "0000", false, {}},
};

INSTANTIATE_TEST_SUITE_P(Runs, BatchAddMessagesTest, ::testing::ValuesIn(MessageCases), CaseName);

TEST_F(BatchAddCommandTest, RunPastTheLastUserWarnsAndFillsUpToIt) {
  WhenModalShown([](QDialog &d) {
    auto &dialog = static_cast<TBatchAdd &>(d);
    // Five up clicks move the start user from 390 to 395 while the count stays 10. Users 395 to
    // 404 overrun 399, so only 395 to 399 receive 500 to 504, and user 400 stays blank.
    Fill(d, "390", "10", "500", false);
    // Moving the start user with its arrows does not renew the number of codes.
    for (int i = 0; i < 5; ++i)
      QTest::mouseClick(dialog.UserNoUpDown->UpButton(), Qt::LeftButton);
    dialog.OKButton->click();
  });
  BatchAddMenuItemClick(&owner, config, host);
  ASSERT_EQ(Captions().size(), 1);
  EXPECT_EQ(boxes.Shown[0].Caption, "Warning");
  EXPECT_EQ(boxes.Shown[0].Text, "More cards read than there is room to store.\n\nExcess will be ignored.");
  EXPECT_EQ(boxes.Shown[0].Icon, IMessageBoxes::TIcon::Warning);
  EXPECT_EQ(config.UserCodes[395].Code, "500");
  EXPECT_EQ(config.UserCodes[399].Code, "504");
  EXPECT_TRUE(config.UserCodes[400].IsBlank());
}

} // namespace
