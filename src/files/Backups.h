#pragma once

#include "model/BackupKind.h"
#include "model/DecoderConfiguration.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

// Backups of decoders: a settings file of the decoder as read, kept after every Get and before
// every Send writes. They hold every door code of a site, so the files, and the folder when the
// program makes it, are the owner's alone.

// What is kept, per decoder (its site and decoder names, as its backups' names spell them):
// its first backup ever and its newest BackupsKeptPerDecoder; of unnamed backups the newest
// BackupsKept. Writing one more deletes what falls outside; the one just written, and so the
// newest of each decoder, is never deleted.
inline constexpr int BackupsKept = 500;
inline constexpr int BackupsKeptPerDecoder = 100;

// The file name's word for why the backup was taken: "get", "before-send".
const char *BackupKindName(TBackupKind kind);

// Site and decoder names are cut to this many bytes of UTF-8 in a backup's name, so that the
// whole name stays far below every file system's limit of 255.
inline constexpr int MaxBackupNamePartBytes = 60;

// The user's backups folder: the program's data folder + "/backups"
// (on Linux ~/.local/share/Varto/KEBQOR/backups), whichever program asks.
QString BackupsFolder();

// A site or decoder name as a backup's name spells it, safe on every file system: no control
// characters, none of \ / : * ? " < > | and no "_" (which separates the parts), no dot or blank
// at the end, no device name of Windows (CON, COM1, ...), cut to MaxBackupNamePartBytes; "-"
// for an empty name.
QString BackupNamePart(const std::string &name);

// The site and decoder parts of a named decoder's backups' names: "Smith St Office_Front door".
QString BackupDecoderPart(const TDecoderNames &names);

// "2026-12-11_143015_QOR2-S3" for an unnamed decoder: the local time and the decoder's type and
// series; "2026-12-11_143015_Smith St Office_Front door_get" for a named one.
QString BackupBaseName(const TDecoderConfiguration &decoder, const QDateTime &when,
                       TBackupKind kind = TBackupKind::Get);

// Makes the folder if it is missing, readable by its owner alone; an existing folder keeps its
// permissions. False when it cannot be made, or when it is a symbolic link.
bool PrepareBackupsFolder(const QString &folder);

struct TBackupWrite {
  bool Written = false;
  QString Place; // the file written, or the file or folder that could not be written
};

// Writes the decoder as a settings file named after `when` and its names (with "-2", "-3", ...
// when the name is taken) through the atomic writer, readable by its owner alone, then deletes
// the backups the keeping rules above no longer keep; the one just written is never deleted. A
// name that is a symbolic link is refused. Without users the file holds the settings lines
// alone (and the names).
TBackupWrite WriteBackup(const QString &folder, const TDecoderConfiguration &decoder, bool withUsers,
                         TBackupKind kind, const QDateTime &when = QDateTime::currentDateTime());
// A Get's backup, for the callers that do not yet say why they keep one.
TBackupWrite WriteBackup(const QString &folder, const TDecoderConfiguration &decoder, bool withUsers,
                         const QDateTime &when = QDateTime::currentDateTime());

// The backups in the folder, newest (most recently written) first, as full paths; backups
// written at the same moment go by the time in their names. Files the program did not name, and
// symbolic links, are not listed (and never deleted).
QStringList ListBackups(const QString &folder);

// A backup as its name tells it.
struct TBackupFile {
  QString Path;
  QDateTime Taken; // the local time its name holds
  // The site and decoder parts of its name ("Smith St Office_Front door"): one per named
  // decoder; empty for an unnamed backup.
  QString Decoder;
};

// The backups ListBackups lists, in its order, with what their names tell.
std::vector<TBackupFile> BackupFiles(const QString &folder);
