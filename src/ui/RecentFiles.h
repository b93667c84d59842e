#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QMenu;

// File > "Recent &Files": the settings files last loaded or saved, newest first, at most
// `limit` of them, one menu entry each ("&1 Front door.qor", its full path as the hint). The
// list is kept in the preferences as it changes; an empty list disables the menu.
class TRecentFiles : public QObject {
  Q_OBJECT
public:
  TRecentFiles(QMenu *menu, QStringList files, int limit, QObject *parent = nullptr);

  // A file just loaded or saved goes to the top.
  void Add(const QString &path);
  void Remove(const QString &path);
  const QStringList &Files() const { return Files_; }

signals:
  void FileChosen(const QString &path);

private:
  void Changed();
  void ShowEntries();

  QMenu *Menu_;
  QStringList Files_;
  int Limit_;
};

// What choosing a recent file that has gone says.
QString MissingRecentFileMessage(const QString &path);
