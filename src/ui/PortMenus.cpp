/*
 * Fills the main "ComPort" menu and the status bar's pop-up with one checkable entry per serial
 * port. Each entry holds its port in its data and belongs to an action group for its own menu. A
 * click only emits PortChosen. ShowChosen then sets the check marks in both menus by comparing
 * each entry's data with the port that was actually taken.
 */
#include "ui/PortMenus.h"

#include "ui/PortMenuCaptions.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

TPortMenus::TPortMenus(QMenu *mainMenu, QMenu *popupMenu, QObject *parent)
    : QObject(parent), MainMenu_(mainMenu), PopupMenu_(popupMenu), MainGroup_(new QActionGroup(this)),
      PopupGroup_(new QActionGroup(this)) {}

void TPortMenus::Build(const QStringList &ports) {
  for (const QString &port : ports) {
    // Each call appends entries, so calling Build twice would list every port twice.
    MenuItems_.push_back(AddEntry(MainMenu_, MainGroup_, ComPortMenuCaption(port), port));
    PopupItems_.push_back(AddEntry(PopupMenu_, PopupGroup_, ComPortPopupCaption(port), port));
  }
}

QAction *TPortMenus::AddEntry(QMenu *menu, QActionGroup *group, const QString &caption, const QString &port) {
  QAction *item = menu->addAction(caption);
  item->setData(port);
  item->setStatusTip(PortHintPrefix + port);
  item->setCheckable(true);
  group->addAction(item);
  // The port is captured by value, so the signal carries this entry's port however the list is
  // later changed.
  connect(item, &QAction::triggered, this, [this, port] { emit PortChosen(port); });
  return item;
}

void TPortMenus::ShowChosen(const QString &port) {
  for (const auto *items : {&MenuItems_, &PopupItems_})
    for (QAction *item : *items)
      item->setChecked(item->data().toString() == port);
}
