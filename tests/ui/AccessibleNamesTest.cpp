// What a screen reader announces: every control that takes the keyboard focus, in every window,
// has a name, and the grid's fields name the user they show.
//
// A new window is checked by adding a line to WindowCases below: its name and how to make it.

#include "MainWindowFixture.h"

#include "support/CaseName.h"
#include "support/SampleDecoders.h"
#include "ui/About.h"
#include "ui/BatchAddForm.h"
#include "ui/CompareForm.h"
#include "ui/DecoderDetailsForm.h"
#include "ui/HelpWindow.h"
#include "ui/HistoryForm.h"
#include "ui/Print.h"
#include "ui/ReviewSendForm.h"
#include "ui/UserListForm.h"
#include "ui/WidgetHelpers.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// What a screen reader is told: the control's accessible name, else the one Qt's accessibility
// layer makes up (a buddy label's text, a button's caption). A list's made-up name on Linux is
// its current entry, so a list must have a name of its own.
QString AnnouncedName(QWidget *control) {
  if (!control->accessibleName().isEmpty() || qobject_cast<QComboBox *>(control))
    return control->accessibleName();
  QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
  return accessible ? accessible->text(QAccessible::Name) : QString();
}

// Shows the window as the program would (the names are given as a window is first shown)
// and lists each focusable control that would be announced without a name.
QStringList UnnamedControls(QWidget &window) {
  NameControlsOfEveryWindow();
  window.show();
  QStringList unnamed;
  for (QWidget *control : window.findChildren<QWidget *>()) {
    // A combo box's list and editor belong to it; the box itself is checked.
    if (control->focusPolicy() == Qt::NoFocus || !control->isEnabledTo(&window) ||
        qobject_cast<QComboBox *>(control->parentWidget()) || control->window() != &window)
      continue;
    if (AnnouncedName(control).trimmed().isEmpty())
      unnamed << QStringLiteral("%1 (%2)").arg(control->objectName(), control->metaObject()->className());
  }
  window.close();
  return unnamed;
}

struct TWindowCase {
  const char *Name;
  std::function<std::unique_ptr<QWidget>(const TDecoderConfiguration &config)> Make;
};

const TWindowCase WindowCases[] = {
    {"BatchAdd", [](const auto &config) { return std::make_unique<TBatchAdd>(config, nullptr); }},
    {"UserList", [](const auto &config) { return std::make_unique<TUserList>(config); }},
    {"Compare",
     [](const auto &) { return std::make_unique<TCompareForm>(nullptr, std::vector<TConfigDifference>{}); }},
    {"Print",
     [](const auto &config) {
       return std::make_unique<TPrintForm>(nullptr, config, TPrintPreferences{}, QString());
     }},
    {"ReviewSend",
     [](const TDecoderConfiguration &config) {
       // The review holds what it is given for as long as it is shown.
       static const TDecoderConfiguration decoder = config;
       static TDecoderConfiguration wanted = config;
       wanted.UserCodes[4].Code = "4444";
       static const TSendPlanOptions options{true, true, false};
       static const TSendPlan plan = MakeSendPlan(decoder, wanted, &decoder, options);
       return std::make_unique<TReviewSendForm>(
           nullptr, ILinkHost::TSendReview{decoder, wanted, &decoder, options, plan});
     }},
    {"About", [](const auto &) { return std::make_unique<TAboutBox>(); }},
    {"DecoderDetails",
     [](const auto &) {
       return std::make_unique<TDecoderDetails>(nullptr, TDecoderNames{"Smith St", "Front", ""});
     }},
    {"History",
     [](const auto &) {
       THistoryDecoder decoder{TDecoderNames{"Smith St", "Front", ""}, "QOR2 series 3", {}};
       decoder.Rows.push_back({QDateTime::currentDateTime(), "Get", "/dev/ttyS0", "First read, 3 codes", ""});
       return std::make_unique<THistoryForm>(nullptr, QString(), std::vector<THistoryDecoder>{decoder},
                                             THistoryHost{});
     }},
    {"Help", [](const auto &) { return std::make_unique<THelpWindow>(QUrl(QStringLiteral("about:blank"))); }},
};

class AccessibleNamesTest : public ::testing::TestWithParam<TWindowCase> {};

TEST_P(AccessibleNamesTest, EveryFocusableControlHasAName) {
  TDecoderConfiguration config;
  Qor2Series3.ApplyTo(config);
  config.UserCodes[3] = {"3333", omMomentary, omDisabled, "Ann", "Night shift"};
  const std::unique_ptr<QWidget> window = GetParam().Make(config);
  EXPECT_EQ(UnnamedControls(*window), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Windows, AccessibleNamesTest, ::testing::ValuesIn(WindowCases), CaseName);

TEST_F(MainWindowTest, EveryFocusableControlOfTheMainWindowHasAName) {
  TMain &main = Start();
  EXPECT_EQ(UnnamedControls(main), QStringList());
}

TEST_F(MainWindowTest, GridFieldsNameTheUserTheyShowAndGiveTheirHint) {
  NameControlsOfEveryWindow();
  TMain &main = StartShown();
  auto *code = main.findChild<QLineEdit *>(QStringLiteral("CodeEdit00"));
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(AnnouncedName(code), "Code for User 000");
  EXPECT_EQ(code->accessibleDescription(), code->statusTip());
  auto *mode = main.findChild<QComboBox *>(QStringLiteral("OP1User13"));
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(AnnouncedName(mode), "Door 1 mode for User 013");
  // Scrolled on, the same field names the user it now shows.
  auto *bar = main.findChild<QScrollBar *>(QStringLiteral("CodesScrollBar"));
  ASSERT_NE(bar, nullptr);
  bar->setValue(bar->value() + 1);
  EXPECT_NE(AnnouncedName(main.findChild<QLineEdit *>(QStringLiteral("CodeEdit00"))), "Code for User 000");
}

} // namespace
