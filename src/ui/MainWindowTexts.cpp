/*
 * Builds the main window's title and the status-panel texts shown after a Get, a save and an
 * export. Counts go through Counted, which is given both the singular and the plural word. Paths
 * are shown with the platform's own separators.
 */
#include "ui/MainWindowTexts.h"

#include "model/CountedText.h"
#include "model/SettingsTable.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace {

// Converts Counted's std::string to a QString, so each caller can pass it straight to
// QString::arg.
QString CountedWords(int count, const char *one, const char *many) {
  return QString::fromStdString(Counted(count, one, many));
}

// Gives the type name and series number, then the revision after one blank. With an empty revision
// nothing is added, so no trailing blank appears.
QString DecoderText(const TDecoderConfiguration &config) {
  QString text = QString("%1 series %2")
                     .arg(QString::fromLatin1(DecoderTypeName(config.DecoderType())))
                     .arg(SeriesNumber(config.DecoderSeries()));
  if (!config.DecoderRevision.empty())
    text += ' ' + QString::fromLatin1(config.DecoderRevision);
  return text;
}

// Counts only the first UserCount() entries of UserCodes, skipping blank ones, so codes past the
// in-use range are never counted. This assumes UserCount() is no larger than UserCodes. For
// example, 800 users in use with 56 non-blank codes gives 56.
int CodesInUse(const TDecoderConfiguration &config) {
  const auto inUse = config.UserCodes.begin() + config.UserCount();
  return int(
      std::count_if(config.UserCodes.begin(), inUse, [](const TUserCode &user) { return !user.IsBlank(); }));
}

} // namespace

QString MainWindowTitle(const QString &filePath, const TDecoderNames &names, const QString &program) {
  // An empty path means no file yet, so the title shows UntitledFileName instead of a name.
  const QString file = filePath.isEmpty() ? QString(UntitledFileName) : QFileInfo(filePath).fileName();
  QStringList named;
  // Only the non-empty names are kept, so an empty site gives no dangling " / ". For example, an
  // empty path, site "A" and an empty decoder give "Untitled[*] - A - " followed by the program.
  for (const std::string &name : {names.Site, names.Decoder})
    if (!name.empty())
      named << QString::fromStdString(name);
  QStringList parts{file + "[*]"};
  if (!named.isEmpty())
    parts << named.join(" / ");
  parts << program;
  return parts.join(" - ");
}

QString GetReadText(const TDecoderConfiguration &config, bool settings, bool users) {
  const QString decoder = DecoderText(config);
  // When users were not read, the settings flag is not consulted and the settings-only text is
  // returned.
  if (!users)
    return QString("Read the settings of %1").arg(decoder);
  const QString codes = CountedWords(CodesInUse(config), "code", "codes");
  const QString inUse = CountedWords(config.UserCount(), "user", "users");
  return settings ? QString("Read %1: %2 in %3").arg(decoder, codes, inUse)
                  : QString("Read the users of %1: %2 in %3").arg(decoder, codes, inUse);
}

QString SavedToText(const QString &path) {
  return "Saved to " + QDir::toNativeSeparators(path);
}

QString ExportedText(int users, const QString &path) {
  return QString("%1 exported to %2")
      .arg(CountedWords(users, "user", "users"), QDir::toNativeSeparators(path));
}
