/*
 * Builds the identity controls (decoder type, series and management code), the two-output grid of
 * output settings and the Series 3 option lists on panels the caller provides, then keeps them in
 * step with a TDecoderConfiguration. Each user change is written straight into the configuration,
 * and ModelChanged is emitted. ShowModel pushes the configuration back into the widgets with
 * ShowingModel set, so nothing is echoed back as a change. DecoderTypeSeriesChange re-applies
 * which controls are enabled and which list entries exist for the current type and series. The
 * management code is filtered through the owner's eventFilter and checked on leaving. A refusal is
 * recorded in the shared TEditingState and announced through CodeRefused.
 */
#include "ui/SettingsPanel.h"

#include "model/CodeRules.h"
#include "model/SettingsTable.h"
#include "ui/CodeEditing.h"
#include "ui/MessageBoxes.h"
#include "ui/TimeField.h"
#include "ui/WidgetHelpers.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

// These two counts size the control arrays. RowCount must equal the number of entries in
// OutputRows and in the OutputFields rows used here.
constexpr int OutputCount = 2;
constexpr int RowCount = 10;

// The window's part of the rows of "&Output Settings", in memory-location order (the settings
// table gives each row's label, location, list and range); hints name output 1, and a time
// row's hint gains its range.
struct TRowLayout {
  const char *Hint;
  const char *PanelName; // time rows: the panel's name after "OP1"/"OP2"
};

// Entry `row` here pairs with OutputFields[row]. A PanelName is given only for the three time
// rows, and it is read only when the field is a time field.
const std::array<TRowLayout, RowCount> OutputRows{{
    {"Enable/Disable Automatic Relock for Output 1", nullptr},
    {"Set Egress switch type for Output 1", nullptr},
    {"Set ELC relay type for Output 1", nullptr},
    {"ELC release time for Output 1", "ELCTimePanel"},
    {"Enable/Disable Door input for Output 1", nullptr},
    {"DOTL time for Output 1", "DOTLPanel"},
    {"Enable/Disable Door Forced Open detection for Output 1", nullptr},
    {"Enable/Disable 1 Minute lockout after 5 incorrect attempts for Output 1", nullptr},
    {"Select Two codes mode for Output 1", nullptr},
    {"Two codes time for Output 1", "TwoCodesPanel"},
}};

// The window's part of the rows of "Series &3 Options", in the window's order; the setting
// (key, label, location, list) comes from the settings table.
struct TSeries3Layout {
  TChoice Choice;
  int MemoryLeft;
  int MemoryTop;
  QRect Place;
  const char *Hint;
};

// These values index both Series3Rows and Series3Lists, so their order must match the array below.
enum TSeries3Row {
  DefaultCodeModeRow,
  MomentaryCodesCancelToggleRow,
  DTAInputtoDoorControlRow,
  Series2CompatibilityRow
};

const std::array<TSeries3Layout, 4> Series3Rows{{
    {TChoice::DefaultCodeMode, 206, 22, QRect(253, 20, 97, 21),
     "Select the default mode for codes added via keypad"},
    {TChoice::MomentaryCodesCancelToggle, 206, 46, QRect(253, 44, 97, 21),
     "Enable/Disable momentary codes to cancel toggle operation"},
    {TChoice::DTAInputtoDoorControl, 139, 70, QRect(186, 67, 164, 21),
     "Select which doors are controlled by each DTA input"},
    {TChoice::Series2Compatibility, 206, 94, QRect(253, 92, 97, 21), "Enable/Disable Series 2 compatibility"},
}};

// Each layout's Choice is expected to be in OptionSettings, because the entry found is used
// directly.
const TOptionSetting &OptionOf(const TSeries3Layout &layout) {
  return *std::find_if(OptionSettings.begin(), OptionSettings.end(),
                       [&layout](const TOptionSetting &option) { return option.Choice == layout.Choice; });
}

// The default code mode's two places: eight two-output entries, or the two of a QOR1.
const QRect WideDefaultCodeModePlace(166, 20, 184, 21);
// Both places end at x = 350 (166 + 184 and 253 + 97). The wide list grows leftward, and the
// memory label moves from 206 to 119 to stay in front of it.
const QRect NarrowDefaultCodeModePlace(253, 20, 97, 21);
constexpr int WideMemory90Left = 119;
constexpr int NarrowMemory90Left = 206;
constexpr int WideDefaultCodeModeEntries = 8;

// Turns the configuration's entries for a choice into list text, one entry at a time, through
// Latin1Text.
QStringList ListEntries(const TDecoderConfiguration &config, TChoice choice) {
  QStringList entries;
  for (const std::string_view entry : ChoiceEntries(config, choice))
    entries << Latin1Text(entry);
  return entries;
}

// A time field takes as many digits as its maximum has.
int MaxDigits(const TOutputField &field) {
  // For example, Max 255 gives "255", so the field takes 3 digits.
  return static_cast<int>(std::to_string(field.Max).size());
}

// ", 1 to 255 seconds" for a time field, nothing for a list.
QString RangeHint(const TOutputField &field) {
  // For example, Min 1 and Max 255 give ", 1 to 255 seconds".
  return field.IsTime() ? QStringLiteral(", %1 to %2 seconds").arg(field.Min).arg(field.Max) : QString();
}

QString MemoryCaption(int location) {
  return QStringLiteral("(Mem %1)").arg(location);
}

// For example, output 1 (the second) with "DOTLPanel" gives "OP2DOTLPanel".
QString OutputName(int output, const char *name) {
  return QStringLiteral("OP%1").arg(output + 1) + QString::fromLatin1(name);
}

// The hints in the table name Output 1, so the second output's hint is rewritten.
QString OutputHint(int output, const char *hint) {
  QString text = QString::fromLatin1(hint);
  return output == 0 ? text : text.replace(QStringLiteral("Output 1"), QStringLiteral("Output 2"));
}

QComboBox *MakeList(QWidget *parent, const QString &name, const QRect &place, const QString &hint) {
  auto *list = new QComboBox(parent);
  list->setObjectName(name);
  list->setGeometry(place);
  list->setStatusTip(hint);
  IgnoreWheelUnlessFocused(*list);
  return list;
}

// Shows the entries (only replacing them when they differ, so an open list isn't disturbed)
// and the model's index; an index without an entry shows nothing chosen.
void ShowChoice(QComboBox &list, const QStringList &entries, int index) {
  // Reads the entries the list holds now, so they can be compared with the wanted ones.
  QStringList current;
  for (int i = 0; i < list.count(); ++i)
    current << list.itemText(i);
  if (current != entries) {
    list.clear();
    list.addItems(entries);
  }
  // An index outside the entries gives -1, which shows an empty choice.
  list.setCurrentIndex(index >= 0 && index < list.count() ? index : -1);
}

} // namespace

// Holds the widgets and the state behind TSettingsPanel. The configuration and the editing state
// are the caller's, held by reference.
struct TSettingsPanel::TImpl {
  TImpl(TSettingsPanel &owner, QWidget *formPanel, QGroupBox *outputGroup, QGroupBox *series3Group,
        TDecoderConfiguration &config, TEditingState &state);

  TSettingsPanel &Owner;
  QWidget *FormPanel;
  QGroupBox *OutputSettingsGroupBox;
  QGroupBox *Series3GroupBox;
  TDecoderConfiguration &Config;
  TEditingState &State;

  QComboBox *DecoderType = nullptr;
  QComboBox *DecoderSeries = nullptr;
  QLabel *DecoderRevisionLabel = nullptr;
  QLineEdit *ManagementCode = nullptr;
  QLabel *Door2SettingsLabel = nullptr;
  std::array<std::array<QComboBox *, RowCount>, OutputCount> OutputLists{};
  std::array<std::array<TTimeField *, RowCount>, OutputCount> TimeFields{};
  std::array<QComboBox *, Series3Rows.size()> Series3Lists{};
  QLabel *Memory90Label = nullptr;

  // ShowingModel is set while the model is being shown: Stored emits nothing, and the management
  // code is stored without any check. ChangeRuleOff silences ManagementCodeChange while it
  // restores the text itself.
  bool ShowingModel = false;
  bool ChangeRuleOff = false;

  void CreateIdentity();
  void CreateOutputSettings();
  void CreateOutputControl(int output, int row);
  void CreateSeries3Options();
  void ArrangeTabOrder();

  TOutputSettings &Output(int output) { return Config.Settings.Output[output]; }
  void ShowIdentity();
  void ShowChoiceLists();
  void ShowValues();
  void EnableColumns(bool groupEnabled, bool qor2);
  // The list or time field of one output setting.
  QWidget *OutputControl(int output, int row) const;

  // After the user stored a value into the model (not while the model is shown).
  void Stored() {
    if (!ShowingModel)
      emit Owner.ModelChanged();
  }
  void ManagementCodeChange();
  bool ManagementCodeExit(bool focusLeaving);
  void Refuse(bool focusLeaving, const std::string &rule, const std::string &message);
  bool ManagementCodeEvent(QEvent &event);
  TTimeField *TimeFieldOf(const QObject *edit) const;
};

// ArrangeTabOrder comes last because it needs every control to exist.
TSettingsPanel::TImpl::TImpl(TSettingsPanel &owner, QWidget *formPanel, QGroupBox *outputGroup,
                             QGroupBox *series3Group, TDecoderConfiguration &config, TEditingState &state)
    : Owner(owner), FormPanel(formPanel), OutputSettingsGroupBox(outputGroup), Series3GroupBox(series3Group),
      Config(config), State(state) {
  CreateIdentity();
  CreateOutputSettings();
  CreateSeries3Options();
  ArrangeTabOrder();
}

void TSettingsPanel::TImpl::CreateIdentity() {
  QLabel *typeLabel = MakeLabel(FormPanel, QStringLiteral("DecoderTypeLabel"),
                                QStringLiteral("&Decoder Type"), QPoint(437, 9));
  DecoderType = MakeList(FormPanel, QStringLiteral("DecoderType"), QRect(510, 6, 67, 21),
                         QStringLiteral("Select type of QOR decoder"));
  DecoderType->addItems(ListEntries(Config, TChoice::DecoderType));
  typeLabel->setBuddy(DecoderType);

  QLabel *seriesLabel =
      MakeLabel(FormPanel, QStringLiteral("SeriesLabel"), QStringLiteral("S&eries"), QPoint(582, 9));
  DecoderSeries = MakeList(FormPanel, QStringLiteral("DecoderSeries"), QRect(616, 6, 40, 21),
                           QStringLiteral("Select type of QOR decoder"));
  DecoderSeries->addItems(ListEntries(Config, TChoice::DecoderSeries));
  seriesLabel->setBuddy(DecoderSeries);

  DecoderRevisionLabel =
      MakeLabel(FormPanel, QStringLiteral("DecoderRevisionLabel"), QString(), QPoint(659, 9));
  DecoderRevisionLabel->hide();

  QLabel *codeLabel = MakeLabel(FormPanel, QStringLiteral("ManagementCodeLabel"),
                                QStringLiteral("&Management Code"), QPoint(479, 41));
  MakeLabel(FormPanel, QStringLiteral("Memory9Label"), MemoryCaption(ManagementCodeLocation),
            QPoint(575, 41));
  ManagementCode = new QLineEdit(FormPanel);
  ManagementCode->setObjectName(QStringLiteral("ManagementCode"));
  ManagementCode->setGeometry(616, 38, 72, 21);
  // The field cannot hold more characters than a code may have.
  ManagementCode->setMaxLength(MaxCodeLength);
  ManagementCode->setStatusTip(QStringLiteral("Management code for connected QOR"));
  DropBlankEnds(*ManagementCode); // before the filter: it sees the validator's arrival otherwise
  // The filter is the owner, and its eventFilter hands events for this field to
  // ManagementCodeEvent.
  ManagementCode->installEventFilter(&Owner);
  codeLabel->setBuddy(ManagementCode);

  // activated fires only on the user's choice, not on setCurrentIndex, so showing the model never
  // stores a value. An index with no type leaves the configuration as it was but still refreshes
  // the dependent controls.
  QObject::connect(DecoderType, &QComboBox::activated, &Owner, [this](int index) {
    if (const std::optional<TDecoderType> type = DecoderTypeAt(index))
      Config.SetDecoderType(*type);
    Owner.DecoderTypeSeriesChange(false);
    Stored();
  });
  // Passing true tells DecoderTypeSeriesChange that the series was picked by the user, so a Series
  // 3 revision is cleared.
  QObject::connect(DecoderSeries, &QComboBox::activated, &Owner, [this](int index) {
    if (const std::optional<TDecoderSeries> series = DecoderSeriesAt(index))
      Config.SetDecoderSeries(*series);
    Owner.DecoderTypeSeriesChange(true);
    Stored();
  });
  // textChanged also fires for setText, which is why ManagementCodeChange has its own path for
  // ShowingModel.
  QObject::connect(ManagementCode, &QLineEdit::textChanged, &Owner, [this] { ManagementCodeChange(); });
}

void TSettingsPanel::TImpl::CreateOutputSettings() {
  MakeLabel(OutputSettingsGroupBox, QStringLiteral("Door1SettingsLabel"), QStringLiteral("Door 1"),
            QPoint(173, 10));
  Door2SettingsLabel = MakeLabel(OutputSettingsGroupBox, QStringLiteral("Door2SettingsLabel"),
                                 QStringLiteral("Door 2"), QPoint(277, 9));
  for (int row = 0; row < RowCount; ++row) {
    // Rows are 24 pixels apart. Labels sit at y = 30 + top and controls at y = 28 + top, so row 3
    // puts its controls at y = 100.
    const int top = 24 * row;
    const TOutputField &field = OutputFields[row];
    MakeLabel(OutputSettingsGroupBox, QString::fromLatin1(field.Name) + QStringLiteral("Label"),
              QString::fromLatin1(field.Label), QPoint(8, 30 + top));
    MakeLabel(OutputSettingsGroupBox, QStringLiteral("Mem%1Label").arg(field.Location()),
              MemoryCaption(field.Location()), QPoint(102, 30 + top));
    for (int output = 0; output < OutputCount; ++output)
      CreateOutputControl(output, row);
  }
}

void TSettingsPanel::TImpl::CreateOutputControl(int output, int row) {
  const TOutputField &field = OutputFields[row];
  const TRowLayout &layout = OutputRows[row];
  // Output 1 uses the column at x = 149 and output 2 the one at x = 253, both 97 pixels wide.
  const QRect place(output == 0 ? 149 : 253, 28 + 24 * row, 97, 21);
  const QString hint = OutputHint(output, layout.Hint) + RangeHint(field);
  if (field.IsTime()) {
    auto *time = new TTimeField(OutputSettingsGroupBox, OutputName(output, layout.PanelName),
                                OutputName(output, field.Name), field.Min, field.Max, field.Start,
                                MaxDigits(field), hint, State);
    time->setGeometry(place);
    // `field` refers into OutputFields and is captured by reference. The text goes into the
    // output's time member as typed.
    QObject::connect(time, &TTimeField::TextChanged, &Owner, [this, output, &field](const QString &text) {
      Output(output).*field.Time = text.toStdString();
      Stored();
    });
    TimeFields[output][row] = time;
    return;
  }
  QComboBox *list = MakeList(OutputSettingsGroupBox, OutputName(output, field.Name), place, hint);
  list->addItems(ListEntries(Config, *field.ChoiceList));
  QObject::connect(list, &QComboBox::activated, &Owner, [this, output, &field](int index) {
    Output(output).*field.Choice = index;
    Stored();
  });
  OutputLists[output][row] = list;
}

void TSettingsPanel::TImpl::CreateSeries3Options() {
  for (std::size_t row = 0; row < Series3Rows.size(); ++row) {
    const TSeries3Layout &layout = Series3Rows[row];
    const TOptionSetting &option = OptionOf(layout);
    MakeLabel(Series3GroupBox, QString::fromLatin1(option.Key) + QStringLiteral("Label"),
              QString::fromLatin1(option.Label), QPoint(8, layout.MemoryTop));
    QLabel *memory = MakeLabel(Series3GroupBox, QStringLiteral("Memory%1Label").arg(option.Location),
                               MemoryCaption(option.Location), QPoint(layout.MemoryLeft, layout.MemoryTop));
    QComboBox *list = MakeList(Series3GroupBox, QString::fromLatin1(option.Key), layout.Place,
                               QString::fromLatin1(layout.Hint));
    list->addItems(ListEntries(Config, option.Choice));
    // Series 2 compatibility goes through SetSeries2Compatibility and then refreshes the
    // identity-dependent controls, because it affects what DecoderTypeSeriesChange enables and
    // shows. Every other option stores the list index directly into its settings field.
    if (row == Series2CompatibilityRow) {
      QObject::connect(list, &QComboBox::activated, &Owner, [this](int index) {
        Config.SetSeries2Compatibility(index);
        Owner.DecoderTypeSeriesChange(false);
        Stored();
      });
    } else {
      QObject::connect(list, &QComboBox::activated, &Owner, [this, &option](int index) {
        Config.Settings.*option.Field = index;
        Stored();
      });
    }
    // The default code mode's memory label is kept so that ShowChoiceLists can move it when the
    // list changes width.
    if (row == DefaultCodeModeRow)
      Memory90Label = memory;
    Series3Lists[row] = list;
  }
}

void TSettingsPanel::TImpl::ArrangeTabOrder() {
  std::vector<QWidget *> order{DecoderType, DecoderSeries, ManagementCode};
  // For a time field, the tab stop is its edit, not the field itself.
  const auto control = [this](int output, int row) -> QWidget * {
    if (TimeFields[output][row] != nullptr)
      return TimeFields[output][row]->Edit();
    return OutputLists[output][row];
  };
  // Inside the output group: output 1 from its second row, all of output 2, then automatic
  // relock of output 1 last.
  for (int row = 1; row < RowCount; ++row)
    order.push_back(control(0, row));
  for (int row = 0; row < RowCount; ++row)
    order.push_back(control(1, row));
  order.push_back(control(0, 0));
  for (QComboBox *list : Series3Lists)
    order.push_back(list);

  // Chains each control to the next in the order built above.
  for (std::size_t i = 1; i < order.size(); ++i)
    QWidget::setTabOrder(order[i - 1], order[i]);
}

void TSettingsPanel::TImpl::ShowIdentity() {
  DecoderType->setCurrentIndex(ListIndex(Config.DecoderType()));
  DecoderSeries->setCurrentIndex(ListIndex(Config.DecoderSeries()));
  DecoderRevisionLabel->setText(QString::fromStdString(Config.DecoderRevision));
  DecoderRevisionLabel->adjustSize();
}

// Only the egress lists (row 1) and the default code mode take their entries from the identity, so
// only those are refilled here. Eight mode entries select the wide place and any other count the
// narrow one.
void TSettingsPanel::TImpl::ShowChoiceLists() {
  for (int output = 0; output < OutputCount; ++output)
    ShowChoice(*OutputLists[output][1], ListEntries(Config, TChoice::Egress),
               Config.ChoiceOrNone(TChoice::Egress, Output(output).Egress));

  const int modeEntries = Config.ChoiceCount(TChoice::DefaultCodeMode);
  QComboBox &mode = *Series3Lists[DefaultCodeModeRow];
  ShowChoice(mode, ListEntries(Config, TChoice::DefaultCodeMode),
             Config.ChoiceOrNone(TChoice::DefaultCodeMode, Config.Settings.DefaultCodeMode));
  const bool wide = modeEntries == WideDefaultCodeModeEntries;
  mode.setGeometry(wide ? WideDefaultCodeModePlace : NarrowDefaultCodeModePlace);
  Memory90Label->move(wide ? WideMemory90Left : NarrowMemory90Left, Memory90Label->y());
}

void TSettingsPanel::TImpl::ShowValues() {
  ManagementCode->setText(QString::fromStdString(Config.Settings.ManagementCode()));
  for (int output = 0; output < OutputCount; ++output) {
    for (int row = 0; row < RowCount; ++row) {
      const TOutputField &field = OutputFields[row];
      if (field.IsTime()) {
        TimeFields[output][row]->SetText(QString::fromStdString(Output(output).*field.Time));
      } else if (row != 1) { // the egress lists follow the identity, shown with it
        OutputLists[output][row]->setCurrentIndex(
            Config.ChoiceOrNone(*field.ChoiceList, Output(output).*field.Choice));
      }
    }
  }
  for (std::size_t row = 0; row < Series3Rows.size(); ++row) {
    if (row == DefaultCodeModeRow)
      continue; // shown with the identity
    const TOptionSetting &option = OptionOf(Series3Rows[row]);
    Series3Lists[row]->setCurrentIndex(Config.ChoiceOrNone(option.Choice, Config.Settings.*option.Field));
  }
}

// A time field passes its state on to its edit and up-down.
void TSettingsPanel::TImpl::EnableColumns(bool groupEnabled, bool qor2) {
  for (int output = 0; output < OutputCount; ++output) {
    // For example, with the group enabled on a non-QOR2 decoder, output 1 is enabled and output 2
    // is disabled.
    const bool enabled = groupEnabled && (output == 0 || qor2);
    for (int row = 0; row < RowCount; ++row)
      OutputControl(output, row)->setEnabled(enabled);
  }
}

QWidget *TSettingsPanel::TImpl::OutputControl(int output, int row) const {
  if (TimeFields[output][row] != nullptr)
    return TimeFields[output][row];
  return OutputLists[output][row];
}

// When the model is being shown, the text is stored as it is. When the user types text that passes
// IsCodeText, the text becomes the accepted one and is stored. Any other text is replaced by the
// last accepted text, with ChangeRuleOff set so that the replacement's own textChanged does
// nothing.
void TSettingsPanel::TImpl::ManagementCodeChange() {
  if (ChangeRuleOff)
    return;
  if (ShowingModel) {
    Config.Settings.SetManagementCode(CodeFromText(ManagementCode->text()));
    return;
  }
  if (IsCodeText(ManagementCode->text())) {
    SaveAccepted(*ManagementCode, State);
    Config.Settings.SetManagementCode(CodeFromText(ManagementCode->text()));
    Stored();
    return;
  }
  ChangeRuleOff = true;
  RestoreAccepted(*ManagementCode, State);
  ChangeRuleOff = false;
}

// The code is checked first for validity and then for a clash with another code. Either failure
// refuses the code and returns false.
bool TSettingsPanel::TImpl::ManagementCodeExit(bool focusLeaving) {
  const std::string code = CodeFromText(ManagementCode->text());
  if (!IsValidCode(code)) {
    Refuse(focusLeaving, BrokenCodeRule(code), {});
    return false;
  }
  if (const TDuplicateCheck clash = Config.CheckManagementCode(code)) {
    Refuse(focusLeaving, BrokenDuplicateRule(clash), clash.Message());
    return false;
  }
  return true;
}

// When the focus is leaving, KeepFocus holds it here and RefusedField stays set. Otherwise the
// refusal is cleared at once and the focus is put back on the field.
void TSettingsPanel::TImpl::Refuse(bool focusLeaving, const std::string &rule, const std::string &message) {
  // Set before the signal, so that its receiver knows which field refused.
  State.RefusedField = ManagementCode;
  emit Owner.CodeRefused(QStringLiteral("The management code"), QString::fromStdString(rule));
  if (!message.empty())
    MessageBoxes().Error(FormPanel->window(), QString::fromStdString(message),
                         QString::fromLatin1(CodeErrorCaption));
  if (focusLeaving) {
    KeepFocus(ManagementCode, State);
    return;
  }
  State.RefusedField = nullptr;
  if (!ManagementCode->hasFocus())
    ManagementCode->setFocus(Qt::OtherFocusReason);
}

// The management code takes the code fields' characters only. Unlike a grid row it doesn't
// page or scroll the grid with Page Up, Page Down, Up or Down: those keys do nothing here.
bool TSettingsPanel::TImpl::ManagementCodeEvent(QEvent &event) {
  switch (event.type()) {
  case QEvent::KeyPress: {
    const auto &key = static_cast<const QKeyEvent &>(event);
    // The selection is saved before the key acts, so that a refused change can restore it.
    // Returning true swallows a trimmed paste or a refused key.
    SaveSelection(*ManagementCode, State);
    return PasteTrimmed(*ManagementCode, key) || IsRefusedCodeKey(key);
  }
  case QEvent::KeyRelease:
    SaveSelection(*ManagementCode, State);
    return false;
  case QEvent::FocusIn: {
    const auto &focus = static_cast<const QFocusEvent &>(event);
    // Tabbing in selects the whole code. A mouse click, or the window regaining focus, leaves the
    // caret where it was.
    if (focus.reason() != Qt::MouseFocusReason && !IsWindowFocusChange(focus))
      ManagementCode->selectAll();
    SaveAccepted(*ManagementCode, State);
    return false;
  }
  case QEvent::FocusOut:
    // No check runs while another refusal holds the focus, or when only the window lost the focus.
    if (!State.RefusedField && !IsWindowFocusChange(static_cast<const QFocusEvent &>(event)))
      ManagementCodeExit(true);
    return false;
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonRelease:
  case QEvent::MouseMove:
    SaveSelection(*ManagementCode, State);
    return false;
  default:
    return false;
  }
}

// Searches all 20 time-field slots for the one whose edit is `edit`. Null slots belong to list
// rows.
TTimeField *TSettingsPanel::TImpl::TimeFieldOf(const QObject *edit) const {
  for (const auto &fields : TimeFields)
    for (TTimeField *field : fields)
      if (field != nullptr && field->Edit() == edit)
        return field;
  return nullptr;
}

TSettingsPanel::TSettingsPanel(QWidget *formPanel, QGroupBox *outputSettingsGroupBox,
                               QGroupBox *series3GroupBox, TDecoderConfiguration &config,
                               TEditingState &state, QObject *parent)
    : QObject(parent), Impl_(std::make_unique<TImpl>(*this, formPanel, outputSettingsGroupBox,
                                                     series3GroupBox, config, state)) {
  // The widgets start out showing the configuration as it was passed in.
  ShowModel();
}

TSettingsPanel::~TSettingsPanel() = default;

void TSettingsPanel::DecoderTypeSeriesChange(bool fromSeriesList) {
  TImpl &d = *Impl_;
  // This value is read before the identity is shown, then set again on the compatibility list
  // below, which ShowChoiceLists does not update.
  const int compatibility = d.Config.Settings.Series2Compatibility;
  const bool qor2 = d.Config.IsQOR2();

  // Output 2 exists on a QOR2 only.
  d.Door2SettingsLabel->setEnabled(qor2);

  // Settings can be programmed into series 2 and 3 only.
  const bool programmable = !d.Config.IsSeries1();
  d.OutputSettingsGroupBox->setEnabled(programmable);

  QComboBox &defaultMode = *d.Series3Lists[DefaultCodeModeRow];
  QComboBox &cancelToggle = *d.Series3Lists[MomentaryCodesCancelToggleRow];
  QComboBox &dtaInput = *d.Series3Lists[DTAInputtoDoorControlRow];
  QComboBox &compatibilityList = *d.Series3Lists[Series2CompatibilityRow];
  // Outside Series 3, all four option lists are disabled. In Series 3, compatibility is always
  // enabled, the other lists only for native Series 3, and the DTA input also needs a QOR2.
  if (!d.Config.IsSeries3()) {
    d.DecoderRevisionLabel->hide();
    d.Series3GroupBox->setEnabled(false);
    for (QComboBox *list : {&compatibilityList, &defaultMode, &cancelToggle, &dtaInput})
      list->setEnabled(false);
  } else {
    // The revision is cleared only when the user picked the series, never when the model is being
    // shown.
    if (fromSeriesList)
      d.Config.DecoderRevision.clear();
    d.DecoderRevisionLabel->show();
    d.Series3GroupBox->setEnabled(true);
    compatibilityList.setEnabled(true);
    const bool native = d.Config.IsNativeSeries3();
    defaultMode.setEnabled(native);
    cancelToggle.setEnabled(native);
    dtaInput.setEnabled(native && qor2);
  }

  // The model has applied the identity rules; the lists take the entries and indexes it gives.
  d.ShowIdentity();
  d.ShowChoiceLists();
  compatibilityList.setCurrentIndex(d.Config.ChoiceOrNone(TChoice::Series2Compatibility, compatibility));
  d.EnableColumns(programmable, qor2);
  emit DecoderTypeSeriesChanged();
}

// The identity runs first, so that the lists hold the right entries before ShowValues sets their
// indexes.
void TSettingsPanel::ShowModel() {
  Impl_->ShowingModel = true;
  DecoderTypeSeriesChange(false);
  Impl_->ShowValues();
  Impl_->ShowingModel = false;
}

// Returns false to keep the focus on a refused management code. A time field's exit is run, but
// its outcome does not change the true returned.
bool TSettingsPanel::RunExitCheck(QWidget *focused) {
  if (Impl_->State.RefusedField)
    return false; // a refusal is already keeping the focus
  if (focused == Impl_->ManagementCode)
    return Impl_->ManagementCodeExit(false);
  if (TTimeField *field = Impl_->TimeFieldOf(focused))
    field->TimeExit();
  return true;
}

// A time field holds the focused edit as a child, hence isAncestorOf as well as equality.
bool TSettingsPanel::HasExitCheck(const QWidget *control) const {
  const TImpl &d = *Impl_;
  if (control == nullptr)
    return false;
  if (control == d.ManagementCode)
    return true;
  for (int output = 0; output < OutputCount; ++output)
    for (int row = 0; row < RowCount; ++row)
      if (QWidget *setting = d.OutputControl(output, row);
          setting == control || setting->isAncestorOf(control))
        return true;
  return false;
}

// Acceptable means a valid code and a duplicate check that finds no clash.
bool TSettingsPanel::HoldsAcceptableCode(const QWidget *control) const {
  if (control == nullptr || control != Impl_->ManagementCode)
    return false;
  const std::string code = CodeFromText(Impl_->ManagementCode->text());
  return IsValidCode(code) && !Impl_->Config.CheckManagementCode(code);
}

std::vector<QWidget *> TSettingsPanel::IdentityControls() const {
  return {Impl_->DecoderType, Impl_->DecoderSeries, Impl_->ManagementCode};
}

std::vector<QWidget *> TSettingsPanel::ControlsBeforeCodes() const {
  const TImpl &d = *Impl_;
  // Gives compatibility, then output 2's and output 1's last time edits, then the management code.
  const int timeRow = RowCount - 1; // high security time, the last row
  return {d.Series3Lists[Series2CompatibilityRow], d.TimeFields[1][timeRow]->Edit(),
          d.TimeFields[0][timeRow]->Edit(), d.ManagementCode};
}

bool TSettingsPanel::eventFilter(QObject *watched, QEvent *event) {
  // Impl_ is checked first because the filter is installed while TImpl is being built, before
  // Impl_ is assigned.
  if (Impl_ && watched == Impl_->ManagementCode && Impl_->ManagementCodeEvent(*event))
    return true;
  return QObject::eventFilter(watched, event);
}
