#pragma once

#include "model/DecoderConfiguration.h"

#include <QDateTime>
#include <QString>

#include <vector>

// The journal: one entry for every Get, Send, Compare and Restore, kept beside the backups. It
// is an append-only text file of one JSON object a line: an entry is added with one write and
// flushed at once, so a crash or a full disk can at worst leave a torn last line, which the
// reader skips and the next entry does not join; earlier entries are never rewritten.

// "journal.jsonl" in the backups folder.
QString JournalPath(const QString &backupsFolder);

enum class TJournalWhat { Get, Send, Compare, Restore };
const char *JournalWhatName(TJournalWhat what); // "Get", "Send", ...

struct TJournalEntry {
  QDateTime When;
  TJournalWhat What = TJournalWhat::Get;
  QString Port;
  TDecoderNames Names;
  QString DecoderType; // "QOR2"
  int Series = 0;      // 1 to 3
  QString Revision;    // as the decoder reported it, or empty
  QString Summary;     // one line: what changed, the Send's plan
  QString Result;      // "OK", or what went wrong
  QString Backup;      // the backup that belongs to it, or empty

  bool operator==(const TJournalEntry &) const = default;
};

// The decoder's part of an entry, from the configuration it was about.
void DescribeDecoder(const TDecoderConfiguration &decoder, TJournalEntry &entry);

// Adds the entry at the end of the journal, made the owner's alone when new. False when it
// could not be written in full (the caller says "the journal could not be written"); the
// journal then holds what it held before.
bool AppendJournalEntry(const QString &path, const TJournalEntry &entry);

// AppendJournalEntry to the journal of a backups folder, made first as the backups make it
// (never through a symbolic link). A journal that is a symbolic link is not written either.
bool AppendToJournal(const QString &backupsFolder, const TJournalEntry &entry);

// The entries in the order written; lines that are no entry (a torn last line) are skipped.
std::vector<TJournalEntry> ReadJournal(const QString &path);

inline constexpr const char *JournalWriteFailure = "The journal could not be written.";
