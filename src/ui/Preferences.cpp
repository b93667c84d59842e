/*
 * Loads and saves the per-user preferences through QSettings, using the organisation and
 * application given to the store. Read and WriteAll walk the same name-to-member tables, so each
 * value is written under the name it is read from. Booleans are written as 1 or 0, which
 * ReadBool's integer branch reads back. Each call opens its own QSettings, so a value written by
 * one call is seen by the next Read. A value that is absent or unreadable leaves the field as it
 * was.
 */
#include "ui/Preferences.h"

#include <QSettings>

#include <algorithm>
#include <utility>

namespace {

// Integer fields of the print preferences under their value names, in the stored order.
struct TIntValue {
  const char *Name;
  // A pointer to a member, applied as print.*Field, lets one loop read or write every entry of a
  // table.
  int TPrintPreferences::*Field;
};
struct TBoolValue {
  const char *Name;
  bool TPrintPreferences::*Field;
};

constexpr TIntValue MarginValues[] = {
    {"TopMargin", &TPrintPreferences::TopMargin},
    {"BottomMargin", &TPrintPreferences::BottomMargin},
    {"LeftMargin", &TPrintPreferences::LeftMargin},
    {"RightMargin", &TPrintPreferences::RightMargin},
};
constexpr TBoolValue SectionValues[] = {
    {"PrintDecoderSettings", &TPrintPreferences::PrintDecoderSettings},
    {"PrintUserCodes", &TPrintPreferences::PrintUserCodes},
    {"PrintBlankCodes", &TPrintPreferences::PrintBlankCodes},
    {"PrintNotes", &TPrintPreferences::PrintNotes},
};
constexpr TIntValue FontValues[] = {
    {"FontSize", &TPrintPreferences::FontSize},
    {"FontStyle", &TPrintPreferences::FontStyle},
};

// The Send safeguards, booleans stored like the print sections.
struct TSafeguardValue {
  const char *Name;
  bool TPreferences::*Field;
};
// These fields are members of TPreferences itself rather than of Print, so Read and WriteAll apply
// them to the whole preferences object.
constexpr TSafeguardValue SafeguardValues[] = {
    {"VerifyAfterSend", &TPreferences::VerifyAfterSend},
    {"BackupBeforeSend", &TPreferences::BackupBeforeSend},
    {"ReviewBeforeSend", &TPreferences::ReviewBeforeSend},
};

// Returns whether the value was taken. A missing name or text that is not an integer, such as
// "abc", leaves value unchanged.
bool ReadInt(const QSettings &settings, const char *name, int &value) {
  if (!settings.contains(name))
    return false;
  bool ok = false;
  const int read = settings.value(name).toInt(&ok);
  if (ok)
    value = read;
  return ok;
}

// Booleans are stored as 0 or 1; "true" and "false" are taken as well.
bool ReadBool(const QSettings &settings, const char *name, bool &value) {
  // Tries the integer form first, so "0", "1" and "2" all read (2 as true). Then it tries " TRUE
  // "-style text, which is trimmed and lower-cased. Anything else, such as "yes", is refused and
  // value is left alone.
  if (!settings.contains(name))
    return false;
  const QVariant stored = settings.value(name);
  bool ok = false;
  const int number = stored.toInt(&ok);
  if (ok) {
    value = number != 0;
    return true;
  }
  const QString text = stored.toString().trimmed().toLower();
  if (text == "true" || text == "false") {
    value = text == "true";
    return true;
  }
  return false;
}

void ReadString(const QSettings &settings, const char *name, QString &value) {
  if (settings.contains(name))
    value = settings.value(name).toString();
}

constexpr const char *RecentFilesName = "RecentFiles";
constexpr const char *RecentFileCountName = "RecentFileCount";
// A list longer than this would not fit a menu.
constexpr int MostRecentFiles = 30;

// The count is read before the list so the list is cut to the stored count rather than the
// default. A stored count of 50 becomes 30, and -3 becomes 0.
void ReadRecentFiles(const QSettings &settings, TPreferences &preferences) {
  int count = preferences.RecentFileCount;
  if (ReadInt(settings, RecentFileCountName, count))
    preferences.RecentFileCount = std::clamp(count, 0, MostRecentFiles);
  // Without a stored list, the current list is kept and not cut to the count.
  if (!settings.contains(RecentFilesName))
    return;
  QStringList files = settings.value(RecentFilesName).toStringList();
  // Empty entries are removed before duplicates, and removeDuplicates keeps the first, newest
  // occurrence. For example, with count 2, ["a", "", "b", "a", "c"] becomes ["a", "b"].
  files.removeAll(QString());
  files.removeDuplicates();
  preferences.RecentFiles = files.mid(0, preferences.RecentFileCount);
}

} // namespace

TPreferencesStore::TPreferencesStore(QString organisation, QString application)
    : Organisation_(std::move(organisation)), Application_(std::move(application)) {}

TPreferencesStore::TReadResult TPreferencesStore::Read(TPreferences &preferences) const {
  const QSettings settings(Organisation_, Application_);
  TReadResult result;
  // When the store cannot be opened, Available stays false and no field of preferences is touched.
  if (settings.status() != QSettings::NoError)
    return result;
  result.Available = true;

  TPrintPreferences &print = preferences.Print;
  ReadString(settings, "ComPort", preferences.ComPort);
  ReadString(settings, "SettingsPrinter", preferences.SettingsPrinter);
  for (const auto &[name, field] : MarginValues)
    ReadInt(settings, name, print.*field);
  // PortraitFound is true only when "Portrait" was present and readable as a boolean, not merely
  // present.
  result.PortraitFound = ReadBool(settings, "Portrait", print.Portrait);
  for (const auto &[name, field] : SectionValues)
    ReadBool(settings, name, print.*field);
  ReadString(settings, "FontName", print.FontName);
  for (const auto &[name, field] : FontValues)
    ReadInt(settings, name, print.*field);
  for (const auto &[name, field] : SafeguardValues)
    ReadBool(settings, name, preferences.*field);
  ReadRecentFiles(settings, preferences);
  return result;
}

bool TPreferencesStore::WriteComPort(const QString &port) const {
  QSettings settings(Organisation_, Application_);
  // A read-only store is refused before anything is set. After sync, the status reports whether
  // the write actually succeeded.
  if (!settings.isWritable())
    return false;
  settings.setValue("ComPort", port);
  settings.sync();
  return settings.status() == QSettings::NoError;
}

bool TPreferencesStore::WriteRecentFiles(const QStringList &files) const {
  QSettings settings(Organisation_, Application_);
  if (!settings.isWritable())
    return false;
  // RecentFileCount is not written here, so the stored count changes only through WriteAll.
  settings.setValue(RecentFilesName, files);
  settings.sync();
  return settings.status() == QSettings::NoError;
}

bool TPreferencesStore::WriteAll(const TPreferences &preferences) const {
  QSettings settings(Organisation_, Application_);
  if (!settings.isWritable())
    return false;
  const TPrintPreferences &print = preferences.Print;
  settings.setValue("ComPort", preferences.ComPort);
  settings.setValue("SettingsPrinter", preferences.SettingsPrinter);
  for (const auto &[name, field] : MarginValues)
    settings.setValue(name, print.*field);
  // Written as 1 or 0 rather than as a bool, matching the stored form that ReadBool's integer
  // branch expects.
  settings.setValue("Portrait", print.Portrait ? 1 : 0);
  for (const auto &[name, field] : SectionValues)
    settings.setValue(name, (print.*field) ? 1 : 0);
  settings.setValue("FontName", print.FontName);
  for (const auto &[name, field] : FontValues)
    settings.setValue(name, print.*field);
  for (const auto &[name, field] : SafeguardValues)
    settings.setValue(name, (preferences.*field) ? 1 : 0);
  settings.setValue(RecentFilesName, preferences.RecentFiles);
  settings.setValue(RecentFileCountName, preferences.RecentFileCount);
  settings.sync();
  return settings.status() == QSettings::NoError;
}
