/*
 * Lists every user of a decoder configuration in a sortable, filterable table and lets the user
 * edit codes, door modes, names and notes, or import and export them as CSV. TUserTableModel
 * exposes the dialog's own configuration, Edited_, as rows, and a TUserFilterModel sits between it
 * and the view to apply Find and "Only users with a code". TUserListDelegate supplies the cell
 * editors. A code refused by setData comes back to the dialog through a queued CodeRefused signal.
 * Execute writes the edited user codes back into the caller's configuration only when the dialog
 * is accepted.
 */
#include "ui/UserListForm.h"

#include "files/SettingsFile.h"
#include "files/UserCsv.h"
#include "files/VisibleText.h"
#include "model/KeypadCodeDoors.h"
#include "model/SettingsTable.h"
#include "ui/MainWindowTexts.h"
#include "ui/MessageBoxes.h"
#include "ui/WidgetHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

using TColumn = TUserTableModel::TColumn;

// One column's kind, heading and starting width.
struct TColumnInfo {
  TColumn Kind;
  const char *Heading;
  int Width; // initial width in pixels; the last column stretches
};
// InfoOf indexes this table by the numeric value of a TColumn, so entries must stay in enum order.
// Door 2 is always listed here; the model leaves it out when it builds its columns.
constexpr std::array<TColumnInfo, 6> ColumnTable{{
    {TColumn::User, "User", 50},
    {TColumn::Code, "Code", 90},
    {TColumn::Door1, "Door 1", 95},
    {TColumn::Door2, "Door 2", 95},
    {TColumn::Name, "Name", 220},
    {TColumn::Note, "Note", 200},
}};
// The order of the mode list editor's items; setData maps a chosen caption back to a mode by
// searching this array.
constexpr std::array<TOutputMode, 3> Modes{omDisabled, omMomentary, omToggle};

// Precondition: the value of kind is its position in ColumnTable.
const TColumnInfo &InfoOf(TColumn kind) {
  return ColumnTable[static_cast<std::size_t>(kind)];
}

QString ModeText(TOutputMode mode) {
  return Latin1Text(OutputModeText(mode));
}

// Editors as the grid has them: a code field that takes only keypad characters, mode lists
// with the three modes, and name and note fields within their limits.
class TUserListDelegate : public QStyledItemDelegate {
public:
  // Keeps a reference to the model, so the model must outlive the delegate.
  TUserListDelegate(const TUserTableModel &model, QObject *parent)
      : QStyledItemDelegate(parent), Model_(model) {}

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                        const QModelIndex &index) const override {
    // The view shows the filter proxy, so the column is mapped back to the source model before its
    // kind is looked up.
    const auto *proxy = qobject_cast<const QSortFilterProxyModel *>(index.model());
    const int column = proxy ? proxy->mapToSource(index).column() : index.column();
    switch (Model_.ColumnKind(column)) {
    case TColumn::Code: {
      auto *edit = new QLineEdit(parent);
      edit->setObjectName("CodeEditor");
      edit->setMaxLength(MaxCodeLength);
      // The editor only lets through digits, '*' and '#', up to MaxCodeLength characters; setData
      // still checks the code's rule and duplicates.
      edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9*#]*"), edit));
      return edit;
    }
    case TColumn::Door1:
    case TColumn::Door2: {
      auto *list = new QComboBox(parent);
      list->setObjectName("ModeEditor");
      for (const TOutputMode mode : Modes)
        list->addItem(ModeText(mode));
      return list;
    }
    case TColumn::Name:
    case TColumn::Note: {
      auto *edit = new QLineEdit(parent);
      edit->setObjectName(Model_.ColumnKind(column) == TColumn::Name ? "NameEditor" : "NoteEditor");
      edit->setMaxLength(Model_.ColumnKind(column) == TColumn::Name ? MaxNameLength : MaxNoteLength);
      return edit;
    }
    // The User column is not editable (see flags), so it falls to the default editor.
    case TColumn::User:
      break;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
  }

private:
  const TUserTableModel &Model_;
};

} // namespace

// --- The table ---

TUserTableModel::TUserTableModel(TDecoderConfiguration &config, QObject *parent)
    : QAbstractTableModel(parent), Config_(config) {
  // The column set is fixed here: without a QOR2 there is no Door 2 column, and ColumnOf(Door2)
  // then gives -1.
  for (const TColumnInfo &info : ColumnTable)
    if (info.Kind != TColumn::Door2 || config.IsQOR2())
      Columns_.push_back(info.Kind);
}

int TUserTableModel::rowCount(const QModelIndex &parent) const {
  // A flat table: only the invisible root has children.
  return parent.isValid() ? 0 : Config_.UserCount();
}

int TUserTableModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : static_cast<int>(Columns_.size());
}

int TUserTableModel::ColumnOf(TColumn kind) const {
  const auto found = std::find(Columns_.begin(), Columns_.end(), kind);
  return found == Columns_.end() ? -1 : static_cast<int>(found - Columns_.begin());
}

// No bounds check; row must be below UserCount.
const TUserCode &TUserTableModel::User(int row) const {
  return Config_.UserCodes[static_cast<std::size_t>(row)];
}

QVariant TUserTableModel::data(const QModelIndex &index, int role) const {
  // SortRole returns numbers for User and the door columns and case-folded text for Name and Note.
  // So user 100 sorts after user 99 and "bob" sorts with "Bob"; the Code column sorts on its text.
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole && role != SortRole))
    return {};
  const int row = index.row();
  const TUserCode &user = User(row);
  const bool sorting = role == SortRole;
  switch (ColumnKind(index.column())) {
  case TColumn::User:
    return sorting ? QVariant(row) : QVariant(ThreeDigits(row));
  case TColumn::Code:
    return Latin1Text(user.Code);
  case TColumn::Door1:
    return sorting ? QVariant(int{user.Output1Mode}) : QVariant(ModeText(user.Output1Mode));
  case TColumn::Door2:
    return sorting ? QVariant(int{user.Output2Mode}) : QVariant(ModeText(user.Output2Mode));
  case TColumn::Name:
    return sorting ? Utf8Text(user.Name).toCaseFolded() : Utf8Text(user.Name);
  case TColumn::Note:
    return sorting ? Utf8Text(user.Note).toCaseFolded() : Utf8Text(user.Note);
  }
  return {};
}

QVariant TUserTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
    return {};
  if (role == Qt::InitialSortOrderRole)
    return Qt::AscendingOrder; // a first click on a heading sorts up, the next down
  if (role != Qt::DisplayRole)
    return {};
  return QString::fromLatin1(InfoOf(ColumnKind(section)).Heading);
}

Qt::ItemFlags TUserTableModel::flags(const QModelIndex &index) const {
  if (!index.isValid())
    return Qt::NoItemFlags;
  const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  return ColumnKind(index.column()) == TColumn::User ? flags : flags | Qt::ItemIsEditable;
}

// Only EditRole writes. Each accepted edit goes straight into Config_.UserCodes and emits
// dataChanged.
bool TUserTableModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  if (!index.isValid() || role != Qt::EditRole)
    return false;
  const int row = index.row();
  TUserCode &user = Config_.UserCodes[static_cast<std::size_t>(row)];
  const QString text = value.toString();
  switch (ColumnKind(index.column())) {
  case TColumn::User:
    return false;
  case TColumn::Code: {
    const std::string code = text.trimmed().toLatin1().toStdString();
    // An unchanged code is accepted with no checks and no dataChanged.
    if (code == user.Code)
      return true;
    if (!IsValidCode(code)) {
      // An empty message marks a code that breaks the code rule rather than a clash;
      // ShowRefusedCode relies on this.
      emit CodeRefused(row, text, QString());
      return false;
    }
    // A clash with another user's code is refused with the check's message, and the stored code is
    // left as it was.
    if (const TDuplicateCheck clash = Config_.CheckUserCode(row, code)) {
      emit CodeRefused(row, text, QString::fromStdString(clash.Message()));
      return false;
    }
    // Taken before the new code is stored, so it describes the user as it was before this edit.
    const bool wasBlank = user.IsBlank();
    user.Code = code;
    // A code added to a blank user opens what the keypad would give it; the row shows it.
    if (wasBlank && OpenDoorsOfNewCode(Config_, row))
      emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
    break;
  }
  case TColumn::Door1:
  case TColumn::Door2: {
    // The editor's text is matched against the mode captions; text that matches no mode is
    // refused.
    const auto mode =
        std::find_if(Modes.begin(), Modes.end(), [&](TOutputMode m) { return ModeText(m) == text; });
    if (mode == Modes.end())
      return false;
    (ColumnKind(index.column()) == TColumn::Door1 ? user.Output1Mode : user.Output2Mode) = *mode;
    break;
  }
  case TColumn::Name:
    // CleanUserText keeps the stored name within MaxNameLength.
    user.Name = CleanUserText(Utf8String(text), MaxNameLength);
    break;
  case TColumn::Note:
    user.Note = CleanUserText(Utf8String(text), MaxNoteLength);
    break;
  }
  // Only the edited cell is signalled; a new code that also changed doors has already signalled
  // its whole row.
  emit dataChanged(index, index);
  return true;
}

// A full reset, for when the user table has been replaced wholesale, as after an import.
void TUserTableModel::Reload() {
  beginResetModel();
  endResetModel();
}

// --- Find and "Only users with a code" ---

void TUserFilterModel::SetFindText(const QString &text) {
  // Surrounding spaces in the Find text are ignored.
  FindText_ = text.trimmed();
  invalidateFilter();
}

void TUserFilterModel::SetOnlyWithCode(bool on) {
  OnlyWithCode_ = on;
  invalidateFilter();
}

// "Only users with a code" is applied first, then Find; an empty Find text lets every remaining
// row through.
bool TUserFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const {
  const auto *users = static_cast<const TUserTableModel *>(sourceModel());
  const TUserCode &user = users->User(sourceRow);
  if (OnlyWithCode_ && user.IsBlank())
    return false;
  if (FindText_.isEmpty())
    return true;
  const auto has = [this](const QString &text) { return text.contains(FindText_, Qt::CaseInsensitive); };
  // The user number matches in both forms, case ignored. Example: "13" matches user 13 through
  // "013" and "13", and also user 113.
  return has(ThreeDigits(sourceRow)) || has(QString::number(sourceRow)) || has(Latin1Text(user.Code)) ||
         has(Utf8Text(user.Name)) || has(Utf8Text(user.Note));
}

// --- The dialog ---

TUserList::TUserList(const TDecoderConfiguration &config, TOptions options, QWidget *parent)
    : QDialog(parent), Edited_(config), Options_(std::move(options)) {
  setObjectName("UserList");
  setWindowTitle(UserListCaption);
  setSizeGripEnabled(true);
  // Controls must exist before they are laid out and connected, and ShowCurrentHint needs the
  // models.
  CreateControls();
  ArrangeControls();
  ConnectHandlers();
  ShowCurrentHint();
  resize(780, 520);
}

TUserList::TResult TUserList::Execute(QWidget *owner, TDecoderConfiguration &config, TOptions options) {
  // When the dialog is cancelled, config is left untouched.
  TUserList dialog(config, std::move(options), owner);
  if (dialog.exec() != QDialog::Accepted)
    return TResult::Cancelled;
  // Only the user codes are written back to the caller's configuration.
  config.UserCodes = dialog.Edited().UserCodes;
  return dialog.Imported_ ? TResult::Imported : TResult::Edited;
}

void TUserList::CreateControls() {
  FindLabel = new QLabel("&Find", this);
  FindLabel->setObjectName("FindLabel");
  FindEdit = new QLineEdit(this);
  FindEdit->setObjectName("FindEdit");
  FindEdit->setClearButtonEnabled(true);
  FindEdit->setStatusTip("User number, code, name or note");
  FindEdit->setPlaceholderText("User number, code, name or note");
  FindLabel->setBuddy(FindEdit);
  CodesOnlyCheckBox = new QCheckBox("Only users with a code", this);
  CodesOnlyCheckBox->setObjectName("CodesOnlyCheckBox");

  // The model works on Edited_, not on the caller's configuration.
  Model_ = new TUserTableModel(Edited_, this);
  Filter_ = new TUserFilterModel(this);
  Filter_->setSourceModel(Model_);
  Filter_->setSortRole(TUserTableModel::SortRole);
  // Rows stay where they are while they are edited; the next sort or Find places them.
  Filter_->setDynamicSortFilter(false);

  UsersView = new QTableView(this);
  UsersView->setObjectName("UsersView");
  SetAccessibleText(UsersView, QStringLiteral("Users"));
  UsersView->setModel(Filter_);
  UsersView->setItemDelegate(new TUserListDelegate(*Model_, UsersView));
  UsersView->setSelectionBehavior(QAbstractItemView::SelectItems);
  UsersView->setSelectionMode(QAbstractItemView::SingleSelection);
  // AnyKeyPressed lets typing in a cell open its editor straight away.
  UsersView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
  UsersView->verticalHeader()->hide();
  UsersView->verticalHeader()->setDefaultSectionSize(UsersView->fontMetrics().height() + 8);
  UsersView->horizontalHeader()->setStretchLastSection(true);
  UsersView->setSortingEnabled(true);
  // Opens sorted by user number, ascending.
  UsersView->sortByColumn(Model_->ColumnOf(TColumn::User), Qt::AscendingOrder);
  // Widths are looked up by column kind, so they stay right when Door 2 is left out.
  for (int column = 0; column < Model_->columnCount(); ++column)
    UsersView->setColumnWidth(column, InfoOf(Model_->ColumnKind(column)).Width);

  HintLabel = new QLabel(this);
  HintLabel->setObjectName("HintLabel");
  ImportButton = new QPushButton("&Import CSV\u2026", this);
  ImportButton->setObjectName("ImportButton");
  ExportButton = new QPushButton("&Export CSV\u2026", this);
  ExportButton->setObjectName("ExportButton");
  OKButton = new QPushButton("OK", this);
  OKButton->setObjectName("OKButton");
  CancelButton = new QPushButton("Cancel", this);
  CancelButton->setObjectName("CancelButton");
  // Enter in the Find field or a cell must not close the dialog.
  for (QPushButton *button : {ImportButton, ExportButton, OKButton, CancelButton}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
}

void TUserList::ArrangeControls() {
  auto *top = new QHBoxLayout;
  top->addWidget(FindLabel);
  top->addWidget(FindEdit, 1);
  top->addSpacing(12);
  top->addWidget(CodesOnlyCheckBox);

  auto *bottom = new QHBoxLayout;
  bottom->addWidget(ImportButton);
  bottom->addWidget(ExportButton);
  bottom->addSpacing(12);
  bottom->addWidget(HintLabel, 1);
  bottom->addWidget(OKButton);
  bottom->addWidget(CancelButton);

  auto *layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(UsersView, 1);
  layout->addLayout(bottom);
  setTabOrder(FindEdit, CodesOnlyCheckBox);
  setTabOrder(CodesOnlyCheckBox, UsersView);
  setTabOrder(UsersView, ImportButton);
  setTabOrder(ImportButton, ExportButton);
  setTabOrder(ExportButton, OKButton);
  setTabOrder(OKButton, CancelButton);
}

void TUserList::ConnectHandlers() {
  // Each change of Find refilters and updates the shown count.
  connect(FindEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
    Filter_->SetFindText(text);
    ShowCurrentHint();
  });
  connect(CodesOnlyCheckBox, &QCheckBox::toggled, this, [this](bool on) {
    Filter_->SetOnlyWithCode(on);
    ShowCurrentHint();
  });
  // After the editor has closed, so the message box and the reopened editor do not meet it.
  connect(Model_, &TUserTableModel::CodeRefused, this, &TUserList::ShowRefusedCode, Qt::QueuedConnection);
  connect(ImportButton, &QPushButton::clicked, this, &TUserList::ImportButtonClick);
  connect(ExportButton, &QPushButton::clicked, this, &TUserList::ExportButtonClick);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TUserList::ShowCurrentHint() {
  // For example "12 of 250 users shown": filtered rows against all users.
  HintLabel->setText(QStringLiteral("%1 of %2 users shown").arg(Filter_->rowCount()).arg(Model_->rowCount()));
}

// As in the grid: a clash is named in a "Code Error" message, a code that breaks the rule is
// not; either way the code is not stored and its cell is edited again with the refused text.
void TUserList::ShowRefusedCode(int user, const QString &text, const QString &message) {
  if (!message.isEmpty())
    MessageBoxes().Error(this, message, CodeErrorCaption);
  else
    HintLabel->setText(CodeRuleHint);
  // The user's row may now be hidden by Find or the code-only filter; then the index is invalid
  // and nothing is reopened.
  const QModelIndex index = Filter_->mapFromSource(Model_->index(user, Model_->ColumnOf(TColumn::Code)));
  if (!index.isValid())
    return;
  UsersView->setCurrentIndex(index);
  UsersView->edit(index);
  // The editor opened by edit() is put back to the refused text, all selected, so it can be
  // corrected.
  if (auto *edit = qobject_cast<QLineEdit *>(UsersView->indexWidget(index))) {
    edit->setText(text);
    edit->selectAll();
  }
}

// A caller-supplied hook, when set, takes the place of the file dialog.
QString TUserList::AskImportPath() {
  if (Options_.AskImportPath)
    return Options_.AskImportPath(this);
  return QFileDialog::getOpenFileName(this, ImportCsvCaption, QString(), UserCsvFilter);
}

QString TUserList::AskExportPath() {
  if (Options_.AskExportPath)
    return Options_.AskExportPath(this);
  // The file dialog's own overwrite prompt is turned off because the extension may still be added;
  // the question is asked in ExportButtonClick instead.
  return QFileDialog::getSaveFileName(this, ExportCsvCaption, QString(), UserCsvFilter, nullptr,
                                      QFileDialog::DontConfirmOverwrite);
}

void TUserList::ImportButtonClick() {
  const QString path = AskImportPath();
  // An empty path means the choice was cancelled.
  if (path.isEmpty())
    return;
  TUserCsvImport import;
  switch (ReadUserCsvFile(path, Edited_, import)) {
  case TCsvOpenResult::Read:
    break;
  case TCsvOpenResult::OpenFailed:
    MessageBoxes().Error(this, QStringLiteral("Cannot open '%1' for reading.").arg(VisibleText(path)),
                         ImportCsvCaption);
    return;
  case TCsvOpenResult::TooLarge:
    MessageBoxes().Error(this, QStringLiteral("'%1' is too large for a user list.").arg(VisibleText(path)),
                         ImportCsvCaption);
    return;
  }
  // With any fault nothing is applied; the message lists at most ListedImportFaults of the fault
  // lines.
  if (!import.Ok()) {
    QString text = QStringLiteral("Nothing was imported. The file has these faults:\n");
    for (const std::string &error : import.ErrorLines(static_cast<std::size_t>(ListedImportFaults)))
      text += QLatin1Char('\n') + QString::fromStdString(error);
    MessageBoxes().Error(this, text, ImportCsvCaption);
    return;
  }
  // The summary is shown before the import is applied.
  MessageBoxes().Show(this, QString::fromStdString(import.Summary()), ImportCsvCaption,
                      IMessageBoxes::TIcon::Information, IMessageBoxes::TButtons::OK);
  ApplyUserCsv(import, Edited_);
  // Makes Execute report Imported instead of Edited once the dialog is accepted.
  Imported_ = true;
  ShowStatus(QString::fromStdString(import.Summary()));
  Model_->Reload();
  // Dynamic sorting is off, so the reloaded rows are sorted again by the current heading and
  // order.
  UsersView->sortByColumn(Filter_->sortColumn(), Filter_->sortOrder());
  ShowCurrentHint();
}

void TUserList::ShowStatus(const QString &text) {
  if (Options_.ShowStatus)
    Options_.ShowStatus(text);
}

void TUserList::ExportButtonClick() {
  QString path = AskExportPath();
  if (path.isEmpty())
    return;
  // The extension is added only when the file name does not contain it anywhere, case ignored.
  if (!QFileInfo(path).fileName().contains(UserCsvExt, Qt::CaseInsensitive))
    path += UserCsvExt;
  // Asks only when the file already exists; any answer but Yes stops the export.
  if (QFileInfo::exists(path) &&
      MessageBoxes().Show(this, SettingsOverwriteQuestion, SettingsOverwriteCaption,
                          IMessageBoxes::TIcon::Question,
                          IMessageBoxes::TButtons::YesNo) != IMessageBoxes::TAnswer::Yes)
    return;
  switch (WriteUserCsvFile(path, Edited_)) {
  case TSaveResult::Saved:
    // Reports the number of rows written and the path through the status hook, if one is set.
    ShowStatus(ExportedText(UserCsvRowCount(Edited_), path));
    break;
  case TSaveResult::OpenFailed:
    MessageBoxes().Error(this, SettingsOpenForWritingError, ExportCsvCaption);
    break;
  case TSaveResult::WriteFailed:
    MessageBoxes().Error(this, QStringLiteral("Error writing to CSV file"), ExportCsvCaption);
    break;
  }
}
