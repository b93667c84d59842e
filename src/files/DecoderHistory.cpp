/*
 * Reads the backups folder and the journal to say which decoders are known and what happened to
 * each. Backups, listed newest first by BackupFiles, are opened only until each named decoder's
 * newest readable one is found; a decoder just read is recognised against those. Journal entries
 * are grouped per decoder and put newest first, breaking ties by the order they were written.
 * Every journal entry is built through Entry, so all operations describe the decoder the same way
 * before adding their own summary, result and backup name.
 */
#include "files/DecoderHistory.h"

#include "files/Backups.h"
#include "files/SettingsFile.h"
#include "model/ConfigComparison.h"
#include "model/SettingsTable.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <set>
#include <utility>

namespace {

constexpr const char *DateFormat = "yyyy-MM-dd";

// Only site and decoder names count; any other member of the names is ignored.
bool SameDecoder(const TDecoderNames &a, const TDecoderNames &b) {
  return a.Site == b.Site && a.Decoder == b.Decoder;
}

// The newest backup of each named decoder, newest first; `wanted`, when given, picks one.
std::vector<TKnownDecoder> NewestBackups(const QString &backupsFolder, const TDecoderNames *wanted) {
  std::vector<TKnownDecoder> known;
  std::set<QString> seen;
  // A decoder's backups carry its names as their names spell them: only its own are read.
  const QString wantedPart = wanted ? BackupDecoderPart(*wanted) : QString();
  // BackupFiles is newest first, so the first file met for a name part is that decoder's newest.
  // Without `wanted`, the set lets only that first file through for each part.
  for (const TBackupFile &backup : BackupFiles(backupsFolder)) {
    if (backup.Decoder.isEmpty() ||
        (wanted ? backup.Decoder != wantedPart : !seen.insert(backup.Decoder).second))
      continue;
    TKnownDecoder decoder;
    if (ReadSettingsFile(backup.Path, decoder.Newest) != TLoadResult::Loaded)
      continue;
    // A backup whose names were edited out of it tells no decoder.
    if (decoder.Newest.Names.Site.empty() && decoder.Newest.Names.Decoder.empty())
      continue;
    // Name parts are cleaned and cut, so different names can spell one part ("A/B" and "A:B" both
    // give "A-B"). Checking the names inside the file keeps another decoder's backup out, and the
    // search goes on to older files.
    if (wanted && !SameDecoder(*wanted, decoder.Newest.Names))
      continue;
    // The date comes from the time stamp in the file's name, not from the file's modification
    // time.
    decoder.LastRead = backup.Taken.date().toString(DateFormat).toStdString();
    known.push_back(std::move(decoder));
    if (wanted)
      break;
  }
  return known;
}

// Walks the types until DecoderTypeAt gives none. A name no type matches falls back to QOR1, the
// same default as TDecoderRecord.
TDecoderType TypeNamed(const QString &name) {
  for (int index = 0; const std::optional<TDecoderType> type = DecoderTypeAt(index); ++index)
    if (name == QLatin1String(DecoderTypeName(*type)))
      return *type;
  return TDecoderType::QOR1;
}

// Series numbers start at 1, so 1 gives the type at index 0; any number outside the table, such as
// 0 or 4, gives Series3.
TDecoderSeries SeriesNumbered(int number) {
  return DecoderSeriesAt(number - 1).value_or(TDecoderSeries::Series3);
}

TJournalEntry Entry(TJournalWhat what, const QString &port, const TDecoderConfiguration &decoder,
                    const QDateTime &when) {
  TJournalEntry entry;
  entry.When = when;
  entry.What = what;
  entry.Port = port;
  DescribeDecoder(decoder, entry);
  return entry;
}

QString FailedResult(TJournalWhat what, const QString &failure) {
  return QString("%1 failed: %2").arg(JournalWhatName(what), failure);
}

QString BackupName(const QString &backup) {
  return backup.isEmpty() ? QString() : QFileInfo(backup).fileName();
}

// Only the first UserCount slots are counted, and of those only the codes that are not blank.
int CodesHeld(const TDecoderConfiguration &config) {
  return static_cast<int>(std::count_if(config.UserCodes.begin(),
                                        config.UserCodes.begin() + config.UserCount(),
                                        [](const TUserCode &user) { return !user.IsBlank(); }));
}

} // namespace

std::vector<TKnownDecoder> KnownDecoders(const QString &backupsFolder) {
  return NewestBackups(backupsFolder, nullptr);
}

std::optional<TKnownDecoder> NewestBackupOf(const QString &backupsFolder, const TDecoderNames &names) {
  std::vector<TKnownDecoder> found = NewestBackups(backupsFolder, &names);
  if (found.empty())
    return std::nullopt;
  return std::move(found.front());
}

TRecognition RecogniseInFolder(const QString &backupsFolder, const TDecoderConfiguration &read) {
  return Recognise(read, KnownDecoders(backupsFolder));
}

std::vector<TDecoderRecord> DecodersInJournal(const std::vector<TJournalEntry> &journal) {
  std::vector<TDecoderRecord> records;
  for (const TJournalEntry &entry : journal) {
    // A linear search. Entries whose names are both empty all share one record.
    auto record = std::find_if(records.begin(), records.end(), [&entry](const TDecoderRecord &known) {
      return SameDecoder(known.Names, entry.Names);
    });
    if (record == records.end()) {
      // A new record copies site and decoder, leaves the third name member empty, and starts with
      // no entries.
      records.push_back({{entry.Names.Site, entry.Names.Decoder, {}}, {}, {}, {}, 0});
      record = std::prev(records.end());
    }
    ++record->Entries;
    // Entries are written in time order, but the clock may have been set back: the latest wins.
    if (record->Entries == 1 || entry.When >= record->LastSeen) {
      record->LastSeen = entry.When;
      record->Type = TypeNamed(entry.DecoderType);
      record->Series = SeriesNumbered(entry.Series);
    }
  }
  // Stable, so records last seen at the same moment keep the order in which the journal first met
  // them.
  std::stable_sort(records.begin(), records.end(),
                   [](const TDecoderRecord &a, const TDecoderRecord &b) { return a.LastSeen > b.LastSeen; });
  return records;
}

std::vector<TJournalEntry> NewestFirst(std::vector<TJournalEntry> entries) {
  // Reversing first and then sorting stably puts the one written later first among equal times.
  // For example, A then B at the same moment come out as B, A.
  std::reverse(entries.begin(), entries.end());
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TJournalEntry &a, const TJournalEntry &b) { return a.When > b.When; });
  return entries;
}

std::vector<TJournalEntry> EntriesOf(const std::vector<TJournalEntry> &journal, const TDecoderNames &names) {
  std::vector<TJournalEntry> entries;
  std::copy_if(journal.begin(), journal.end(), std::back_inserter(entries),
               [&names](const TJournalEntry &entry) { return SameDecoder(entry.Names, names); });
  return NewestFirst(std::move(entries));
}

QString EntryBackupPath(const QString &backupsFolder, const TJournalEntry &entry) {
  return entry.Backup.isEmpty() ? QString() : QDir(backupsFolder).filePath(entry.Backup);
}

QString ReasonOf(const std::string &message) {
  const QString text = QString::fromStdString(message);
  // Without a line break indexOf gives -1, and left(-1) keeps the whole text.
  return text.left(text.indexOf('\n')).trimmed();
}

QString GetSummary(const TDecoderConfiguration *previous, const TDecoderConfiguration &read) {
  if (previous)
    return QString::fromStdString(ChangeSummary(*previous, read));
  const int codes = CodesHeld(read);
  // For example, 1 code gives "First read, 1 code" and 56 codes give "First read, 56 codes".
  return QString("First read, %1 %2").arg(codes).arg(codes == 1 ? "code" : "codes");
}

TJournalEntry GetEntry(const QString &port, const TDecoderConfiguration &read, const QString &failure,
                       const QString &backup, const QString &summary, const QDateTime &when) {
  TJournalEntry entry = Entry(TJournalWhat::Get, port, read, when);
  entry.Summary = summary;
  entry.Result = failure.isEmpty() ? QString("OK") : FailedResult(TJournalWhat::Get, failure);
  entry.Backup = BackupName(backup);
  return entry;
}

TJournalEntry SendEntry(const QString &port, const TDecoderConfiguration &decoder, const QString &planSummary,
                        const QString &failure, TSendCheck check, const QString &backup,
                        const QDateTime &when) {
  TJournalEntry entry = Entry(TJournalWhat::Send, port, decoder, when);
  entry.Summary = planSummary;
  if (!failure.isEmpty())
    entry.Result = FailedResult(TJournalWhat::Send, failure);
  else
    entry.Result = check == TSendCheck::Checked ? SendCheckedResult : SendNotCheckedResult;
  entry.Backup = BackupName(backup);
  return entry;
}

TJournalEntry CompareEntry(const QString &port, const TDecoderConfiguration &decoder, int differences,
                           const QString &failure, const QDateTime &when) {
  TJournalEntry entry = Entry(TJournalWhat::Compare, port, decoder, when);
  // A failed Compare leaves the summary empty, because there is no count of differences to report.
  if (failure.isEmpty())
    entry.Summary = differences == 0   ? QString("No differences")
                    : differences == 1 ? QString("1 difference")
                                       : QString("%1 differences").arg(differences);
  entry.Result = failure.isEmpty() ? QString("OK") : FailedResult(TJournalWhat::Compare, failure);
  return entry;
}

TJournalEntry RestoreEntry(const TDecoderConfiguration &restored, const QString &backup,
                           const QDateTime &when) {
  // A restore talks to no port, so the port is left empty.
  TJournalEntry entry = Entry(TJournalWhat::Restore, {}, restored, when);
  entry.Summary = "Restored " + BackupName(backup);
  entry.Result = "OK";
  entry.Backup = BackupName(backup);
  return entry;
}
