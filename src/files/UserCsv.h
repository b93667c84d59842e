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
// fault applies nothing and says where each fault is. Reading takes what spreadsheets write:
// UTF-8 with or without a byte-order mark, or else Windows-1252 (a European spreadsheet's
// "CSV"), columns in any order and columns of their own, which are named and left.

inline constexpr const char *UserCsvFilter = "CSV Files (*.csv *.CSV)";
inline constexpr const char *UserCsvExt = ".csv";

// One row for each user in use that has a code, a name or a note. A name or note that a
// spreadsheet would run as a formula (it begins with "=", "+", "-", "@", a tab or a CR) is
// written after an apostrophe, which reading takes off again; so is one that begins with an
// apostrophe followed by such a character or by another apostrophe, so that every text reads
// back exactly as it was.
QByteArray UserCsvBytes(const TDecoderConfiguration &config);
// The rows UserCsvBytes writes: the users in use with a code, a name or a note.
int UserCsvRowCount(const TDecoderConfiguration &config);
TSaveResult WriteUserCsvFile(const QString &path, const TDecoderConfiguration &config);

// What a file would do to the users, worked out without touching the configuration.
// A file of millions of bad lines keeps only this many of its faults, so that checking it takes
// little memory and the list stays readable.
inline constexpr std::size_t MaxKeptUserCsvErrors = 100;
// The short codes the summary lists by line before "... and N more".
inline constexpr std::size_t MaxListedShortCodes = 20;

enum class TCsvEncoding { Utf8, Windows1252 };

// A code of digits only that is shorter than most codes of its file: a spreadsheet that took
// "0457" for a number keeps 457.
struct TShortCode {
  int Line = 0;
  std::string Code;
  bool operator==(const TShortCode &) const = default;
};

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
  TCsvEncoding Encoding = TCsvEncoding::Utf8;
  // The header's texts of the columns the program has no use for, as shown (control characters
  // made visible), in the file's order.
  std::vector<std::string> IgnoredColumns;
  // In line order; found only in a file that can be applied.
  std::vector<TShortCode> ShortCodes;
  // Blank users the file gives a code but no door: applying opens the doors a keypad entry would.
  std::vector<int> NewCodesWithoutDoors;

  bool Ok() const { return ErrorCount == 0; }
  // The first `listed` faults kept, then "... and N more" for the rest of those found.
  std::vector<std::string> ErrorLines(std::size_t listed = MaxKeptUserCsvErrors) const;
  // "1 user added, 2 changed, 0 unchanged", then a line each for what else the reader should
  // know: "Read as Windows-1252", "Ignored columns: Department, Start date" and the short codes.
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

// Puts an import without faults into config; one with faults changes nothing. A blank user the
// file gave a code but no door opens the doors a keypad entry would give it.
void ApplyUserCsv(const TUserCsvImport &import, TDecoderConfiguration &config);
