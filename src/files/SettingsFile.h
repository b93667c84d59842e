#pragma once

#include "files/FileSaving.h"
#include "model/DecoderConfiguration.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// The ".qor" settings file: a header, an empty line, 26 "Key = value" lines, the decoder's names
// that are set and one line per user in use, 8-bit text with LF line ends. The reader is lenient: it skips
// what it does not know and never clears the configuration first. It refuses only a file it cannot open, one
// without the header and one far larger than any settings file, and then changes nothing.

inline constexpr const char *SettingsFileExt = ".qor";
// The filter as the file format has always named it: description, "|", pattern.
inline constexpr const char *SettingsFileFilterText = "QOR Settings File (*.qor)|*.QOR";
// The same filter for the platform's file dialogs, which match names case-sensitively.
inline constexpr const char *SettingsFileFilter = "QOR Settings File (*.qor *.QOR)";
inline constexpr const char *SettingsFileHeader = "[QOR SETTINGS FILES]";

inline constexpr const char *SettingsOverwriteQuestion = "Overwrite existing file?";
inline constexpr const char *SettingsOverwriteCaption = "Warning";
inline constexpr const char *SettingsErrorCaption = "Error";
inline constexpr const char *SettingsOpenForWritingError = "Error opening file for writing";
inline constexpr const char *SettingsWriteError = "Error writing to settings file";
// "%s" stands for the path; the caption is the application's title.
inline constexpr const char *SettingsOpenForReadingError = "Error opening file '%s' for reading";
QString SettingsOpenForReadingMessage(const QString &path);
// A file that is no settings file (no header, or far too large) changes nothing and says so:
// "%1" stands for the file's name; the caption is the application's title.
inline constexpr const char *NotASettingsFileError = "'%1' is not a QOR settings file.";
QString NotASettingsFileMessage(const QString &path);

// A chosen save name gets ".qor" appended unless its file name (without folders) already
// contains ".qor" in lower case somewhere.
QString CompleteSettingsFileName(const QString &path);

// The exact bytes of the file for a configuration. Without users the file ends after the setting
// lines, so loading it leaves every user as it is.
QByteArray SettingsFileBytes(const TDecoderConfiguration &config, bool withUsers = true);

// Writes through SaveFileBytes: a failed save leaves the previous file exactly as it was.
TSaveResult WriteSettingsFile(const QString &path, const TDecoderConfiguration &config,
                              bool withUsers = true);

// Lines longer than this keep only their first bytes (and their terminator), so that a huge
// or binary file cannot make a line eat memory. No line the writer makes comes near it.
inline constexpr int MaxSettingsLineLength = 4096;

// A settings file is a few tens of kilobytes. Reading stops past this many bytes, or at a line
// longer than MaxSettingsLineSize (without its terminator), and the file is then no settings
// file: a device such as /dev/zero never ends, and a huge file is not worth the wait.
inline constexpr qint64 MaxSettingsFileSize = 64LL * 1024 * 1024;
inline constexpr qint64 MaxSettingsLineSize = 1024 * 1024;

enum class TLineEnd { Terminator, EndOfFile, TooLong };
// Reads the next line into line, its terminator (CR or LF) included. EndOfFile when the end of
// the file was met, which may come with the text of a last unterminated line; TooLong, with
// nothing more read, at a line longer than MaxSettingsLineSize.
TLineEnd ReadSettingsLine(QIODevice &file, QByteArray &line);

enum class TLoadResult { Loaded, NoHeader, TooLarge, OpenFailed };
// Applies the lines after the header to config, in file order; when the file turns out to be
// no settings file (NoHeader, TooLarge), config is left exactly as it was.
TLoadResult ReadSettingsFile(const QString &path, TDecoderConfiguration &config);
TLoadResult ReadSettings(QIODevice &file, TDecoderConfiguration &config);
TLoadResult ReadSettingsBytes(const QByteArray &bytes, TDecoderConfiguration &config);
