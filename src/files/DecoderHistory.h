#pragma once

#include "files/Journal.h"
#include "model/DecoderConfiguration.h"
#include "model/Recognition.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// What the backups and the journal tell of the decoders looked after: the decoders known by
// their backups, recognition of a decoder just read, the decoders of the journal with their
// entries, and the one way every window and command makes a journal entry. (The one-line
// summary of what changed between two configurations is the model's: ChangeSummary in
// model/ConfigComparison.h.)

// Each named decoder of the folder as its newest backup (the most recently written) holds it,
// names included, with the date in that backup's name ("2026-11-02"); newest first. Unnamed
// backups are no known decoder.
std::vector<TKnownDecoder> KnownDecoders(const QString &backupsFolder);

// The newest backup of the decoder of these site and decoder names (the note does not count),
// or nothing when it has none.
std::optional<TKnownDecoder> NewestBackupOf(const QString &backupsFolder, const TDecoderNames &names);

// Recognise (model/Recognition.h) against the folder's known decoders. Call it before the
// Get's own backup is written, or the decoder is recognised as itself.
TRecognition RecogniseInFolder(const QString &backupsFolder, const TDecoderConfiguration &read);

// A decoder of the journal: its names, its type and series as its newest entry gives them, when
// it was last seen and how many entries it has.
struct TDecoderRecord {
  TDecoderNames Names; // site and decoder; both empty for the record of all unnamed entries
  TDecoderType Type = TDecoderType::QOR1;
  TDecoderSeries Series = TDecoderSeries::Series3;
  QDateTime LastSeen;
  int Entries = 0;

  bool operator==(const TDecoderRecord &) const = default;
};

// One record per named decoder (site and decoder names), and one for all unnamed entries;
// the most recently seen first.
std::vector<TDecoderRecord> DecodersInJournal(const std::vector<TJournalEntry> &journal);

// The entries newest first; entries of the same moment, the one written last first.
std::vector<TJournalEntry> NewestFirst(std::vector<TJournalEntry> entries);

// The entries of the decoder of these site and decoder names (empty names: the unnamed
// entries), newest first; entries of the same moment, the one written last first.
std::vector<TJournalEntry> EntriesOf(const std::vector<TJournalEntry> &journal, const TDecoderNames &names);

// The entry's backup as a full path in the folder, or empty when it has none.
QString EntryBackupPath(const QString &backupsFolder, const TJournalEntry &entry);

// The journal entries, made the same way by the window and the command line. `failure` is the
// reason the operation failed, as ReasonOf gives it from its message; empty when it succeeded.
// `backup` is the path of the backup that belongs to it (the entry keeps its file name), or
// empty. The decoder's part comes from the configuration given, names included.

// The first line of a message the user was shown: "No response from KEB & QOR."
QString ReasonOf(const std::string &message);

// A Get's summary: what changed since the decoder's previous backup, or, without one,
// "First read, 56 codes".
QString GetSummary(const TDecoderConfiguration *previous, const TDecoderConfiguration &read);

// Result "OK", or "Get failed: <reason>".
TJournalEntry GetEntry(const QString &port, const TDecoderConfiguration &read, const QString &failure,
                       const QString &backup, const QString &summary,
                       const QDateTime &when = QDateTime::currentDateTime());

// Whether the decoder was read back after the Send's writes.
enum class TSendCheck { Checked, NotChecked };
inline constexpr const char *SendCheckedResult = "Send checked";
inline constexpr const char *SendNotCheckedResult = "Sent, not checked";

// `planSummary` is the plan's one line (TSendPlan::Summary); `backup` the one kept before the
// writes. Result SendCheckedResult, SendNotCheckedResult, or "Send failed: <reason>".
TJournalEntry SendEntry(const QString &port, const TDecoderConfiguration &decoder, const QString &planSummary,
                        const QString &failure, TSendCheck check, const QString &backup,
                        const QDateTime &when = QDateTime::currentDateTime());

// Summary "No differences", "1 difference", "12 differences"; result "OK", or
// "Compare failed: <reason>".
TJournalEntry CompareEntry(const QString &port, const TDecoderConfiguration &decoder, int differences,
                           const QString &failure, const QDateTime &when = QDateTime::currentDateTime());

// A backup loaded into the window: no port; summary "Restored <backup's file name>".
TJournalEntry RestoreEntry(const TDecoderConfiguration &restored, const QString &backup,
                           const QDateTime &when = QDateTime::currentDateTime());
