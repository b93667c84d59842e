// What a change of decoder type or series means for the main window's own commands: the
// settings panel announces it, the window follows.
#include "MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace {

class MainFormDecoderReactionTest : public MainWindowTest {
protected:
  template <class T = QWidget> T *Control(const char *name) const {
    T *control = Main->findChild<T *>(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  bool Enabled(const char *name) const { return Control(name)->isEnabled(); }
  bool MenuItemEnabled(const char *name) const { return Control<QAction>(name)->isEnabled(); }
  // Picks an entry of a drop-down list with the keyboard, as a user would.
  void Choose(const char *listName, int index) {
    auto *list = Control<QComboBox>(listName);
    list->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
      QTest::keyClick(list, Qt::Key_Down);
    QCoreApplication::processEvents();
  }
};

TEST_F(MainFormDecoderReactionTest, SetAllOutput2FollowsTheDecoderType) {
  StartShown();
  EXPECT_FALSE(MenuItemEnabled("SetOP2MenuItem"));
  Choose("DecoderType", 1);
  EXPECT_TRUE(MenuItemEnabled("SetOP2MenuItem"));
  EXPECT_TRUE(Enabled("OP2User00"));
  Choose("DecoderType", 0);
  EXPECT_FALSE(MenuItemEnabled("SetOP2MenuItem"));
  EXPECT_FALSE(Enabled("OP2User00"));
}

TEST_F(MainFormDecoderReactionTest, Series1GreysTheSettingsSendButtons) {
  StartShown();
  Choose("DecoderSeries", 0);
  EXPECT_FALSE(Enabled("SendButton"));
  EXPECT_FALSE(Enabled("SendSettingsButton"));
  EXPECT_TRUE(Enabled("SendUsersButton"));
  EXPECT_EQ(Main->Config().UserCount(), 400);

  Choose("DecoderSeries", 1);
  EXPECT_TRUE(Enabled("SendButton"));
  EXPECT_TRUE(Enabled("SendSettingsButton"));
}

} // namespace
