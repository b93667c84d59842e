/*
 * Test helpers that read, write and inspect files through QFile and QFileInfo; each call opens its
 * own file, which closes on return.
 */
#include "support/FileBytes.h"

#include <QFile>
#include <QFileInfo>

QByteArray FileBytes(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool PutFileBytes(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

QFileDevice::Permissions FileMode(const QString &path) {
  constexpr QFileDevice::Permissions OwnerGroupOther =
      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
      QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther |
      QFileDevice::ExeOther;
  // The mask drops the current-user bits Qt also reports and keeps the nine Unix bits, so a 0600
  // file equals OwnerReadWrite.
  return QFileInfo(path).permissions() & OwnerGroupOther;
}
