#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// A file's whole content; "<unreadable>" when it cannot be opened, which no test expects.
QByteArray FileBytes(const QString &path);
// Writes a file's whole content; false when it could not be opened or written.
[[nodiscard]] bool PutFileBytes(const QString &path, const QByteArray &bytes);
// The rights of a file's owner, group and others (without the current user's set Qt adds).
QFileDevice::Permissions FileMode(const QString &path);
// Readable and writable by the owner alone (0600).
inline constexpr QFileDevice::Permissions OwnerReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
