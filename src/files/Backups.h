#pragma once

#include "model/DecoderConfiguration.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// Backups of decoders: a settings file of the decoder as read, kept after every Get and before
// every Send writes. They hold every door code of a site, so the files, and the folder when the
// program makes it, are the owner's alone.

// Backups kept in the folder; writing one more deletes the least recently written.
inline constexpr int BackupsKept = 500;

// The user's backups folder: the program's data folder + "/backups"
// (on Linux ~/.local/share/Varto/KEBQOR/backups), whichever program asks.
QString BackupsFolder();

// "2026-12-11_143015_QOR2-S3": the local time and the decoder's type and series.
QString BackupBaseName(const TDecoderConfiguration &decoder, const QDateTime &when);

// Makes the folder if it is missing, readable by its owner alone; an existing folder keeps its
// permissions. False when it cannot be made, or when it is a symbolic link.
bool PrepareBackupsFolder(const QString &folder);

struct TBackupWrite {
  bool Written = false;
  QString Place; // the file written, or the file or folder that could not be written
};

// Writes the decoder as a settings file named after `when` (with "-2", "-3", ... when the name
// is taken) through the atomic writer, readable by its owner alone, then deletes all but the
// newest BackupsKept backups; the one just written is never deleted. A name that is a symbolic
// link is refused. Without users the file holds the settings lines alone.
TBackupWrite WriteBackup(const QString &folder, const TDecoderConfiguration &decoder, bool withUsers,
                         const QDateTime &when = QDateTime::currentDateTime());

// The backups in the folder, newest (most recently written) first, as full paths; backups
// written at the same moment go by the time in their names. Files the program did not name, and
// symbolic links, are not listed (and never deleted).
QStringList ListBackups(const QString &folder);
