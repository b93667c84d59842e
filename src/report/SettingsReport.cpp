/*
 * Builds a configuration's report content: a settings section whose rows follow the output field
 * table and, on series 3, the option settings, and a user codes section with one row per printed
 * user. The columns depend on whether the decoder is a QOR2 and on whether any printed user has a
 * name or a note. Header and data rows test the same conditions, so they always have the same
 * number of cells. ReportContent collects the title, the stamp and the chosen sections, settings
 * first.
 */
#include "report/SettingsReport.h"

#include "model/SettingsTable.h"

#include <array>
#include <optional>

namespace {

QString Text(std::string_view text) {
  // The length is passed explicitly because a string_view need not end in a null character.
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The label of a series 3 option, from the settings table.
QString OptionLabel(TChoice choice) {
  // A choice missing from the table gets an empty label.
  for (const TOptionSetting &option : OptionSettings)
    if (option.Choice == choice)
      return QString::fromLatin1(option.Label);
  return {};
}

// The field table decides whether the value is a time text, read through the member pointer Time,
// or an index into the field's choice list turned into its text.
QString OutputValueText(const TDecoderConfiguration &config, std::size_t row, const TOutputSettings &output) {
  const TOutputField &field = OutputFields[row];
  if (field.IsTime())
    return Text(output.*field.Time);
  return Text(ChoiceText(config, *field.ChoiceList, output.*field.Choice));
}

QString SettingText(const TDecoderConfiguration &config, TChoice choice, int index) {
  return Text(ChoiceText(config, choice, index));
}

const QStringList EmptyRow{QString()};

bool IsPrinted(const TUserCode &user, bool blankCodes) {
  return blankCodes || !user.IsBlank();
}

// The member pointer lets one scan check either the Name or the Note of every printed user.
bool AnyPrintedUserHas(const TDecoderConfiguration &config, bool blankCodes, std::string TUserCode::*text) {
  for (int i = 0; i < config.UserCount(); ++i) {
    const TUserCode &user = config.UserCodes[static_cast<std::size_t>(i)];
    if (IsPrinted(user, blankCodes) && !(user.*text).empty())
      return true;
  }
  return false;
}

// A name of common length; a longer one is cut at the Notes column.
const QString NameSample = QStringLiteral("Alexandra Richardson   ");

int PrintedUserCount(const TDecoderConfiguration &config, bool blankCodes) {
  int count = 0;
  for (int i = 0; i < config.UserCount(); ++i)
    count += IsPrinted(config.UserCodes[static_cast<std::size_t>(i)], blankCodes) ? 1 : 0;
  return count;
}

} // namespace

int TReportContent::RowCount() const {
  int count = 0;
  for (const TReportSection &section : Sections)
    count += static_cast<int>(section.Rows.size());
  return count;
}

QString RefusalMessage(TReportRefusal refusal) {
  switch (refusal) {
  case TReportRefusal::NothingToPrint:
    return QStringLiteral("Nothing to print.\n\nSelect Settings and Options and/or User Codes.");
  case TReportRefusal::NoPrintableArea:
    return QStringLiteral("Margins leave no printable area.\n\nReset margins and try again.");
  case TReportRefusal::None:
    break;
  }
  return {};
}

QString ReportTitle(const TReportSections &sections) {
  if (sections.Settings && sections.UserCodes)
    return QStringLiteral("QOR Settings & Users");
  if (sections.Settings)
    return QStringLiteral("QOR Settings");
  if (sections.UserCodes)
    return QStringLiteral("QOR Users");
  return {};
}

TReportSection SettingsSection(const TDecoderConfiguration &config) {
  const bool qor2 = config.IsQOR2();
  const TDecoderSettings &settings = config.Settings;
  TReportSection section;
  // This sample sets the width of the label column. On a QOR2 a second sample, the Door 1 width,
  // places the Door 2 value.
  section.ColumnSamples << QStringLiteral("Momentary Codes Cancel Toggle =  ");
  if (qor2)
    section.ColumnSamples << QStringLiteral("Code 000 or 001 & Any Other,   ");

  auto &rows = section.Rows;
  rows.push_back({QStringLiteral("Decoder"),
                  SettingText(config, TChoice::DecoderType, ListIndex(config.DecoderType())) +
                      QStringLiteral(" Series ") +
                      SettingText(config, TChoice::DecoderSeries, ListIndex(config.DecoderSeries()))});
  rows.push_back({QStringLiteral("Management Code"), Text(settings.ManagementCode())});
  rows.push_back(EmptyRow);
  if (qor2)
    rows.push_back({QString(), QStringLiteral("Door 1"), QStringLiteral("Door 2")});
  for (std::size_t i = 0; i < OutputFields.size(); ++i) {
    // Output[0] fills the first door's column, and Output[1] the second door's on a QOR2.
    QStringList row{QString::fromLatin1(OutputFields[i].ReportLabel),
                    OutputValueText(config, i, settings.Output[0])};
    if (qor2)
      row << OutputValueText(config, i, settings.Output[1]);
    rows.push_back(row);
  }
  rows.push_back(EmptyRow);
  // Other series end after the output rows and their closing blank row.
  if (!config.IsSeries3())
    return section;
  rows.push_back({OptionLabel(TChoice::DefaultCodeMode),
                  SettingText(config, TChoice::DefaultCodeMode, settings.DefaultCodeMode)});
  rows.push_back(
      {OptionLabel(TChoice::MomentaryCodesCancelToggle),
       SettingText(config, TChoice::MomentaryCodesCancelToggle, settings.MomentaryCodesCancelToggle)});
  if (qor2)
    rows.push_back({OptionLabel(TChoice::DTAInputtoDoorControl),
                    SettingText(config, TChoice::DTAInputtoDoorControl, settings.DTAInputtoDoorControl)});
  rows.push_back({OptionLabel(TChoice::Series2Compatibility),
                  SettingText(config, TChoice::Series2Compatibility, settings.Series2Compatibility)});
  rows.push_back(EmptyRow);
  return section;
}

TReportSection UserCodesSection(const TDecoderConfiguration &config, bool blankCodes, bool notes) {
  TReportSection section;
  // With no user to print, the section is one message row without samples or headings.
  // UserCodesRowCount gives 1 for it too.
  if (PrintedUserCount(config, blankCodes) == 0) {
    section.Rows.push_back({QStringLiteral("** No User Codes Programmed **")});
    return section;
  }
  const bool qor2 = config.IsQOR2();
  // The Name and Notes columns follow the last mode column: the second door's on a QOR2, the
  // one door's on a QOR1. The renderer cuts a long text at the text area's edge.
  const bool named = AnyPrintedUserHas(config, blankCodes, &TUserCode::Name);
  const bool noted = notes && AnyPrintedUserHas(config, blankCodes, &TUserCode::Note);
  // There is always one sample fewer than there are columns, because the last column needs none.
  // For example, a QOR1 with names and no notes has the columns User, Code, Door and Name, and the
  // samples User, Code and one Momentary. A Door 2 sample appears only when a Name or Notes column
  // follows Door 2, and NameSample only when Notes follows Name.
  section.ColumnSamples << QStringLiteral("User   ") << QStringLiteral("000000000    ")
                        << QStringLiteral("Momentary    ");
  if ((named || noted) && qor2)
    section.ColumnSamples << QStringLiteral("Momentary    ");
  if (named && noted)
    section.ColumnSamples << NameSample;
  QStringList header{QStringLiteral("User"), QStringLiteral("Code")};
  header << (qor2 ? QStringList{QStringLiteral("Door 1"), QStringLiteral("Door 2")}
                  : QStringList{QStringLiteral("Door")});
  if (named)
    header << QStringLiteral("Name");
  if (noted)
    header << QStringLiteral("Notes");
  // A QOR1 with neither Name nor Notes gets an empty last column, so it too has one column more
  // than its three samples.
  if (!named && !noted && !qor2)
    header << QString();
  section.Rows.push_back(header);
  section.HeadingRows = 1;
  for (int i = 0; i < config.UserCount(); ++i) {
    const TUserCode &user = config.UserCodes[static_cast<std::size_t>(i)];
    if (!IsPrinted(user, blankCodes))
      continue;
    // The number is the slot index, zero-padded to three digits (7 gives 007). Skipped blank slots
    // leave gaps in the numbering.
    QStringList row{QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')), Text(user.Code),
                    Text(OutputModeText(user.Output1Mode))};
    if (qor2)
      row << Text(OutputModeText(user.Output2Mode));
    if (named)
      row << QString::fromStdString(user.Name);
    if (noted)
      row << QString::fromStdString(user.Note);
    if (!named && !noted && !qor2)
      row << QString();
    section.Rows.push_back(row);
  }
  return section;
}

QString ReportStamp(const TDecoderNames &names, const QDate &date) {
  QStringList parts;
  // Empty names are left out, so with no site the stamp starts with the decoder name. The date is
  // in ISO form, year-month-day.
  for (const std::string *name : {&names.Site, &names.Decoder})
    if (!name->empty())
      parts << QString::fromStdString(*name);
  parts << date.toString(Qt::ISODate);
  return parts.join(QStringLiteral(" - "));
}

TReportContent ReportContent(const TDecoderConfiguration &config, const TReportSections &sections,
                             const QDate &date) {
  TReportContent content;
  content.Title = ReportTitle(sections);
  content.Stamp = ReportStamp(config.Names, date);
  if (sections.Settings)
    content.Sections.push_back(SettingsSection(config));
  if (sections.UserCodes)
    content.Sections.push_back(UserCodesSection(config, sections.BlankCodes, sections.Notes));
  return content;
}

int SettingsRowCount(const TDecoderConfiguration &config) {
  // These are fixed counts of SettingsSection's rows: Decoder, Management Code and a blank row,
  // the QOR2 door heading, one row per output field and a closing blank row. Series 3 adds three
  // or four option rows and another blank row. Any change to SettingsSection's rows needs the same
  // change here.
  const int rows = config.IsQOR2() ? 15 : 14;
  if (!config.IsSeries3())
    return rows;
  return rows + (config.IsQOR2() ? 5 : 4);
}

int UserCodesRowCount(const TDecoderConfiguration &config, bool blankCodes) {
  // The header row plus one row per printed user; with no printed user, the count is 1, matching
  // the single message row.
  return 1 + PrintedUserCount(config, blankCodes);
}
