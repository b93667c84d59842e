#include "ui/RecentFiles.h"

#include "ui/Preferences.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include <utility>

namespace {

// The same file however it was reached, so that it is listed once.
QString CanonicalPath(const QString &path) {
  const QString canonical = QFileInfo(path).canonicalFilePath();
  return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

} // namespace

TRecentFiles::TRecentFiles(QMenu *menu, QStringList files, int limit, QObject *parent)
    : QObject(parent), Menu_(menu), Files_(std::move(files)), Limit_(limit) {
  Files_ = Files_.mid(0, Limit_);
  ShowEntries();
}

void TRecentFiles::Add(const QString &path) {
  const QString file = CanonicalPath(path);
  Files_.removeAll(file);
  Files_.prepend(file);
  Files_ = Files_.mid(0, Limit_);
  Changed();
}

void TRecentFiles::Remove(const QString &path) {
  if (Files_.removeAll(path) > 0)
    Changed();
}

void TRecentFiles::Changed() {
  TPreferencesStore().WriteRecentFiles(Files_);
  ShowEntries();
}

void TRecentFiles::ShowEntries() {
  // The entry being chosen may be what brought the change: it goes once its signal is over.
  for (QAction *entry : Menu_->actions()) {
    Menu_->removeAction(entry);
    entry->deleteLater();
  }
  for (qsizetype i = 0; i < Files_.size(); ++i) {
    const QString file = Files_[i];
    const QString name = QFileInfo(file).fileName().replace('&', "&&");
    // Entries 1 to 9 have their digit as the accelerator.
    const QString caption =
        i < 9 ? QString("&%1 %2").arg(i + 1).arg(name) : QString("%1 %2").arg(i + 1).arg(name);
    QAction *entry = Menu_->addAction(caption);
    entry->setObjectName(QString("RecentFile%1").arg(i + 1));
    entry->setStatusTip(QDir::toNativeSeparators(file));
    connect(entry, &QAction::triggered, this, [this, file] { emit FileChosen(file); });
  }
  Menu_->menuAction()->setEnabled(!Files_.isEmpty());
}

QString MissingRecentFileMessage(const QString &path) {
  return QString("'%1' is no longer there. It has been taken off the list of recent files.")
      .arg(QDir::toNativeSeparators(path));
}
