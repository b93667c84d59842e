#include "ui/ConfigUndo.h"

#include "model/ConfigComparison.h"

#include "model/SettingsTable.h"
#include "ui/WidgetHelpers.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace {

struct TStepRow {
  TConfigStep Step;
  const char *Text;
  bool Replaces; // puts another configuration in place of the window's
};

constexpr std::array StepRows{
    TStepRow{TConfigStep::Get, "Get", true},
    TStepRow{TConfigStep::GetSettings, "Get Settings", true},
    TStepRow{TConfigStep::GetUsers, "Get Users", true},
    TStepRow{TConfigStep::Send, "Send", false},
    TStepRow{TConfigStep::SendSettings, "Send Settings", false},
    TStepRow{TConfigStep::SendUsers, "Send Users", false},
    TStepRow{TConfigStep::LoadSettings, "Load Settings", true},
    TStepRow{TConfigStep::RestoreBackup, "Restore from Backup", true},
    TStepRow{TConfigStep::BatchAdd, "Batch Add", false},
    TStepRow{TConfigStep::BulkAdd, "Bulk Add", false},
    TStepRow{TConfigStep::ClearAllCodes, "Clear all codes", false},
    TStepRow{TConfigStep::ImportCsv, "Import CSV", false},
    TStepRow{TConfigStep::UserList, "User List", false},
    TStepRow{TConfigStep::DecoderDetails, "Decoder Details", false},
};

// What one user's change is called, by the part of the user that changed.
struct TUserPartRow {
  bool (*Differs)(const TUserCode &, const TUserCode &);
  const char *Text; // %1: the user's number
};

const std::array UserParts{
    TUserPartRow{[](const TUserCode &a, const TUserCode &b) { return a.Code != b.Code; },
                 "Change code of User %1"},
    TUserPartRow{[](const TUserCode &a, const TUserCode &b) { return a.Output1Mode != b.Output1Mode; },
                 "Change Door 1 mode of User %1"},
    TUserPartRow{[](const TUserCode &a, const TUserCode &b) { return a.Output2Mode != b.Output2Mode; },
                 "Change Door 2 mode of User %1"},
    TUserPartRow{[](const TUserCode &a, const TUserCode &b) { return a.Name != b.Name; },
                 "Change name of User %1"},
    TUserPartRow{[](const TUserCode &a, const TUserCode &b) { return a.Note != b.Note; },
                 "Change note of User %1"},
};

bool OutputFieldDiffers(const TOutputField &field, const TOutputSettings &a, const TOutputSettings &b) {
  return field.IsTime() ? a.*field.Time != b.*field.Time : a.*field.Choice != b.*field.Choice;
}

// The names of the settings that differ, in the settings panel's order.
std::vector<QString> ChangedSettings(const TDecoderConfiguration &before,
                                     const TDecoderConfiguration &after) {
  std::vector<QString> changed;
  const TDecoderSettings &a = before.Settings;
  const TDecoderSettings &b = after.Settings;
  if (a.ManagementCode() != b.ManagementCode())
    changed.push_back(QStringLiteral("Change Management Code"));
  for (std::size_t output = 0; output < a.Output.size(); ++output)
    for (const TOutputField &field : OutputFields)
      if (OutputFieldDiffers(field, a.Output[output], b.Output[output]))
        changed.push_back(
            QStringLiteral("Change Door %1 %2").arg(output + 1).arg(QLatin1String(field.Label)));
  for (const TOptionSetting &option : OptionSettings)
    if (a.*option.Field != b.*option.Field)
      changed.push_back(QStringLiteral("Change ") + QLatin1String(option.Label));
  if (!(before.Names == after.Names))
    changed.push_back(QStringLiteral("Change decoder names"));
  return changed;
}

// The names of the users' changes, one per part of a user that differs.
std::vector<QString> ChangedUsers(const TDecoderConfiguration &before, const TDecoderConfiguration &after) {
  std::vector<QString> changed;
  for (int user = 0; user < MaxUsers; ++user) {
    const TUserCode &a = before.UserCodes[user];
    const TUserCode &b = after.UserCodes[user];
    if (a == b)
      continue;
    // A new code brings the doors it opens with it: the step is the code's.
    const bool codeChanged = UserParts.front().Differs(a, b);
    for (const TUserPartRow &part : UserParts)
      if (part.Differs(a, b) && (!codeChanged || &part == &UserParts.front()))
        changed.push_back(QString::fromLatin1(part.Text).arg(ThreeDigits(user)));
  }
  return changed;
}

// Field steps merge with the step before them while the same edit goes on.
constexpr int EditStepId = 1;

const TStepRow &StepRow(TConfigStep step) {
  return *std::find_if(StepRows.begin(), StepRows.end(),
                       [step](const TStepRow &row) { return row.Step == step; });
}

} // namespace

QString StepText(TConfigStep step) {
  return QString::fromLatin1(StepRow(step).Text);
}

bool ReplacesConfiguration(TConfigStep step) {
  return StepRow(step).Replaces;
}

QString SetAllOutputStepText(int output) {
  return QStringLiteral("Set all Output %1").arg(output);
}

bool UnsavedEditsLost(const TDecoderConfiguration &saved, const TDecoderConfiguration &edited,
                      const TDecoderConfiguration &after) {
  if (saved == edited)
    return false;
  const std::vector<TConfigDifference> edits = CompareConfigurations(saved, edited);
  const std::vector<TConfigDifference> replaced = CompareConfigurations(edited, after);
  const bool itemLost = std::any_of(edits.begin(), edits.end(), [&replaced](const TConfigDifference &edit) {
    return std::any_of(replaced.begin(), replaced.end(),
                       [&edit](const TConfigDifference &change) { return change.Item == edit.Item; });
  });
  // Names and notes never reach the decoder, so the comparison leaves them out.
  const auto textLost = [](const std::string &was, const std::string &typed, const std::string &now) {
    return was != typed && now != typed;
  };
  bool userTextLost = false;
  for (std::size_t slot = 0; slot < edited.UserCodes.size() && !userTextLost; ++slot)
    userTextLost =
        textLost(saved.UserCodes[slot].Name, edited.UserCodes[slot].Name, after.UserCodes[slot].Name) ||
        textLost(saved.UserCodes[slot].Note, edited.UserCodes[slot].Note, after.UserCodes[slot].Note);
  return itemLost || userTextLost || (saved.Names != edited.Names && after.Names != edited.Names);
}

QString DescribeChange(const TDecoderConfiguration &before, const TDecoderConfiguration &after) {
  // A new type or series brings its rules' changes with it: the step is named after it.
  if (before.DecoderType() != after.DecoderType())
    return QStringLiteral("Change Decoder Type");
  if (before.DecoderSeries() != after.DecoderSeries())
    return QStringLiteral("Change Series");
  const std::vector<QString> settings = ChangedSettings(before, after);
  const std::vector<QString> users = ChangedUsers(before, after);
  if (settings.size() + users.size() == 1)
    return settings.empty() ? users.front() : settings.front();
  return settings.empty() ? QStringLiteral("Change users") : QStringLiteral("Change settings");
}

// One step: the configuration before and after it, and what the decoder was last seen to hold
// before and after it.
class TConfigUndo::TStep : public QUndoCommand {
public:
  TStep(TConfigUndo &owner, const QString &text, int edit, TSnapshot before, TSnapshot after,
        TOriginSnapshot originBefore, TOriginSnapshot originAfter)
      : QUndoCommand(text), Owner_(owner), Edit_(edit), Before_(std::move(before)), After_(std::move(after)),
        OriginBefore_(std::move(originBefore)), OriginAfter_(std::move(originAfter)) {}

  int id() const override { return Edit_ >= 0 ? EditStepId : -1; }

  bool mergeWith(const QUndoCommand *other) override {
    const auto &next = static_cast<const TStep &>(*other);
    if (next.Edit_ != Edit_ || next.text() != text())
      return false;
    After_ = next.After_;
    // Typed and typed away again: nothing left to undo.
    setObsolete(*Before_ == *After_);
    return true;
  }

  void undo() override { Owner_.PutBack(Before_, OriginAfter_, OriginBefore_); }

  void redo() override {
    // Pushed after the change was made: the configuration is already the one after it.
    if (std::exchange(Pushed_, false))
      return;
    Owner_.PutBack(After_, OriginBefore_, OriginAfter_);
  }

private:
  TConfigUndo &Owner_;
  int Edit_; // -1: a command's step, which never merges
  TSnapshot Before_;
  TSnapshot After_;
  TOriginSnapshot OriginBefore_;
  TOriginSnapshot OriginAfter_;
  bool Pushed_ = true;
};

TConfigUndo::TConfigUndo(TDecoderConfiguration &config, TOrigin &origin, std::function<void()> show,
                         std::function<bool()> mayRecordEdits, QObject *parent)
    : QObject(parent), Config_(config), Origin_(origin), Show_(std::move(show)),
      MayRecordEdits_(std::move(mayRecordEdits)), Stack_(new QUndoStack(this)) {
  Stack_->setObjectName(QStringLiteral("ConfigUndoStack"));
  Stack_->setUndoLimit(UndoLimit);
  Reset();
}

TConfigUndo::~TConfigUndo() = default;

bool TConfigUndo::Record(const QString &text, bool withOrigin) {
  EndEdit();
  const bool changed = !(*Recorded_ == Config_);
  if (changed)
    Push(text, -1, withOrigin);
  else
    RecordedOrigin_ = CurrentOrigin(); // a Send that changed nothing here still changes the origin
  EndEdit();
  return changed;
}

void TConfigUndo::RecordEdit() {
  if (PuttingBack_ || HeldEdits_ > 0 || (MayRecordEdits_ && !MayRecordEdits_()) || *Recorded_ == Config_)
    return;
  Push(DescribeChange(*Recorded_, Config_), Edit_, false);
}

void TConfigUndo::EndEdit() {
  ++Edit_;
}

void TConfigUndo::EndFieldEdit(QWidget *field) {
  RecordEdit();
  EndEdit();
  if (auto *edit = qobject_cast<QLineEdit *>(field))
    edit->setModified(false);
}

void TConfigUndo::Reset() {
  Stack_->clear();
  Recorded_ = std::make_shared<const TDecoderConfiguration>(Config_);
  RecordedOrigin_ = CurrentOrigin();
  EndEdit();
}

void TConfigUndo::Undo() {
  EndEdit();
  Stack_->undo();
}

void TConfigUndo::Redo() {
  EndEdit();
  Stack_->redo();
}

TConfigUndo::THeldEdits::THeldEdits(TConfigUndo &owner) : Owner_(owner) {
  ++Owner_.HeldEdits_;
}

TConfigUndo::THeldEdits::~THeldEdits() {
  --Owner_.HeldEdits_;
}

// An edit never changes what the decoder was seen to hold; a command may.
void TConfigUndo::Push(const QString &text, int edit, bool withOrigin) {
  TSnapshot before = std::exchange(Recorded_, std::make_shared<const TDecoderConfiguration>(Config_));
  const TOriginSnapshot originAfter = CurrentOrigin();
  const TOriginSnapshot originBefore = withOrigin ? RecordedOrigin_ : originAfter;
  RecordedOrigin_ = originAfter;
  Stack_->push(new TStep(*this, text, edit, std::move(before), Recorded_, originBefore, originAfter));
}

// The origin goes back with the step only while it is still what the step left: a Get or Send
// since then saw the decoder hold something else, and that stays what it holds.
void TConfigUndo::PutBack(const TSnapshot &config, const TOriginSnapshot &originLeft,
                          const TOriginSnapshot &originWanted) {
  PuttingBack_ = true;
  Config_ = *config;
  if (Origin_ == *originLeft)
    Origin_ = *originWanted;
  Show_();
  PuttingBack_ = false;
  Recorded_ = Config_ == *config ? config : std::make_shared<const TDecoderConfiguration>(Config_);
  RecordedOrigin_ = CurrentOrigin();
}

TConfigUndo::TOriginSnapshot TConfigUndo::CurrentOrigin() {
  if (RecordedOrigin_ && *RecordedOrigin_ == Origin_)
    return RecordedOrigin_;
  return std::make_shared<const TOrigin>(Origin_);
}

void TConfigUndo::WatchFields(QWidget *form, QWidget *grid) {
  for (QLineEdit *edit : form->findChildren<QLineEdit *>()) {
    edit->installEventFilter(this);
    if (!grid->isAncestorOf(edit))
      connect(edit, &QLineEdit::textChanged, this, &TConfigUndo::RecordEdit);
  }
  for (QComboBox *list : form->findChildren<QComboBox *>())
    connect(list, &QComboBox::activated, this, &TConfigUndo::RecordEdit);
  for (QScrollBar *bar : grid->findChildren<QScrollBar *>())
    connect(bar, &QScrollBar::valueChanged, this, &TConfigUndo::RecordEdit);
  // The grid's heading pop-ups set a mode for all users without leaving the field.
  for (QMenu *popup : grid->findChildren<QMenu *>())
    connect(popup, &QMenu::aboutToShow, this, &TConfigUndo::EndEdit);
}

bool TConfigUndo::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
    return false;
  const auto *edit = qobject_cast<const QLineEdit *>(watched);
  const auto *key = static_cast<QKeyEvent *>(event);
  if (edit == nullptr || edit->isModified() ||
      !(key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)))
    return false;
  // Not the field's own: the window's Undo or Redo takes the key, and a field's history from
  // an edit already stored is not replayed when there is nothing to undo.
  event->ignore();
  return true;
}
