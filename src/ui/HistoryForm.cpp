/*
 * Shows a dialog with a list of decoders beside the chosen decoder's history, and buttons that act
 * on the backups of the chosen history lines. Each decoder item keeps its index into Decoders_
 * under RowRole, so the find box can hide items without losing the link to their data. A change of
 * current decoder rebuilds the entries list, reading every backup to count its codes and storing
 * each readable path under BackupRole. A change of selection re-enables the buttons. Restore,
 * Compare with Window and Open Folder go through THistoryHost to reach the main window.
 */
#include "ui/HistoryForm.h"

#include "files/SettingsFile.h"
#include "model/ConfigComparison.h"
#include "ui/CompareForm.h"
#include "ui/MessageBoxes.h"
#include "ui/WidgetHelpers.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// Used both for the dialog's starting width and for the splitter's split in FillDecoders.
constexpr int DefaultWidth = 980;
constexpr int RowRole = Qt::UserRole; // a decoder's place in Decoders_
constexpr int BackupRole = THistoryForm::BackupRole;

// BuildControls picks entry columns by their place from the end: the second-to-last (Summary)
// stretches and the last (Codes) is right-aligned, so the order here matters.
constexpr std::array DecoderColumns{"Decoder", "Type", "Last seen", "Entries"};
constexpr std::array EntryColumns{"When", "What", "Port", "Summary", "Codes"};

// When only one name is empty the separator stays, e.g. Site "" and Decoder "Front door" gives " /
// Front door".
QString DecoderTitle(const TDecoderNames &names) {
  if (names.Site.empty() && names.Decoder.empty())
    return UnnamedDecoderText;
  return Utf8Text(names.Site) + " / " + Utf8Text(names.Decoder);
}

QString WhenText(const QDateTime &when) {
  return when.toString("yyyy-MM-dd HH:mm:ss");
}

QStringList Captions(std::span<const char *const> columns) {
  QStringList captions;
  for (const char *caption : columns)
    captions << caption;
  return captions;
}

// Flat lists: no root decoration, and uniform row heights.
QTreeWidget *NewList(QWidget *parent, const char *name, std::span<const char *const> columns) {
  auto *list = new QTreeWidget(parent);
  list->setObjectName(name);
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setAllColumnsShowFocus(true);
  list->setHeaderLabels(Captions(columns));
  return list;
}

// Not auto-default, so a focused button does not become the default one.
QPushButton *NewButton(QWidget *parent, const char *name, const QString &caption) {
  auto *button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setAutoDefault(false);
  return button;
}

// The differences of `left` and `right` under column captions that say what each is.
void ShowDifferences(QWidget *owner, const TDecoderConfiguration &left, const TDecoderConfiguration &right,
                     const QString &leftCaption, const QString &rightCaption, const QString &equalText) {
  // With no differences an information box shows equalText instead of an empty comparison table.
  const std::vector<TConfigDifference> differences = CompareConfigurations(left, right);
  if (differences.empty()) {
    MessageBoxes().Show(owner, equalText, CompareCaption, IMessageBoxes::TIcon::Information,
                        IMessageBoxes::TButtons::OK);
    return;
  }
  TCompareForm form(owner, differences);
  // The table's headers are replaced so its two value columns say which configuration each is.
  form.DifferencesTable->setHorizontalHeaderLabels({"Item", leftCaption, rightCaption});
  form.exec();
}

} // namespace

// Only the first UserCount() codes are counted, and blank ones are skipped; any load result but
// Loaded gives -1.
int CodesInBackup(const QString &path) {
  TDecoderConfiguration backup;
  if (ReadSettingsFile(path, backup) != TLoadResult::Loaded)
    return -1;
  return static_cast<int>(std::count_if(backup.UserCodes.begin(),
                                        backup.UserCodes.begin() + backup.UserCount(),
                                        [](const TUserCode &user) { return !user.IsBlank(); }));
}

THistoryForm::THistoryForm(QWidget *owner, QString folder, std::vector<THistoryDecoder> decoders,
                           THistoryHost host)
    : QDialog(owner), Folder_(std::move(folder)), Decoders_(std::move(decoders)), Host_(std::move(host)) {
  setObjectName("HistoryForm");
  setWindowTitle(HistoryCaption);
  setSizeGripEnabled(true);
  // Order matters: BuildControls creates the lists and Splitter_ that FillDecoders fills and
  // sizes. ChooseDecoder(0) then makes the first visible decoder current, which fills the entries
  // through currentItemChanged.
  BuildControls();
  FillDecoders();
  ChooseDecoder(0);
  resize(DefaultWidth, 520);
}

void THistoryForm::BuildControls() {
  FindEdit = new QLineEdit(this);
  FindEdit->setObjectName("FindEdit");
  FindEdit->setPlaceholderText("Site, decoder or note");
  FindEdit->setClearButtonEnabled(true);
  DecodersList = NewList(this, "DecodersList", DecoderColumns);
  EntriesList = NewList(this, "EntriesList", EntryColumns);
  SetAccessibleText(
      DecodersList, QStringLiteral("Decoders"),
      QStringLiteral("The decoders read and sent to: site and decoder, type, last seen, entries"));
  SetAccessibleText(EntriesList, QStringLiteral("History of the chosen decoder"),
                    QStringLiteral("Its Gets, Sends, Compares and Restores, newest first"));
  // Two lines chosen are compared with each other.
  EntriesList->setSelectionMode(QAbstractItemView::ExtendedSelection);

  RestoreButton = NewButton(this, "RestoreButton", "Restore");
  CompareWithWindowButton = NewButton(this, "CompareWithWindowButton", "Compare with Window");
  CompareButton = NewButton(this, "CompareButton", "Compare");
  OpenFolderButton = NewButton(this, "OpenFolderButton", "Open Folder");
  CloseButton = NewButton(this, "CloseButton", "Close");

  auto *left = new QWidget(this);
  auto *leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  auto *findRow = new QHBoxLayout;
  findRow->addWidget(MakeLabel(left, "FindLabel", "&Find", FindEdit));
  findRow->addWidget(FindEdit, 1);
  leftLayout->addLayout(findRow);
  leftLayout->addWidget(DecodersList, 1);

  Splitter_ = new QSplitter(this);
  Splitter_->addWidget(left);
  Splitter_->addWidget(EntriesList);
  // Extra width from resizing the dialog goes to the entries list (splitter index 1).
  Splitter_->setStretchFactor(1, 1);
  // The summary takes what the other columns leave.
  EntriesList->header()->setStretchLastSection(false);
  EntriesList->header()->setSectionResizeMode(static_cast<int>(EntryColumns.size()) - 2,
                                              QHeaderView::Stretch);
  // Matches the right-aligned Codes cells set in ShowEntries.
  EntriesList->headerItem()->setTextAlignment(static_cast<int>(EntryColumns.size()) - 1, Qt::AlignRight);

  auto *buttons = new QHBoxLayout;
  for (QPushButton *button : {RestoreButton, CompareWithWindowButton, CompareButton, OpenFolderButton})
    buttons->addWidget(button);
  buttons->addStretch(1);
  buttons->addWidget(CloseButton);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(Splitter_, 1);
  layout->addLayout(buttons);

  connect(FindEdit, &QLineEdit::textChanged, this, &THistoryForm::ShowFound);
  connect(DecodersList, &QTreeWidget::currentItemChanged, this, &THistoryForm::ShowEntries);
  connect(EntriesList, &QTreeWidget::itemSelectionChanged, this, &THistoryForm::UpdateButtons);
  // A double-click goes through RestoreClick, which checks the choice again, so double-clicking a
  // line with no backup does nothing.
  connect(EntriesList, &QTreeWidget::itemDoubleClicked, this, &THistoryForm::RestoreClick);
  connect(RestoreButton, &QPushButton::clicked, this, &THistoryForm::RestoreClick);
  connect(CompareWithWindowButton, &QPushButton::clicked, this, &THistoryForm::CompareWithWindowClick);
  connect(CompareButton, &QPushButton::clicked, this, &THistoryForm::CompareClick);
  connect(OpenFolderButton, &QPushButton::clicked, this, &THistoryForm::OpenFolderClick);
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
}

void THistoryForm::FillDecoders() {
  for (std::size_t i = 0; i < Decoders_.size(); ++i) {
    const THistoryDecoder &decoder = Decoders_[i];
    // Rows are newest first, so the front is the last time seen. A decoder with no rows gets a
    // null date, which shows as empty text.
    const QDateTime lastSeen = decoder.Rows.empty() ? QDateTime() : decoder.Rows.front().When;
    auto *item = new QTreeWidgetItem(DecodersList,
                                     {DecoderTitle(decoder.Names), decoder.Kind,
                                      lastSeen.toString("yyyy-MM-dd"), QString::number(decoder.Rows.size())});
    // The item keeps its index into Decoders_, which must not be reordered after this.
    item->setData(0, RowRole, static_cast<int>(i));
    item->setToolTip(0, Utf8Text(decoder.Names.Note));
    item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
  }
  // Frames on both sides, the scroll bar and every column at its content width. E.g. 400 gives
  // splitter sizes {400, 580}; a width of 980 or more leaves the entries 1 pixel.
  int width = 2 * DecodersList->frameWidth() + DecodersList->verticalScrollBar()->sizeHint().width();
  for (int column = 0; column < DecodersList->columnCount(); ++column) {
    DecodersList->resizeColumnToContents(column);
    width += DecodersList->columnWidth(column);
  }
  // The decoders' columns whole; the entries take the rest.
  Splitter_->setSizes({width, std::max(1, DefaultWidth - width)});
}

void THistoryForm::ChooseDecoder(int row) {
  // Only visible items are counted. E.g. with A hidden and B and C shown, row 0 picks B.
  int shown = 0;
  for (int i = 0; i < DecodersList->topLevelItemCount(); ++i) {
    QTreeWidgetItem *item = DecodersList->topLevelItem(i);
    if (item->isHidden())
      continue;
    if (shown++ == row) {
      DecodersList->setCurrentItem(item);
      return;
    }
  }
  // No visible item at `row`: nothing is current, and ShowEntries is called directly so the
  // entries list and buttons follow the empty choice.
  DecodersList->setCurrentItem(nullptr);
  ShowEntries();
}

// A decoder is shown when its names, its note or its type hold the text, without regard to case.
void THistoryForm::ShowFound(const QString &text) {
  for (int i = 0; i < DecodersList->topLevelItemCount(); ++i) {
    QTreeWidgetItem *item = DecodersList->topLevelItem(i);
    // The decoder is found through the stored index, not the item's place in the list.
    const THistoryDecoder &decoder = Decoders_[static_cast<std::size_t>(item->data(0, RowRole).toInt())];
    const QString searched =
        DecoderTitle(decoder.Names) + "\n" + Utf8Text(decoder.Names.Note) + "\n" + decoder.Kind;
    // Blank or empty find text matches every decoder, so clearing the box shows them all again.
    item->setHidden(!searched.contains(text.trimmed(), Qt::CaseInsensitive));
  }
  // The current decoder stays unless the filter hid it or there was none.
  if (!DecodersList->currentItem() || DecodersList->currentItem()->isHidden())
    ChooseDecoder(0);
}

void THistoryForm::ShowEntries() {
  EntriesList->clear();
  const QTreeWidgetItem *current = DecodersList->currentItem();
  if (current) {
    for (const THistoryRow &row :
         Decoders_[static_cast<std::size_t>(current->data(0, RowRole).toInt())].Rows) {
      // Each line's backup file is read here, once per line each time a decoder is chosen. A line
      // with no backup, or an unreadable one, gets an empty Codes cell and an empty BackupRole,
      // which keeps Restore and Compare disabled for it.
      const int codes = row.Backup.isEmpty() ? -1 : CodesInBackup(row.Backup);
      auto *item = new QTreeWidgetItem(EntriesList, {WhenText(row.When), row.What, row.Port, row.Summary,
                                                     codes < 0 ? QString() : QString::number(codes)});
      item->setData(0, BackupRole, codes < 0 ? QString() : row.Backup);
      item->setToolTip(3, row.Summary);
      item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
    }
  }
  // The stretching Summary column is left to take what the others leave.
  for (int column = 0; column < EntriesList->columnCount(); ++column)
    if (EntriesList->header()->sectionResizeMode(column) != QHeaderView::Stretch)
      EntriesList->resizeColumnToContents(column);
  // The newest line is made current.
  if (EntriesList->topLevelItemCount() > 0)
    EntriesList->setCurrentItem(EntriesList->topLevelItem(0));
  UpdateButtons();
}

QStringList THistoryForm::ChosenBackups() const {
  QList<QTreeWidgetItem *> chosen = EntriesList->selectedItems();
  // The list is newest first: the lower line is the older.
  std::sort(chosen.begin(), chosen.end(), [this](QTreeWidgetItem *a, QTreeWidgetItem *b) {
    // A higher index is lower in the list and so older. E.g. chosen lines at 0 and 3 come out as 3
    // then 0, so the first path is the older backup.
    return EntriesList->indexOfTopLevelItem(a) > EntriesList->indexOfTopLevelItem(b);
  });
  QStringList backups;
  for (const QTreeWidgetItem *item : chosen)
    backups << item->data(0, BackupRole).toString();
  return backups;
}

void THistoryForm::UpdateButtons() {
  const QStringList chosen = ChosenBackups();
  // True when no chosen path is empty; it is also true with nothing chosen, but the count checks
  // below then disable all three buttons.
  const bool all =
      std::none_of(chosen.begin(), chosen.end(), [](const QString &path) { return path.isEmpty(); });
  RestoreButton->setEnabled(chosen.size() == 1 && all);
  CompareWithWindowButton->setEnabled(chosen.size() == 1 && all);
  CompareButton->setEnabled(chosen.size() == 2 && all);
}

void THistoryForm::RestoreClick() {
  const QStringList chosen = ChosenBackups();
  // Checked again because a double-click bypasses the button's state. The dialog closes only when
  // the host's restore succeeded; otherwise it stays open.
  if (chosen.size() == 1 && !chosen.front().isEmpty() && Host_.Restore(chosen.front()))
    accept();
}

void THistoryForm::CompareWithWindowClick() {
  const QStringList chosen = ChosenBackups();
  TDecoderConfiguration backup;
  // A backup that cannot be read is ignored without a message here.
  if (chosen.size() != 1 || ReadSettingsFile(chosen.front(), backup) != TLoadResult::Loaded)
    return;
  // The window's configuration is on the left, the backup on the right.
  ShowDifferences(this, Host_.Window(), backup, "In the window", "In the backup",
                  "The backup holds the same settings and codes as the window.");
}

void THistoryForm::CompareClick() {
  const QStringList chosen = ChosenBackups();
  std::array<TDecoderConfiguration, 2> backups;
  if (chosen.size() != 2 || ReadSettingsFile(chosen[0], backups[0]) != TLoadResult::Loaded ||
      ReadSettingsFile(chosen[1], backups[1]) != TLoadResult::Loaded)
    return;
  const QList<QTreeWidgetItem *> items = EntriesList->selectedItems();
  // Finds a chosen line's When text by its path: the first selected line with that path wins, and
  // no match gives an empty caption.
  const auto whenOf = [&](const QString &path) {
    for (const QTreeWidgetItem *item : items)
      if (item->data(0, BackupRole).toString() == path)
        return item->text(0);
    return QString();
  };
  ShowDifferences(this, backups[0], backups[1], whenOf(chosen[0]), whenOf(chosen[1]), BackupsEqualText);
}

void THistoryForm::OpenFolderClick() {
  const QUrl folder = QUrl::fromLocalFile(Folder_);
  // The folder opener's result is not used.
  if (Host_.OpenFolder)
    Host_.OpenFolder(folder);
  else
    QDesktopServices::openUrl(folder);
}
