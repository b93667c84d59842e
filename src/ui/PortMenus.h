#pragma once

#include <QObject>
#include <QStringList>

#include <vector>

class QAction;
class QActionGroup;
class QMenu;

// The two menus that list the serial ports: "Com&Port" in the main menu and the status bar's
// pop-up. Entry i of one and entry i of the other stand for the same port, and their check
// marks go together. Choosing an entry only announces the port; whoever listens decides
// whether it is taken and shows the outcome with ShowChosen.
class TPortMenus : public QObject {
  Q_OBJECT
public:
  TPortMenus(QMenu *mainMenu, QMenu *popupMenu, QObject *parent = nullptr);

  // One entry in each menu per port, in list order. Built once: ports added later are offered
  // at the next run.
  void Build(const QStringList &ports);
  // Checks the two entries of this port and no other (none when no entry stands for it).
  void ShowChosen(const QString &port);

  // The port entries, in port list order.
  const std::vector<QAction *> &MenuItems() const { return MenuItems_; }
  const std::vector<QAction *> &PopupItems() const { return PopupItems_; }

signals:
  // An entry of either menu was chosen: the port it stands for.
  void PortChosen(const QString &port);

private:
  QAction *AddEntry(QMenu *menu, QActionGroup *group, const QString &caption, const QString &port);

  QMenu *MainMenu_;
  QMenu *PopupMenu_;
  QActionGroup *MainGroup_;
  QActionGroup *PopupGroup_;
  std::vector<QAction *> MenuItems_;
  std::vector<QAction *> PopupItems_;
};

inline constexpr const char *PortHintPrefix = "Sets communications port to use to ";
