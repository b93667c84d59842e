// The two port menus on their own: entries in list order, a choice announced with its port,
// and check marks that go together.
#include "ui/PortMenus.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class PortMenusTest : public ::testing::Test {
protected:
  QMenu MainMenu;
  QMenu Popup;
  TPortMenus Menus{&MainMenu, &Popup};

  static std::vector<bool> Checks(const std::vector<QAction *> &items) {
    std::vector<bool> checks;
    for (const QAction *item : items)
      checks.push_back(item->isChecked());
    return checks;
  }
};

TEST_F(PortMenusTest, AnnouncesThePortOfTheEntryChosenInEitherMenu) {
  Menus.Build({"COM1", "COM10", "/dev/ttyUSB0"});
  QSignalSpy chosen(&Menus, &TPortMenus::PortChosen);
  Menus.PopupItems()[1]->trigger();
  Menus.MenuItems()[2]->trigger();
  ASSERT_EQ(chosen.count(), 2);
  EXPECT_EQ(chosen[0][0].toString(), "COM10");
  EXPECT_EQ(chosen[1][0].toString(), "/dev/ttyUSB0");
  EXPECT_EQ(MainMenu.actions().size(), 3);
  EXPECT_EQ(Menus.MenuItems()[1]->text(), "COM&10");
  EXPECT_EQ(Menus.PopupItems()[1]->statusTip(), "Sets communications port to use to COM10");
}

TEST_F(PortMenusTest, ShowChosenChecksTheSameEntryInBothMenusOnly) {
  Menus.Build({"COM1", "COM10", "COM2"});
  Menus.ShowChosen("COM10");
  const std::vector<bool> second{false, true, false};
  EXPECT_EQ(Checks(Menus.MenuItems()), second);
  EXPECT_EQ(Checks(Menus.PopupItems()), second);
  Menus.ShowChosen("COM7"); // no entry stands for it
  EXPECT_EQ(Checks(Menus.MenuItems()), (std::vector<bool>{false, false, false}));
}

} // namespace
