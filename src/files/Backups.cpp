#include "files/Backups.h"

#include "files/SettingsFile.h"
#include "model/SettingsTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <vector>

namespace {

constexpr QFileDevice::Permissions OwnerFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// A backup's name: time stamp, type and series, an optional "-N" for a second one in the same
// second.
const QRegularExpression &BackupNamePattern() {
  static const QRegularExpression pattern(R"(^(\d{4}-\d\d-\d\d_\d{6})_QOR[12]-S[123](?:-(\d+))?\.qor$)");
  return pattern;
}

struct TBackupEntry {
  QDateTime Written;
  QString Stamp;
  int Number; // 1 for the first of a second, then 2, 3, ...
  QString Path;
};

// Newest is most recently written: the clock may have been set back since an older backup was
// named, so the name's time stamp only decides between backups written at the same moment.
bool Newer(const TBackupEntry &a, const TBackupEntry &b) {
  if (a.Written != b.Written)
    return a.Written > b.Written;
  if (a.Stamp != b.Stamp)
    return a.Stamp > b.Stamp;
  if (a.Number != b.Number)
    return a.Number > b.Number;
  return a.Path > b.Path;
}

std::vector<TBackupEntry> BackupEntries(const QString &folder) {
  std::vector<TBackupEntry> entries;
  const QDir dir(folder);
  // A symbolic link is nothing the program wrote, whatever its name.
  for (const QFileInfo &file : dir.entryInfoList({"*.qor"}, QDir::Files | QDir::NoSymLinks)) {
    const QRegularExpressionMatch match = BackupNamePattern().match(file.fileName());
    if (!match.hasMatch())
      continue;
    const int number = match.captured(2).isEmpty() ? 1 : match.captured(2).toInt();
    entries.push_back({file.lastModified(), match.captured(1), number, file.filePath()});
  }
  std::sort(entries.begin(), entries.end(), Newer);
  return entries;
}

// The first name not taken, or the first that is a symbolic link (which the caller refuses:
// writing through it would put the codes wherever it points).
QString FreeName(const QDir &dir, const QString &base) {
  QString name = base + SettingsFileExt;
  for (int n = 2; QFileInfo(dir, name).exists() && !QFileInfo(dir, name).isSymLink(); ++n)
    name = base + "-" + QString::number(n) + SettingsFileExt;
  return dir.filePath(name);
}

// Keeps the newest BackupsKept, and always the one just written.
void DeleteOldest(const QString &folder, const QString &written) {
  const std::vector<TBackupEntry> entries = BackupEntries(folder);
  for (std::size_t i = BackupsKept; i < entries.size(); ++i)
    if (entries[i].Path != written)
      QFile::remove(entries[i].Path);
}

} // namespace

QString BackupsFolder() {
  // Not AppDataLocation itself: kebqor-cli names itself differently from the window, and both
  // must use the one folder.
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Varto/KEBQOR/backups";
}

QString BackupBaseName(const TDecoderConfiguration &decoder, const QDateTime &when) {
  return when.toString("yyyy-MM-dd_HHmmss") +
         QString("_%1-S%2")
             .arg(QString::fromLatin1(DecoderTypeName(decoder.DecoderType())))
             .arg(SeriesNumber(decoder.DecoderSeries()));
}

bool PrepareBackupsFolder(const QString &folder) {
  // Cleaned: a link named with a trailing "/" would be looked through.
  const QString path = QDir::cleanPath(folder);
  const QFileInfo info(path);
  // Through a link the codes would go wherever it points, perhaps a folder others share.
  if (info.isSymLink())
    return false;
  // A folder that is there already keeps its permissions: it may not be the program's to change.
  if (info.exists())
    return info.isDir();
  // Made the owner's from the start.
  if (QDir().mkpath(info.absolutePath()) && QDir().mkdir(path, OwnerFolder))
    return true;
  // Another run may have made it a moment ago.
  const QFileInfo now(path);
  return now.isDir() && !now.isSymLink();
}

TBackupWrite WriteBackup(const QString &folder, const TDecoderConfiguration &decoder, bool withUsers,
                         const QDateTime &when) {
  const QDir dir(folder);
  if (!PrepareBackupsFolder(folder))
    return {false, QDir::toNativeSeparators(folder)};
  const QString path = FreeName(dir, BackupBaseName(decoder, when));
  // The name is new, so the file is created as the owner's alone.
  if (QFileInfo(path).isSymLink() || WriteSettingsFile(path, decoder, withUsers) != TSaveResult::Saved)
    return {false, QDir::toNativeSeparators(path)};
  DeleteOldest(folder, path);
  return {true, QDir::toNativeSeparators(path)};
}

QStringList ListBackups(const QString &folder) {
  QStringList paths;
  for (const TBackupEntry &entry : BackupEntries(folder))
    paths.push_back(entry.Path);
  return paths;
}
