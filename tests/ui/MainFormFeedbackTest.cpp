// What the main window tells as it goes: a refusal in status panel 0 goes once its field holds a
// code it takes or is left; a code typed into a blank user shows the doors it opens at once.
#include "MainWindowFixture.h"
#include "support/SampleDecoders.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWindow>

#include <string>

namespace {

class MainFormFeedbackTest : public MainWindowTest {
protected:
  QLineEdit *Field(const QString &name) const {
    return Main->findChild<QWidget *>("FormPanel")->findChild<QLineEdit *>(name);
  }
  QLineEdit *Code(int row) const { return Field(QString("CodeEdit%1").arg(row, 2, 10, QChar('0'))); }
  // The output number and the row, padded to two digits, make the name: Mode(2, 6) gives
  // "OP2User06". Unlike Field, this searches the whole window.
  QComboBox *Mode(int output, int row) const {
    return Main->findChild<QComboBox *>(QString("OP%1User%2").arg(output).arg(row, 2, 10, QChar('0')));
  }
  QString Status() const { return Main->findChild<QLabel *>("StatusPanel0")->text(); }
  // Settle lets the focus change and the field's exit check finish before the test reads the
  // status line.
  static void Tab(QWidget *field) {
    QTest::keyClick(field, Qt::Key_Tab);
    Settle();
  }
};

// --- A refusal is not left standing ---

TEST_F(MainFormFeedbackTest, RefusalGoesAsSoonAsTheCodeIsAcceptable) {
  // "12" is refused and keeps the focus. Moving the cursor to the end and typing 3 makes "123",
  // which is acceptable, so the refusal goes while the focus is still in the field.
  StartShown();
  TypeInto(Code(4), "12");
  Tab(Code(4));
  ASSERT_EQ(Status(), "User 004's code is not taken: a code has at least 3 characters");
  Code(4)->end(false);
  QTest::keyClick(Code(4), Qt::Key_3);
  Settle();
  EXPECT_EQ(Status(), Main->CurrentHint());
  EXPECT_EQ(QApplication::focusWidget(), Code(4)); // nothing left yet
}

TEST_F(MainFormFeedbackTest, RefusalOfADuplicateGoesWhenTheCodeNoLongerClashes) {
  StartShown();
  Main->Config().UserCodes[2].Code = "2222";
  Main->ShowModel();
  TypeInto(Code(7), "2222");
  Tab(Code(7));
  ASSERT_EQ(Status(), "User 007's code is not taken: it already exists as User 002");
  Code(7)->end(false);
  QTest::keyClick(Code(7), Qt::Key_Backspace); // "222": valid and unique
  Settle();
  EXPECT_EQ(Status(), Main->CurrentHint());
}

TEST_F(MainFormFeedbackTest, RefusalStaysWhileTheCodeIsStillRefused) {
  StartShown();
  TypeInto(Code(4), "*12");
  Tab(Code(4));
  const QString refusal = "User 004's code is not taken: a code does not start with * or #";
  ASSERT_EQ(Status(), refusal);
  // "*125" still starts with *, so the refusal stays.
  QTest::keyClick(Code(4), Qt::Key_5);
  Settle();
  EXPECT_EQ(Status(), refusal);
}

TEST_F(MainFormFeedbackTest, RefusalOfTheManagementCodeGoesWhenItIsEmptied) {
  StartShown();
  TypeInto(Field("ManagementCode"), "99");
  Tab(Field("ManagementCode"));
  ASSERT_EQ(Status(), "The management code is not taken: a code has at least 3 characters");
  // The first Backspace leaves "9", which is still too short; the second empties the field, which
  // is accepted.
  Field("ManagementCode")->end(false);
  QTest::keyClick(Field("ManagementCode"), Qt::Key_Backspace);
  Settle();
  EXPECT_NE(Status(), Main->CurrentHint()); // "9" is still refused
  QTest::keyClick(Field("ManagementCode"), Qt::Key_Backspace);
  Settle();
  EXPECT_EQ(Status(), Main->CurrentHint());
}

// A refusal that a command's exit check made ("holds the command back") goes the same way.
TEST_F(MainFormFeedbackTest, HeldBackCommandMessageGoesWhenTheFieldIsLeft) {
  StartShown();
  TypeInto(Code(4), "12");
  // The shortcut is sent to the field itself, as a user typing in it would send it.
  QTest::keySequence(Code(4), QKeySequence("Ctrl+L"));
  Settle();
  ASSERT_EQ(Status(), "User 004's code holds the command back: a code has at least 3 characters");
  // An empty field is acceptable, so the held-back message goes too.
  Code(4)->clear();
  Settle();
  EXPECT_EQ(Status(), Main->CurrentHint());
}

// --- A code typed into a blank user opens its door, shown at once ---

struct TTypedCodeCase {
  // Door1Before and Door2Before are set on user 6 before typing, and Door1 and Door2 are the modes
  // expected once the code is stored.
  const char *Name;
  TSampleDecoder Decoder;
  int DefaultCodeMode;
  TOutputMode Door1Before;
  TOutputMode Door2Before;
  TOutputMode Door1;
  TOutputMode Door2;
};

class TypedCodeDoorsTest : public MainFormFeedbackTest,
                           public ::testing::WithParamInterface<TTypedCodeCase> {};

TEST_P(TypedCodeDoorsTest, RowShowsTheDoorsAsTheCodeIsStored) {
  const TTypedCodeCase &c = GetParam();
  StartShown();
  // The sample decoder is applied first, then the default code mode and row 6's modes are set, and
  // ShowModel redraws the form before typing starts.
  c.Decoder.ApplyTo(Main->Config());
  Main->Config().Settings.DefaultCodeMode = c.DefaultCodeMode;
  Main->Config().UserCodes[6].Output1Mode = c.Door1Before;
  Main->Config().UserCodes[6].Output2Mode = c.Door2Before;
  Main->ShowModel();
  TypeInto(Code(6), "6543");
  Tab(Code(6));
  EXPECT_EQ(Main->Config().UserCodes[6].Output1Mode, c.Door1);
  EXPECT_EQ(Main->Config().UserCodes[6].Output2Mode, c.Door2);
  // Each drop-down's index is compared with the mode's value, so the list entries follow the order
  // of TOutputMode.
  EXPECT_EQ(Mode(1, 6)->currentIndex(), c.Door1);
  EXPECT_EQ(Mode(2, 6)->currentIndex(), c.Door2);
  // The asterisk after the file name marks the typed code as an unsaved change.
  EXPECT_EQ(Main->windowHandle()->title(), "Untitled* - KEB QOR Programmer v2");
}

// Traced: Qor1Series3 with default mode 1 gives door 1 toggle and door 2 disabled.
// ModesSetBeforeKept keeps door 2's toggle, set beforehand, and with default mode 0 leaves door 1
// disabled.
INSTANTIATE_TEST_SUITE_P(Decoders, TypedCodeDoorsTest,
                         ::testing::Values(TTypedCodeCase{"Qor2Series3DefaultMode", Qor2Series3, 2,
                                                          omDisabled, omDisabled, omMomentary, omToggle},
                                           TTypedCodeCase{"Qor1Series3DefaultMode", Qor1Series3, 1,
                                                          omDisabled, omDisabled, omToggle, omDisabled},
                                           TTypedCodeCase{"Qor2Series2Door1", Qor2Series2, 2, omDisabled,
                                                          omDisabled, omMomentary, omDisabled},
                                           TTypedCodeCase{"Qor1Series1Door1", Qor1Series1, 0, omDisabled,
                                                          omDisabled, omMomentary, omDisabled},
                                           TTypedCodeCase{"ModesSetBeforeKept", Qor2Series3, 0, omDisabled,
                                                          omToggle, omDisabled, omToggle}),
                         [](const auto &testInfo) { return std::string(testInfo.param.Name); });

TEST_F(MainFormFeedbackTest, ChangingAnExistingCodeKeepsItsDoors) {
  StartShown();
  // The user already has a code with both doors disabled, so replacing the code leaves the doors
  // as they were.
  Main->Config().UserCodes[6] = {"1234", omDisabled, omDisabled};
  Main->ShowModel();
  TypeInto(Code(6), "6543");
  Tab(Code(6));
  EXPECT_EQ(Main->Config().UserCodes[6].Code, "6543");
  EXPECT_EQ(Main->Config().UserCodes[6].Output1Mode, omDisabled);
}

} // namespace
