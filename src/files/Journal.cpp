#include "files/Journal.h"

#include "files/Backups.h"
#include "files/FileSaving.h"
#include "model/SettingsTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <optional>

namespace {

constexpr std::array<const char *, 4> WhatNames{"Get", "Send", "Compare", "Restore"};

std::optional<TJournalWhat> WhatNamed(const QString &name) {
  for (std::size_t i = 0; i < WhatNames.size(); ++i)
    if (name == QLatin1String(WhatNames[i]))
      return static_cast<TJournalWhat>(i);
  return std::nullopt;
}

QString Text(const std::string &text) {
  return QString::fromStdString(text);
}

QByteArray EntryLine(const TJournalEntry &entry) {
  const QJsonObject object{
      {"when", entry.When.toString(Qt::ISODateWithMs)},
      {"what", JournalWhatName(entry.What)},
      {"port", entry.Port},
      {"site", Text(entry.Names.Site)},
      {"decoder", Text(entry.Names.Decoder)},
      {"type", entry.DecoderType},
      {"series", entry.Series},
      {"revision", entry.Revision},
      {"summary", entry.Summary},
      {"result", entry.Result},
      {"backup", entry.Backup},
  };
  // Compact JSON escapes every line break inside the texts: one entry is one line.
  return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<TJournalEntry> EntryOf(const QByteArray &line) {
  const QJsonDocument document = QJsonDocument::fromJson(line);
  if (!document.isObject())
    return std::nullopt;
  const QJsonObject object = document.object();
  const std::optional<TJournalWhat> what = WhatNamed(object["what"].toString());
  const QDateTime when = QDateTime::fromString(object["when"].toString(), Qt::ISODateWithMs);
  if (!what || !when.isValid())
    return std::nullopt;
  TJournalEntry entry;
  entry.When = when;
  entry.What = *what;
  entry.Port = object["port"].toString();
  entry.Names.Site = object["site"].toString().toStdString();
  entry.Names.Decoder = object["decoder"].toString().toStdString();
  entry.DecoderType = object["type"].toString();
  entry.Series = object["series"].toInt();
  entry.Revision = object["revision"].toString();
  entry.Summary = object["summary"].toString();
  entry.Result = object["result"].toString();
  entry.Backup = object["backup"].toString();
  return entry;
}

// Whether the journal's last byte ends a line: a torn line before a crash does not.
bool EndsWithLineEnd(QFile &file) {
  if (file.size() == 0)
    return true;
  char last = '\n';
  return file.seek(file.size() - 1) && file.getChar(&last) && last == '\n';
}

} // namespace

QString JournalPath(const QString &backupsFolder) {
  return QDir(backupsFolder).filePath("journal.jsonl");
}

const char *JournalWhatName(TJournalWhat what) {
  return WhatNames[static_cast<std::size_t>(what)];
}

void DescribeDecoder(const TDecoderConfiguration &decoder, TJournalEntry &entry) {
  entry.Names = decoder.Names;
  entry.DecoderType = QString::fromLatin1(DecoderTypeName(decoder.DecoderType()));
  entry.Series = SeriesNumber(decoder.DecoderSeries());
  entry.Revision = Text(decoder.DecoderRevision);
}

bool AppendJournalEntry(const QString &path, const TJournalEntry &entry) {
  // Through a link the entries (which name sites and doors) would go wherever it points.
  if (QFileInfo(path).isSymLink())
    return false;
  QFile file(path);
  const bool isNew = !file.exists();
  if (!file.open(QIODevice::ReadWrite))
    return false;
  if (isNew && !file.setPermissions(OwnerOnlyFile))
    return false;
  const qint64 before = file.size();
  // A line torn by a crash stays a line of its own, which the reader skips.
  const QByteArray line = (EndsWithLineEnd(file) ? QByteArray() : QByteArray("\n")) + EntryLine(entry);
  if (file.seek(before) && file.write(line) == line.size() && file.flush())
    return true;
  // A full disk took part of the line: what was there before is all there is again.
  file.resize(before);
  return false;
}

bool AppendToJournal(const QString &backupsFolder, const TJournalEntry &entry) {
  return PrepareBackupsFolder(backupsFolder) && AppendJournalEntry(JournalPath(backupsFolder), entry);
}

std::vector<TJournalEntry> ReadJournal(const QString &path) {
  std::vector<TJournalEntry> entries;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return entries;
  while (!file.atEnd())
    if (std::optional<TJournalEntry> entry = EntryOf(file.readLine().trimmed()))
      entries.push_back(std::move(*entry));
  return entries;
}
