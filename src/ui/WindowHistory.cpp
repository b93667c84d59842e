#include "ui/WindowHistory.h"

#include "files/Backups.h"
#include "files/Journal.h"
#include "files/SettingsFile.h"
#include "model/SettingsTable.h"

#include <QFileInfo>

#include <cstddef>
#include <map>
#include <set>
#include <utility>

namespace {

// The window's users' names and notes for the slots where the backup holds the window's code.
void CarryUserTexts(const TDecoderConfiguration &window, TDecoderConfiguration &backup) {
  for (std::size_t slot = 0; slot < backup.UserCodes.size(); ++slot) {
    TUserCode &user = backup.UserCodes[slot];
    if (!user.IsBlank() && user.Code == window.UserCodes[slot].Code) {
      user.Name = window.UserCodes[slot].Name;
      user.Note = window.UserCodes[slot].Note;
    }
  }
}

QString Reason(const std::string &failure) {
  return failure.empty() ? QString() : ReasonOf(failure);
}

// A decoder as the backups' names spell it: "Smith St Office_Front door".
QString BackupDecoderName(const TDecoderNames &names) {
  return BackupNamePart(names.Site) + "_" + BackupNamePart(names.Decoder);
}

QString KindText(TDecoderType type, TDecoderSeries series) {
  return QString("%1 series %2").arg(QString::fromLatin1(DecoderTypeName(type))).arg(SeriesNumber(series));
}

// What a journal entry says happened, as the History window lists it.
QString WhatText(const TJournalEntry &entry) {
  switch (entry.What) {
  case TJournalWhat::Send:
    return entry.Result; // "Send checked", "Send failed: No response from KEB & QOR."
  case TJournalWhat::Get:
  case TJournalWhat::Compare:
  case TJournalWhat::Restore:
    break;
  }
  return entry.Result == "OK" ? QString::fromLatin1(JournalWhatName(entry.What)) : entry.Result;
}

THistoryRow RowOf(const QString &folder, const TJournalEntry &entry) {
  return {entry.When, WhatText(entry), entry.Port, entry.Summary, EntryBackupPath(folder, entry)};
}

// A backup no journal entry names: what its name tells.
THistoryRow RowOf(const TBackupFile &backup) {
  const bool beforeSend =
      backup.Path.endsWith(QString("_") + BackupKindName(TBackupKind::BeforeSend) + ".qor");
  return {backup.Taken, beforeSend ? "Before Send" : "Get", QString(), QFileInfo(backup.Path).fileName(),
          backup.Path};
}

void SortNewestFirst(std::vector<THistoryRow> &rows) {
  std::stable_sort(rows.begin(), rows.end(),
                   [](const THistoryRow &a, const THistoryRow &b) { return a.When > b.When; });
}

} // namespace

QString WithJournalFailure(const QString &message, bool journalWritten) {
  if (journalWritten)
    return message;
  return message.isEmpty() ? QString(JournalWriteFailure) : message + " " + JournalWriteFailure;
}

void TWindowHistory::NameBackup(TDecoderConfiguration &backup, bool withUsers, TBackupKind kind,
                                const TDecoderConfiguration &window) {
  Recognition_.reset();
  Read_.reset();
  Previous_.reset();
  if (kind == TBackupKind::Get && withUsers) {
    Recognition_ = RecogniseInFolder(Folder_, backup);
    if (Recognition_->Outcome == TRecognitionOutcome::Recognised)
      ApplyRecognition(*Recognition_, backup);
  }
  if (!Recognition_ || Recognition_->Outcome != TRecognitionOutcome::Recognised) {
    backup.Names = window.Names;
    CarryUserTexts(window, backup);
  }
  if (kind == TBackupKind::Get) {
    // Before this backup joins them: what changed since the decoder was last read.
    if (const std::optional<TKnownDecoder> previous = NewestBackupOf(Folder_, backup.Names))
      Previous_ = previous->Newest;
    Read_ = backup;
    // Only the settings were read: the users are no change.
    if (!withUsers && Previous_)
      Read_->UserCodes = Previous_->UserCodes;
  }
}

std::optional<QString> TWindowHistory::TakeRecognitionInto(TDecoderConfiguration &window) {
  if (!Recognition_)
    return std::nullopt;
  const TRecognition recognition = *std::exchange(Recognition_, std::nullopt);
  ApplyRecognition(recognition, window);
  return QString::fromStdString(recognition.Message());
}

bool TWindowHistory::Append(const TJournalEntry &entry) const {
  return AppendToJournal(Folder_, entry);
}

bool TWindowHistory::RecordGet(const QString &port, const TDecoderConfiguration &window,
                               const std::string &failure, const QString &backup) {
  const QString summary =
      failure.empty() && Read_ ? GetSummary(Previous_ ? &*Previous_ : nullptr, *Read_) : QString();
  const bool written = Append(GetEntry(port, window, Reason(failure), backup, summary));
  Read_.reset();
  Previous_.reset();
  return written;
}

bool TWindowHistory::RecordSend(const QString &port, const TDecoderConfiguration &window,
                                const QString &planSummary, const std::string &failure, bool checked,
                                const QString &backup) {
  return Append(SendEntry(port, window, planSummary, Reason(failure),
                          checked ? TSendCheck::Checked : TSendCheck::NotChecked, backup));
}

bool TWindowHistory::RecordCompare(const QString &port, const TDecoderConfiguration &window, int differences,
                                   const std::string &failure) {
  return Append(CompareEntry(port, window, differences, Reason(failure)));
}

bool TWindowHistory::RecordRestore(const TDecoderConfiguration &restored, const QString &backup) {
  return Append(RestoreEntry(restored, backup));
}

std::vector<THistoryDecoder> TWindowHistory::Decoders() const {
  const std::vector<TJournalEntry> journal = ReadJournal(JournalPath(Folder_));
  std::vector<THistoryDecoder> decoders;
  std::map<QString, std::size_t> byBackupName; // "Site_Decoder" ("" unnamed) -> place in decoders
  std::set<QString> journalled;                // backups an entry names
  // The journal does not keep the decoders' notes: their newest backups do.
  std::map<QString, std::string> notes;
  for (const TKnownDecoder &known : KnownDecoders(Folder_))
    notes[BackupDecoderName(known.Newest.Names)] = known.Newest.Names.Note;
  for (const TDecoderRecord &record : DecodersInJournal(journal)) {
    THistoryDecoder decoder{record.Names, KindText(record.Type, record.Series), {}};
    if (const auto note = notes.find(BackupDecoderName(record.Names)); note != notes.end())
      decoder.Names.Note = note->second;
    for (const TJournalEntry &entry : EntriesOf(journal, record.Names)) {
      decoder.Rows.push_back(RowOf(Folder_, entry));
      if (!decoder.Rows.back().Backup.isEmpty())
        journalled.insert(QFileInfo(decoder.Rows.back().Backup).fileName());
    }
    const bool unnamed = record.Names.Site.empty() && record.Names.Decoder.empty();
    byBackupName[unnamed ? QString() : BackupDecoderName(record.Names)] = decoders.size();
    decoders.push_back(std::move(decoder));
  }
  // Backups of before the journal, or whose entry could not be written, stay restorable.
  for (const TBackupFile &backup : BackupFiles(Folder_)) {
    if (journalled.contains(QFileInfo(backup.Path).fileName()))
      continue;
    auto found = byBackupName.find(backup.Decoder);
    if (found == byBackupName.end()) {
      // A named decoder's names as it has them (its file name spells them safely); the unnamed
      // backups are of any type.
      THistoryDecoder decoder;
      TDecoderConfiguration read;
      if (!backup.Decoder.isEmpty() && ReadSettingsFile(backup.Path, read) == TLoadResult::Loaded)
        decoder = {read.Names, KindText(read.DecoderType(), read.DecoderSeries()), {}};
      found = byBackupName.emplace(backup.Decoder, decoders.size()).first;
      decoders.push_back(std::move(decoder));
    }
    decoders[found->second].Rows.push_back(RowOf(backup));
  }
  for (THistoryDecoder &decoder : decoders)
    SortNewestFirst(decoder.Rows);
  std::stable_sort(decoders.begin(), decoders.end(), [](const THistoryDecoder &a, const THistoryDecoder &b) {
    return a.Rows.front().When > b.Rows.front().When;
  });
  return decoders;
}
