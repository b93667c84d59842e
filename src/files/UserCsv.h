#pragma once

#include "files/SettingsFile.h"
#include "model/DecoderConfiguration.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string>
#include <vector>

// The user list as a spreadsheet: "User,Code,Door 1,Door 2,Name,Note", UTF-8 with a byte-order
// mark, CR LF line ends. Reading checks every row before anything changes, so a file with any
// fault applies nothing and says where each fault is.

inline constexpr const char *UserCsvFilter = "CSV Files (*.csv *.CSV)";
inline constexpr const char *UserCsvExt = ".csv";

// One row for each user in use that has a code, a name or a note. A name or note that a
// spreadsheet would run as a formula (it begins with "=", "+", "-", "@", a tab or a CR) is
// written after an apostrophe, which reading takes off again; so is one that begins with an
// apostrophe followed by such a character or by another apostrophe, so that every text reads
// back exactly as it was.
QByteArray UserCsvBytes(const TDecoderConfiguration &config);
TSaveResult WriteUserCsvFile(const QString &path, const TDecoderConfiguration &config);

// What a file would do to the users, worked out without touching the configuration.
// A file of millions of bad lines keeps only this many of its faults, so that checking it takes
// little memory and the list stays readable.
inline constexpr std::size_t MaxKeptUserCsvErrors = 100;

struct TUserCsvImport {
  // The first MaxKeptUserCsvErrors faults, in line order: "Line 6: code "12" is too short".
  // Text from the file in them has its control characters made visible.
  std::vector<std::string> Errors;
  // Every fault found, those kept and those past them. 0 when the file can be applied.
  std::size_t ErrorCount = 0;
  // All 800 slots as they would be afterwards.
  std::vector<TUserCode> Users;
  int Added = 0;     // users that had no code, name or note before
  int Changed = 0;   // users that had something and now differ
  int Unchanged = 0; // users named in the file that stay as they were

  bool Ok() const { return ErrorCount == 0; }
  // The first `listed` faults kept, then "... and N more" for the rest of those found.
  std::vector<std::string> ErrorLines(std::size_t listed = MaxKeptUserCsvErrors) const;
  // "N users added, M changed, K unchanged"
  std::string Summary() const;
};

// Reads a file's bytes against config: the users in use, the management code and the users
// the file leaves out.
TUserCsvImport ReadUserCsv(const QByteArray &bytes, const TDecoderConfiguration &config);

enum class TCsvOpenResult { Read, OpenFailed, TooLarge };
// A CSV file of a user list is a few hundred kilobytes at most; a larger one is refused, unread
// when the file says its size, and otherwise (a pipe, a device) once more than this has come.
inline constexpr qint64 MaxUserCsvFileSize = 16 * 1024 * 1024;
TCsvOpenResult ReadUserCsvFile(const QString &path, const TDecoderConfiguration &config,
                               TUserCsvImport &import);

// Puts an import without faults into config; one with faults changes nothing.
void ApplyUserCsv(const TUserCsvImport &import, TDecoderConfiguration &config);
