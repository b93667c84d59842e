#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <optional>

// The process's peak resident memory in kB, where the system tells it (Linux). Not under
// AddressSanitizer, whose quarantine keeps freed memory resident by design.
inline std::optional<long> PeakResidentKb() {
#if defined(__SANITIZE_ADDRESS__)
  return std::nullopt;
#endif
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return std::nullopt;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:"))
      return line.mid(6).trimmed().split(' ').front().toLong();
  return std::nullopt;
}
