/*
 * Checks TMainLinkHost against a plain window, a progress bar, a status label and recorded message
 * boxes. The host is built from those three widgets, a function that gives the current hint and
 * one that counts model changes. Each test calls the host directly, then reads back the widgets,
 * the override cursor or the boxes that TFakeMessageBoxes recorded in Shown.
 */
#include "ui/MainLinkHost.h"
#include "support/FakeMessageBoxes.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>
#include <gtest/gtest.h>

class MainLinkHostTest : public ::testing::Test {
protected:
  // Window is declared before Bar and Panel so they can be its children, and Host is declared last
  // so it is built from all three.
  QWidget Window;
  QProgressBar *Bar = new QProgressBar(&Window);
  QLabel *Panel = new QLabel(&Window);
  int ModelChanges = 0;
  TFakeMessageBoxes Boxes;
  // RestoreStatusText puts back what the first function returns ("hint"). ModelChanged calls the
  // second function, which counts the calls in ModelChanges.
  TMainLinkHost Host{{&Window, Bar, Panel, [] { return QString("hint"); }, [this] { ++ModelChanges; }}};
};

TEST_F(MainLinkHostTest, QuestionsUseTheirTextsCaptionAndButtons) {
  // The answers are used in order, one for each question asked: No, then Yes for the series
  // question; Cancel, then Retry for the program mode question.
  Boxes.Answers = {IMessageBoxes::TAnswer::No, IMessageBoxes::TAnswer::Yes, IMessageBoxes::TAnswer::Cancel,
                   IMessageBoxes::TAnswer::Retry};
  EXPECT_EQ(Host.AskSeries1CodesOnly(), ILinkHost::TAnswer::No);
  EXPECT_EQ(Host.AskSeries1CodesOnly(), ILinkHost::TAnswer::Yes);
  EXPECT_EQ(Host.AskProgramMode(), ILinkHost::TAnswer::Cancel);
  EXPECT_EQ(Host.AskProgramMode(), ILinkHost::TAnswer::Retry);

  // Shown[0] and Shown[2] are the first boxes of each question's pair.
  ASSERT_EQ(Boxes.Shown.size(), 4u);
  EXPECT_EQ(Boxes.Shown[0].Text, Series1QuestionText);
  EXPECT_EQ(Boxes.Shown[0].Buttons, IMessageBoxes::TButtons::YesNo);
  EXPECT_EQ(Boxes.Shown[2].Text, ProgramModeQuestionText);
  EXPECT_EQ(Boxes.Shown[2].Buttons, IMessageBoxes::TButtons::RetryCancel);
  for (const auto &shown : Boxes.Shown) {
    EXPECT_EQ(shown.Caption, "Error Sending Settings");
    EXPECT_EQ(shown.Icon, IMessageBoxes::TIcon::Warning);
  }
}

TEST_F(MainLinkHostTest, LinkResultIsAnErrorBoxWithOK) {
  Host.ShowLinkResult(lrCodesError, {"Error programming new codes.\n\nTry again.", "Programming Error"});
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].Text, "Error programming new codes.\n\nTry again.");
  EXPECT_EQ(Boxes.Shown[0].Caption, "Programming Error");
  EXPECT_EQ(Boxes.Shown[0].Icon, IMessageBoxes::TIcon::Error);
  EXPECT_EQ(Boxes.Shown[0].Buttons, IMessageBoxes::TButtons::OK);
}

TEST_F(MainLinkHostTest, BusyDisablesTheWindowWithTheHourglassAndBack) {
  Host.SetBusy(true);
  EXPECT_FALSE(Window.isEnabled());
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // The cursor is not stacked, so a single SetBusy(false) leaves no override cursor.
  Host.SetBusy(true); // a second call does not stack another cursor
  Host.SetBusy(false);
  EXPECT_TRUE(Window.isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The range is 0 to 300. Stepping by -250 from 2 stops at 0, and stepping by 5 from 299 stops at
// 300.
TEST_F(MainLinkHostTest, ProgressStepsStayInsideTheRange) {
  Host.SetProgressMax(300);
  Host.SetProgress(0);
  EXPECT_EQ(Bar->value(), 0);
  Host.StepProgress(1);
  Host.StepProgress(1);
  EXPECT_EQ(Bar->value(), 2);
  Host.StepProgress(-250);
  EXPECT_EQ(Bar->value(), 0);
  Host.SetProgress(299);
  Host.StepProgress(5);
  EXPECT_EQ(Bar->value(), 300);
  EXPECT_EQ(Bar->maximum(), 300);
}

TEST_F(MainLinkHostTest, StatusTextReturnsToTheCurrentHintAndModelChangesArePassedOn) {
  // This text stands for a message a link operation shows; RestoreStatusText replaces it with the
  // hint.
  Panel->setText("Getting Settings from QOR");
  Host.RestoreStatusText();
  EXPECT_EQ(Panel->text(), "hint");
  Host.ModelChanged();
  EXPECT_EQ(ModelChanges, 1);
}
