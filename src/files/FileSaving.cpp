#include "files/FileSaving.h"

#include <QFileInfo>
#include <QSaveFile>

TSaveResult SaveFileBytes(const QString &path, const QByteArray &bytes) {
  const bool replacing = QFileInfo::exists(path);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return TSaveResult::OpenFailed;
  // Before the first byte: the codes are never readable by others, not even while writing.
  // (QSaveFile gives a replaced file's permissions to the temporary file itself.)
  if (!replacing && !file.setPermissions(OwnerOnlyFile)) {
    file.cancelWriting();
    return TSaveResult::OpenFailed;
  }
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting(); // the temporary file goes, the old one stays
    return TSaveResult::WriteFailed;
  }
  // Writes are buffered, so a full device may only show here. The commit would close the
  // file without noticing a failed last flush and replace the old file all the same.
  if (!file.flush()) {
    file.cancelWriting();
    return TSaveResult::WriteFailed;
  }
  return file.commit() ? TSaveResult::Saved : TSaveResult::WriteFailed;
}
