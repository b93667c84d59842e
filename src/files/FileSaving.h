#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// How every file the program writes is written: settings files, backups, CSV user lists and
// PDF reports. They hold door codes, so a file the program creates is its owner's alone.

enum class TSaveResult { Saved, OpenFailed, WriteFailed };

// Readable and writable by the owner alone (0600 on Linux).
inline constexpr QFileDevice::Permissions OwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Writes `bytes` as the whole file through a temporary file beside it, which replaces the old
// file only when everything was written and flushed; a failure leaves the old file exactly as
// it was and nothing beside it. A new file is created OwnerOnlyFile; a file that is replaced
// keeps its own permissions.
TSaveResult SaveFileBytes(const QString &path, const QByteArray &bytes);
