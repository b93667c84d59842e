#pragma once

#include "files/DecoderHistory.h"
#include "model/BackupKind.h"
#include "model/DecoderConfiguration.h"
#include "model/Recognition.h"
#include "ui/HistoryForm.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

// The main window's part in the decoders' history: the names its backups carry, the
// recognition of the decoder a Get read, its entries in the journal, and what the History
// window lists.
class TWindowHistory {
public:
  // folder: where the backups and the journal are.
  explicit TWindowHistory(QString folder) : Folder_(std::move(folder)) {}

  const QString &Folder() const { return Folder_; }

  // Names a backup before it is written, from the window as it stands. A Get of the users first
  // recognises the decoder among those the folder knows, before its own backup joins them: its
  // names and users' texts are then those of the decoder recognised. Otherwise the backup takes
  // the window's names, and its users' names and notes where the codes are the window's.
  void NameBackup(TDecoderConfiguration &backup, bool withUsers, TBackupKind kind,
                  const TDecoderConfiguration &window);

  // After a successful Get: what recognition found, taken into the window (its names and the
  // users' texts it keeps), and status panel 0's text; nothing for a Get without the users.
  std::optional<QString> TakeRecognitionInto(TDecoderConfiguration &window);

  // The journal's entries; each is false when the journal could not be written. `failure` is
  // the message the operation ended with, empty when it succeeded.
  bool RecordGet(const QString &port, const TDecoderConfiguration &window, const std::string &failure,
                 const QString &backup);
  bool RecordSend(const QString &port, const TDecoderConfiguration &window, const QString &planSummary,
                  const std::string &failure, bool checked, const QString &backup);
  bool RecordCompare(const QString &port, const TDecoderConfiguration &window, int differences,
                     const std::string &failure);
  bool RecordRestore(const TDecoderConfiguration &restored, const QString &backup);

  // The decoders of the journal with their entries, the most recently seen first, and the
  // backups no entry names under their decoder (those of decoders not named under "Unnamed"),
  // so that every backup can be restored.
  std::vector<THistoryDecoder> Decoders() const;

private:
  bool Append(const TJournalEntry &entry) const;

  QString Folder_;
  std::optional<TRecognition> Recognition_;
  // What the last Get read, as its backup has it, and that decoder's backup before it.
  std::optional<TDecoderConfiguration> Read_;
  std::optional<TDecoderConfiguration> Previous_;
};

// `message` with the journal's failure after it when the journal could not be written.
QString WithJournalFailure(const QString &message, bool journalWritten);
