// The review before a Send's first write: the dialog as hands use it (real clicks and keys on
// a modal dialog that runs its own loop), and the window's link host that decides whether to
// show it.

#include "ui/ReviewSendForm.h"

#include "support/CaseName.h"
#include "support/FakeMessageBoxes.h"
#include "support/SampleDecoders.h"
#include "support/WhenShown.h"
#include "ui/MainLinkHost.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace {

// What the dialog showed, read while it was up.
struct TShownReview {
  std::string Title;
  std::string Summary;
  // This stays empty when the label is hidden, so a check against "" also proves the warning is
  // not shown.
  std::string Warning; // empty when hidden
  bool WarningIcon = false;
  std::vector<std::string> Rows;       // "Item | In the decoder | After the Send", a group row as its caption alone
  bool Overwrite = false; // the check box is offered
  bool ClearAndWrite = false;
  bool Send = false;
  std::string CancelText;
};

// A warning is recorded only when its label is visible. The icon counts only when it is visible
// and has a pixmap. A row whose first cell spans all three columns is a group caption and is
// recorded alone. The check boxes and the Send button count as offered when visible.
TShownReview Read(TReviewSendForm &form) {
  TShownReview shown;
  shown.Title = form.windowTitle().toStdString();
  shown.Summary = form.SummaryLabel->text().toStdString();
  if (form.WarningLabel->isVisible())
    shown.Warning = form.WarningLabel->text().toStdString();
  shown.WarningIcon = form.WarningIcon->isVisible() && !form.WarningIcon->pixmap().isNull();
  const QTableWidget &table = *form.PlanTable;
  for (int row = 0; row < table.rowCount(); ++row) {
    if (table.columnSpan(row, 0) == 3) {
      shown.Rows.push_back(table.item(row, 0)->text().toStdString());
      continue;
    }
    shown.Rows.push_back(QStringLiteral("%1 | %2 | %3")
                             .arg(table.item(row, 0)->text(), table.item(row, 1)->text(), table.item(row, 2)->text())
                             .toStdString());
  }
  shown.Overwrite = form.OverwriteCheckBox->isVisible();
  shown.ClearAndWrite = form.ClearAndWriteAllCheckBox->isVisible();
  shown.Send = form.SendButton->isVisible();
  shown.CancelText = form.CancelButton->text().toStdString();
  return shown;
}

// On a check box, where its box and caption are: a layout may make it wider than they are.
void Click(QAbstractButton *button) {
  QPoint place = button->rect().center();
  if (auto *box = qobject_cast<QCheckBox *>(button)) {
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    // initFrom plus the caption gives the style what it needs to place the click rectangle; its
    // centre is where the click lands.
    place = box->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, box).center();
  }
  QTest::mouseClick(button, Qt::LeftButton, {}, place);
}

// This converts the slot to the index type the UserCodes container takes.
TUserCode &User(TDecoderConfiguration &config, int slot) {
  return config.UserCodes[static_cast<std::size_t>(slot)];
}

// This is the configuration as last read. Users sit in slots 0, 1, 2 and 5, and rows name them by
// slot, so slot 3 shows as "User 003".
TDecoderConfiguration Held() {
  TDecoderConfiguration config = Qor2Series3.Configuration();
  config.Settings.SetManagementCode("9999");
  User(config, 0) = {"1111", omMomentary, omMomentary};
  User(config, 1) = {"2222", omMomentary, omToggle};
  User(config, 2) = {"3333", omToggle, omDisabled};
  User(config, 5) = {"5555", omMomentary, omDisabled};
  return config;
}

class ReviewSendTest : public ::testing::Test {
protected:
  // Origin_ is what the Get read, Wanted_ is what is to be sent, and Decoder_ is what the decoder
  // holds now. All three start equal. A test makes a change to send by editing Wanted_, and a
  // change made at the keypad by editing Decoder_.
  const TDecoderConfiguration Origin_ = Held();
  TDecoderConfiguration Wanted_ = Origin_;
  TDecoderConfiguration Decoder_ = Origin_;
  TSendPlanOptions Options_{true, true, false};
  std::optional<TSendPlan> Plan_;

  // The plan is kept in Plan_, which outlasts this call, because the review is built from *Plan_.
  ILinkHost::TSendReview Review() {
    Plan_ = MakeSendPlan(Decoder_, Wanted_, &Origin_, Options_);
    return {Decoder_, Wanted_, &Origin_, Options_, *Plan_};
  }

  // Shows the review as a Send does, acts on it with the hands once it is up (the action must
  // close it), and answers what the Send was told.
  ILinkHost::TReviewAnswer Run(const std::function<void(TReviewSendForm &)> &act) {
    // Once registers the action for the next TReviewSendForm to appear. Execute blocks in the
    // dialog's loop, so the action must close the dialog or the test hangs.
    const ILinkHost::TSendReview review = Review();
    TWhenShown::Once(TReviewSendForm::staticMetaObject,
                     [&act](QWidget &window) { act(static_cast<TReviewSendForm &>(window)); });
    return TReviewSendForm::Execute(nullptr, review);
  }
  ILinkHost::TReviewAnswer RunAndRead(TShownReview &shown,
                                      const std::function<void(TReviewSendForm &)> &act) {
    // The dialog is read before the action, because the action closes it.
    return Run([&](TReviewSendForm &form) {
      shown = Read(form);
      act(form);
    });
  }
};

// Slot 3 is added, slot 1's code is changed, slot 2 is cleared, and the management code changes.
// Slot 7 is added only in Decoder_, so it appears under its own group with the same value in both
// columns. A new user's fields read "(blank)" and "Disabled". The warning counts 2 because codes
// 2222 and 3333 leave the decoder.
TEST_F(ReviewSendTest, ShowsTheSummaryThenEachGroupInTheCompareColumns) {
  User(Wanted_, 3) = {"4444", omMomentary, omToggle};
  User(Wanted_, 1).Code = "2020";
  User(Wanted_, 2) = {};
  Wanted_.Settings.SetManagementCode("8888");
  User(Decoder_, 7) = {"7777", omMomentary, omDisabled};
  TShownReview shown;
  const auto answer = RunAndRead(shown, [](TReviewSendForm &form) { Click(form.SendButton); });

  EXPECT_EQ(shown.Title, "Review Send");
  EXPECT_EQ(shown.Summary, "1 user added, 1 changed, 1 removed, 1 setting changed");
  EXPECT_EQ(shown.Warning, "2 codes in the decoder will be erased") << "2222 and 3333 go";
  EXPECT_TRUE(shown.WarningIcon);
  EXPECT_EQ(
      shown.Rows,
      (std::vector<std::string>{"Settings", "Management code | 9999 | 8888", "Users added",
                   "User 003 code | (blank) | 4444", "User 003 Door 1 mode | Disabled | Momentary",
                   "User 003 Door 2 mode | Disabled | Toggle", "Users changed", "User 001 code | 2222 | 2020",
                   "Users removed", "User 002 code | 3333 | (blank)", "Changed at the decoder since your Get",
                   "User 007 code | 7777 | 7777", "User 007 Door 1 mode | Momentary | Momentary"}));
  EXPECT_TRUE(shown.Overwrite);
  EXPECT_TRUE(shown.ClearAndWrite);
  EXPECT_TRUE(shown.Send);
  EXPECT_EQ(shown.CancelText, "Cancel");
  EXPECT_TRUE(answer.Send);
  EXPECT_FALSE(answer.OverwriteDecoderChanges);
  EXPECT_FALSE(answer.ClearAndWriteAll);
}

// Only an addition is planned. With nothing erased there is no warning or icon, and with Decoder_
// equal to Origin_ there is no overwrite box.
TEST_F(ReviewSendTest, APlanThatErasesNothingHasNoWarning) {
  User(Wanted_, 3) = {"4444", omMomentary, omToggle};
  TShownReview shown;
  RunAndRead(shown, [](TReviewSendForm &form) { Click(form.CancelButton); });
  EXPECT_EQ(shown.Summary, "1 user added");
  EXPECT_EQ(shown.Warning, "");
  EXPECT_FALSE(shown.WarningIcon);
  EXPECT_FALSE(shown.Overwrite) << "nothing was changed at the decoder";
}

// With nothing to send there are no rows and no Send button, and the Cancel button reads "Close".
TEST_F(ReviewSendTest, AnEmptyPlanSaysSoAndOffersOnlyClose) {
  TShownReview shown;
  const auto answer = RunAndRead(shown, [](TReviewSendForm &form) { Click(form.CancelButton); });
  EXPECT_EQ(shown.Summary, "The decoder already holds these settings and codes.");
  EXPECT_TRUE(shown.Rows.empty());
  EXPECT_FALSE(shown.Send);
  EXPECT_FALSE(shown.ClearAndWrite);
  EXPECT_EQ(shown.CancelText, "Close");
  // Nothing is written whatever the answer; the Send ends as a successful one.
  EXPECT_TRUE(answer.Send);
  EXPECT_FALSE(answer.ClearAndWriteAll);
}

// A user added at the decoder since the Get leaves nothing to send at first. Ticking the overwrite
// box rebuilds the plan while the dialog is open: slot 7 is now removed, the warning appears, and
// Send is offered.
TEST_F(ReviewSendTest, OverwritingTheDecodersChangesMakesThePlanAgain) {
  User(Decoder_, 7) = {"7777", omMomentary, omDisabled}; // added at the keypad after the Get
  TShownReview before;
  TShownReview after;
  const auto answer = RunAndRead(before, [&after](TReviewSendForm &form) {
    Click(form.OverwriteCheckBox);
    after = Read(form);
    Click(form.SendButton);
  });
  EXPECT_EQ(before.Summary, "Nothing to send: the decoder keeps 1 change made at it since it was last read.");
  EXPECT_FALSE(before.Send);
  EXPECT_TRUE(before.Overwrite);
  EXPECT_EQ(after.Summary, "1 user removed");
  EXPECT_EQ(after.Warning, "1 code in the decoder will be erased");
  EXPECT_TRUE(after.Send);
  EXPECT_TRUE(after.Overwrite);
  EXPECT_EQ(after.Rows, (std::vector<std::string>{"Changed at the decoder since your Get",
                                                   "User 007 code | 7777 | (blank)"}));
  EXPECT_TRUE(answer.Send);
  EXPECT_TRUE(answer.OverwriteDecoderChanges);
}

// Space toggles the focused box and rebuilds the plan, yet focus must stay on the box. Return
// pressed there then sends with the overwrite chosen.
TEST_F(ReviewSendTest, TheKeyboardOverwritesTheDecodersChangesAndSends) {
  User(Decoder_, 7) = {"7777", omMomentary, omDisabled};
  User(Wanted_, 3) = {"4444", omMomentary, omToggle};
  QWidget *focusAfterSpace = nullptr;
  std::string summary;
  const auto answer = Run([&](TReviewSendForm &form) {
    QApplication::setActiveWindow(&form);
    form.OverwriteCheckBox->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form.OverwriteCheckBox, Qt::Key_Space);
    focusAfterSpace = QApplication::focusWidget();
    summary = form.SummaryLabel->text().toStdString();
    QTest::keyClick(focusAfterSpace, Qt::Key_Return);
  });
  EXPECT_EQ(summary, "1 user added, 1 removed");
  EXPECT_EQ(focusAfterSpace != nullptr ? focusAfterSpace->objectName().toStdString() : "", "OverwriteCheckBox");
  EXPECT_TRUE(answer.Send);
  EXPECT_TRUE(answer.OverwriteDecoderChanges);
}

// How each way of leaving the review answers the Send.
struct TAnswerCase {
  const char *Name;
  std::function<void(TReviewSendForm &)> Act;
  // This is the Send value the answer must carry.
  bool Send;
  // This is the ClearAndWriteAll value the answer must carry.
  bool ClearAndWriteAll;
};

class ReviewSendAnswerTest : public ReviewSendTest, public ::testing::WithParamInterface<TAnswerCase> {};

TEST_P(ReviewSendAnswerTest, AnswersTheSend) {
  User(Wanted_, 3) = {"4444", omMomentary, omToggle};
  const auto answer = Run(GetParam().Act);
  EXPECT_EQ(answer.Send, GetParam().Send);
  EXPECT_EQ(answer.ClearAndWriteAll, GetParam().ClearAndWriteAll);
  EXPECT_FALSE(answer.OverwriteDecoderChanges);
}

// Enter sends as the Send button does, and Escape cancels as Cancel does. The ticked
// ClearAndWriteAll box is reported even when the review is cancelled, alongside Send false.
const TAnswerCase AnswerCases[] = {
    {"SendButton", [](TReviewSendForm &form) { Click(form.SendButton); }, true, false},
    {"CancelButton", [](TReviewSendForm &form) { Click(form.CancelButton); }, false, false},
    {"Enter", [](TReviewSendForm &form) { QTest::keyClick(&form, Qt::Key_Return); }, true, false},
    {"Escape", [](TReviewSendForm &form) { QTest::keyClick(&form, Qt::Key_Escape); }, false, false},
    {"ClearAndWriteAll",
     [](TReviewSendForm &form) {
       Click(form.ClearAndWriteAllCheckBox);
       QTest::keyClick(&form, Qt::Key_Return);
     },
     true, true},
    {"ClearAndWriteAllThenCancel",
     [](TReviewSendForm &form) {
       Click(form.ClearAndWriteAllCheckBox);
       Click(form.CancelButton);
     },
     false, true},
};
// CaseName names each instance after its case, for example
// Ways/ReviewSendAnswerTest.AnswersTheSend/Escape.
INSTANTIATE_TEST_SUITE_P(Ways, ReviewSendAnswerTest, ::testing::ValuesIn(AnswerCases), CaseName);

// Tab is pressed twice as many times as there are controls, and focus is recorded before each
// press. Every control should be met whatever widget starts with focus. reject then ends the loop
// so Execute returns.
TEST_F(ReviewSendTest, TabReachesEveryControlAndEachHasAnAccessibleName) {
  User(Wanted_, 2) = {};
  User(Decoder_, 7) = {"7777", omMomentary, omDisabled};
  std::vector<QWidget *> reached;
  std::vector<QWidget *> controls;
  Run([&](TReviewSendForm &form) {
    QApplication::setActiveWindow(&form);
    controls = {form.PlanTable, form.OverwriteCheckBox, form.ClearAndWriteAllCheckBox, form.SendButton,
                form.CancelButton};
    // Going around twice covers a start on a widget outside the list.
    for (std::size_t step = 0; step < 2 * controls.size(); ++step) {
      reached.push_back(QApplication::focusWidget());
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    form.reject();
  });
  for (QWidget *control : controls) {
    EXPECT_NE(std::find(reached.begin(), reached.end(), control), reached.end())
        << control->objectName().toStdString();
    EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
  }
}

// --- The window's link host ---------------------------------------------------------------

class ReviewSendHostTest : public ReviewSendTest {
protected:
  // The window owns the bar and the panel created below, and deletes them with itself.
  QWidget Window;
  QProgressBar *Bar = new QProgressBar(&Window);
  QLabel *Panel = new QLabel(&Window);
  // Modal mode is passed to the fake message boxes.
  TFakeMessageBoxes Boxes{TFakeMessageBoxes::TMode::Modal};

  // The host is built from the window, the progress bar, the status panel, a status text function
  // returning "hint", an empty member and the review flag. "hint" is the text RestoreStatusText
  // puts back.
  TMainLinkHost Host(bool reviewBeforeSend) {
    return TMainLinkHost({&Window, Bar, Panel, [] { return QString("hint"); }, {}, reviewBeforeSend});
  }
  // The host's answer, and how many reviews came up (each is cancelled).
  int Reviews(bool reviewBeforeSend, ILinkHost::TReviewAnswer &answer) {
    // The canceller clicks Cancel on every review that appears and counts them. Whenever a review
    // shows, the answer is therefore Send false.
    const TWhenShown canceller(TReviewSendForm::staticMetaObject, [](QWidget &form) {
      Click(static_cast<TReviewSendForm &>(form).CancelButton);
    });
    TMainLinkHost host = Host(reviewBeforeSend);
    answer = host.ReviewSend(Review());
    return canceller.Shown();
  }
};

TEST_F(ReviewSendHostTest, WithTheReviewOnEveryPlanIsShown) {
  User(Wanted_, 3) = {"4444", omMomentary, omToggle};
  ILinkHost::TReviewAnswer answer;
  EXPECT_EQ(Reviews(true, answer), 1);
  EXPECT_FALSE(answer.Send);
}

TEST_F(ReviewSendHostTest, WithTheReviewOffAHarmlessPlanIsSentAtOnce) {
  User(Wanted_, 3) = {"4444", omMomentary, omToggle};
  Wanted_.Settings.SetManagementCode("8888");
  // The answer starts with the opposite values. This proves the host writes Send,
  // OverwriteDecoderChanges and ClearAndWriteAll itself when it skips the review.
  ILinkHost::TReviewAnswer answer{false, true, true};
  EXPECT_EQ(Reviews(false, answer), 0);
  EXPECT_TRUE(answer.Send);
  EXPECT_FALSE(answer.OverwriteDecoderChanges);
  EXPECT_FALSE(answer.ClearAndWriteAll);
}

// A plan that erases a code is shown even with the review turned off.
TEST_F(ReviewSendHostTest, WithTheReviewOffAPlanThatErasesCodesIsStillShown) {
  User(Wanted_, 2) = {};
  ILinkHost::TReviewAnswer answer;
  EXPECT_EQ(Reviews(false, answer), 1);
  EXPECT_FALSE(answer.Send);
}

// A change made at the decoder since the Get is shown even with the review turned off.
TEST_F(ReviewSendHostTest, WithTheReviewOffChangesMadeAtTheDecoderAreStillShown) {
  User(Decoder_, 7) = {"7777", omMomentary, omDisabled};
  ILinkHost::TReviewAnswer answer;
  EXPECT_EQ(Reviews(false, answer), 1);
}

// ShowLastPhase returns false until some phase has been shown. RestoreStatusText puts the "hint"
// text back. ShowLastPhase then brings back the last phase's text and returns true.
TEST_F(ReviewSendHostTest, StatusPanelShowsEachPhaseAndKeepsTheLastAfterSuccess) {
  TMainLinkHost host = Host(true);
  EXPECT_FALSE(host.ShowLastPhase()) << "no phase yet";
  host.ShowPhase("Reading QOR");
  EXPECT_EQ(Panel->text(), "Reading QOR");
  host.ShowPhase("Sending 14 changes to QOR");
  EXPECT_EQ(Panel->text(), "Sending 14 changes to QOR");
  host.ShowPhase("QOR holds the 14 changes; checked.");
  host.RestoreStatusText();
  EXPECT_EQ(Panel->text(), "hint");
  EXPECT_TRUE(host.ShowLastPhase());
  EXPECT_EQ(Panel->text(), "QOR holds the 14 changes; checked.");
}

} // namespace
