#include "files/Backups.h"

#include "files/SettingsFile.h"
#include "model/SettingsTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace {

// The time stamp that starts a backup's name.
constexpr const char *StampFormat = "yyyy-MM-dd_HHmmss";

constexpr QFileDevice::Permissions OwnerFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// A backup's name: time stamp, then type and series (unnamed) or site, decoder and kind
// (named), then an optional "-N" for a second one in the same second.
const QRegularExpression &BackupNamePattern() {
  static const QRegularExpression pattern(
      R"(^(\d{4}-\d\d-\d\d_\d{6})_(?:QOR[12]-S[123]|([^_]+_[^_]+)_(?:get|before-send))(?:-(\d+))?\.qor$)");
  return pattern;
}

struct TBackupEntry {
  QDateTime Written;
  QString Stamp;
  int Number;      // 1 for the first of a second, then 2, 3, ...
  QString Decoder; // "Smith St Office_Front door", empty when unnamed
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
    const int number = match.captured(3).isEmpty() ? 1 : match.captured(3).toInt();
    entries.push_back({file.lastModified(), match.captured(1), number, match.captured(2), file.filePath()});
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

// The keeping rules, over the backups newest first: per named decoder its newest
// BackupsKeptPerDecoder and its first (the oldest there is), of unnamed ones the newest
// BackupsKept; always the one just written.
void DeleteUnkept(const QString &folder, const QString &written) {
  const std::vector<TBackupEntry> entries = BackupEntries(folder);
  std::map<QString, int> seen;           // backups met so far, per decoder
  std::map<QString, std::size_t> oldest; // per named decoder, its last entry
  for (std::size_t i = 0; i < entries.size(); ++i)
    oldest[entries[i].Decoder] = i;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TBackupEntry &entry = entries[i];
    const bool named = !entry.Decoder.isEmpty();
    const int kept = named ? BackupsKeptPerDecoder : BackupsKept;
    const bool first = named && oldest[entry.Decoder] == i;
    if (++seen[entry.Decoder] > kept && !first && entry.Path != written)
      QFile::remove(entry.Path);
  }
}

// Windows' device names, which it reserves whatever follows them.
bool IsDeviceName(const QString &name) {
  static const QRegularExpression device(R"(^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])(\..*)?$)",
                                         QRegularExpression::CaseInsensitiveOption);
  return device.match(name).hasMatch();
}

// The longest start of the text that is at most `bytes` bytes of UTF-8, whole characters only.
QString CutToUtf8Bytes(const QString &text, int bytes) {
  QString cut;
  int used = 0;
  for (const uint character : text.toUcs4()) {
    const QString one = QString::fromUcs4(reinterpret_cast<const char32_t *>(&character), 1);
    used += static_cast<int>(one.toUtf8().size());
    if (used > bytes)
      break;
    cut += one;
  }
  return cut;
}

} // namespace

const char *BackupKindName(TBackupKind kind) {
  static constexpr std::array<const char *, 2> Names{"get", "before-send"};
  return Names[static_cast<std::size_t>(kind)];
}

QString BackupNamePart(const std::string &name) {
  QString part;
  for (const QChar c : QString::fromStdString(CleanUserText(name)))
    part += c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|_").contains(c) ? QChar('-') : c;
  part = CutToUtf8Bytes(part, MaxBackupNamePartBytes);
  while (!part.isEmpty() && (part.back() == '.' || part.back() == ' '))
    part.chop(1);
  if (part.isEmpty())
    return "-";
  return IsDeviceName(part) ? part + "-" : part;
}

QString BackupsFolder() {
  // Not AppDataLocation itself: kebqor-cli names itself differently from the window, and both
  // must use the one folder.
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Varto/KEBQOR/backups";
}

QString BackupDecoderPart(const TDecoderNames &names) {
  return BackupNamePart(names.Site) + "_" + BackupNamePart(names.Decoder);
}

QString BackupBaseName(const TDecoderConfiguration &decoder, const QDateTime &when, TBackupKind kind) {
  const QString stamp = when.toString(StampFormat);
  if (!decoder.Names.Site.empty() || !decoder.Names.Decoder.empty())
    return stamp + "_" + BackupDecoderPart(decoder.Names) + "_" + BackupKindName(kind);
  return stamp + QString("_%1-S%2")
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
  return WriteBackup(folder, decoder, withUsers, TBackupKind::Get, when);
}

TBackupWrite WriteBackup(const QString &folder, const TDecoderConfiguration &decoder, bool withUsers,
                         TBackupKind kind, const QDateTime &when) {
  const QDir dir(folder);
  if (!PrepareBackupsFolder(folder))
    return {false, QDir::toNativeSeparators(folder)};
  const QString path = FreeName(dir, BackupBaseName(decoder, when, kind));
  // The name is new, so the file is created as the owner's alone.
  if (QFileInfo(path).isSymLink() || WriteSettingsFile(path, decoder, withUsers) != TSaveResult::Saved)
    return {false, QDir::toNativeSeparators(path)};
  DeleteUnkept(folder, path);
  return {true, QDir::toNativeSeparators(path)};
}

QStringList ListBackups(const QString &folder) {
  QStringList paths;
  for (const TBackupEntry &entry : BackupEntries(folder))
    paths.push_back(entry.Path);
  return paths;
}

std::vector<TBackupFile> BackupFiles(const QString &folder) {
  std::vector<TBackupFile> files;
  for (const TBackupEntry &entry : BackupEntries(folder))
    files.push_back({entry.Path, QDateTime::fromString(entry.Stamp, StampFormat), entry.Decoder});
  return files;
}
