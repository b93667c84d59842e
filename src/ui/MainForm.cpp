#include "ui/MainForm.h"

#include "link/DecoderLink.h"
#include "ui/About.h"
#include "ui/Application.h"
#include "ui/BatchAddForm.h"
#include "ui/BulkAddForm.h"
#include "ui/CodeEntryHost.h"
#include "ui/CompareForm.h"
#include "ui/DecoderDetailsForm.h"
#include "ui/HistoryForm.h"
#include "ui/MainLinkHost.h"
#include "ui/MainWindowTexts.h"
#include "ui/MessageBoxes.h"
#include "ui/PortMenuCaptions.h"
#include "ui/PortMenus.h"
#include "ui/Print.h"
#include "ui/ProgramInfo.h"
#include "ui/RecentFiles.h"
#include "ui/SettingsPanel.h"
#include "ui/UserCodeGrid.h"
#include "ui/UserListForm.h"
#include "ui/WidgetHelpers.h"
#include "ui/WindowHistory.h"
#include "ui/WindowShortcuts.h"

#include "files/Backups.h"
#include "files/SettingsFile.h"
#include "link/CompareWithDecoder.h"
#include "model/SettingsTable.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QUndoStack>

#include <array>

namespace {

constexpr int ClientWidth = 692;
constexpr int ClientHeight = 481;
constexpr int StatusPanel0Width = 420;

// `font` a pixel smaller at a time, down to three quarters of its size, until `text` fits in
// `width`: panel 1 keeps its place, and a long port name (ttyACM10 - Connected) is still whole.
// The form's font is set in pixels (FormFont); a font set in points is returned as it is.
QFont FontToFit(QFont font, const QString &text, int width) {
  const int smallest = font.pixelSize() * 3 / 4;
  while (QFontMetrics(font).horizontalAdvance(text) > width && font.pixelSize() > smallest)
    font.setPixelSize(font.pixelSize() - 1);
  return font;
}

QAction *AddMenuItem(QMenu *menu, const char *name, const QString &caption, const QString &hint,
                     const QKeySequence &shortcut = {}) {
  QAction *item = menu->addAction(caption);
  item->setObjectName(name);
  item->setStatusTip(hint);
  if (!shortcut.isEmpty())
    item->setShortcut(shortcut);
  return item;
}

QMenu *AddMenuHeading(QMenuBar *bar, const char *name, const QString &caption, const QString &hint) {
  QMenu *menu = bar->addMenu(caption);
  menu->setObjectName(name);
  menu->menuAction()->setObjectName(name);
  menu->menuAction()->setStatusTip(hint);
  return menu;
}

QGroupBox *AddGroupBox(QWidget *parent, const char *name, const QString &caption, const QRect &place) {
  auto *box = new QGroupBox(caption, parent);
  box->setObjectName(name);
  box->setGeometry(place);
  return box;
}

QLabel *AddPanel(QWidget *bar, const char *name, const QRect &place, Qt::Alignment alignment) {
  auto *panel = new QLabel(bar);
  panel->setObjectName(name);
  panel->setGeometry(place);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setAlignment(alignment | Qt::AlignVCenter);
  panel->setTextFormat(Qt::PlainText);
  panel->setIndent(2);
  panel->setAttribute(Qt::WA_TransparentForMouseEvents);
  return panel;
}

// The set-all items' modes; their captions are the mode texts with an accelerator.
constexpr std::array SetAllModes{omDisabled, omMomentary, omToggle};

QString ModeText(TOutputMode mode) {
  return Latin1Text(OutputModeText(mode));
}

// The file a file dialog was closed with, or empty when it was cancelled.
QString ChosenFile(QFileDialog &dialog) {
  return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
             ? dialog.selectedFiles().first()
             : QString();
}

// A settings file to read, chosen in `folder` (empty: the dialog's own choice).
QString AskSettingsFileToOpen(QWidget *parent, const QString &caption, const QString &folder) {
  QFileDialog dialog(parent, caption, folder, SettingsFileFilter);
  dialog.setObjectName("SettingsOpenDialog");
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // A name that does not exist is taken too: the loader reports it.
  dialog.setFileMode(QFileDialog::AnyFile);
  return ChosenFile(dialog);
}

} // namespace

TMain::TMain(TMainOptions options, QWidget *parent)
    : QMainWindow(parent), Options_(std::move(options)),
      Help_(Options_.HelpFileName, Options_.HelpFolder, Options_.HelpOpener),
      PrintSession_(std::make_unique<TPrintSession>()),
      History_(std::make_unique<TWindowHistory>(CurrentBackupsFolder())) {
  BuildForm();

  const QStringList ports = ListPorts();
  const TPreferencesStore store;
  const TPreferencesStore::TReadResult read = store.Read(Preferences_);
  SavedComPort_ = Preferences_.ComPort;
  VerifyAfterSendMenuItem_->setChecked(Preferences_.VerifyAfterSend);
  BackupBeforeSendMenuItem_->setChecked(Preferences_.BackupBeforeSend);
  ReviewBeforeSendMenuItem_->setChecked(Preferences_.ReviewBeforeSend);
  RecentFiles_ =
      new TRecentFiles(RecentFilesMenu_, Preferences_.RecentFiles, Preferences_.RecentFileCount, this);
  connect(RecentFiles_, &TRecentFiles::FileChosen, this, &TMain::RecentFileMenuItemClick);
  if (!Options_.RememberedPortOverride.isEmpty())
    Preferences_.ComPort = Options_.RememberedPortOverride;

  SelectRememberedPrinter();
  if (!read.PortraitFound)
    Preferences_.Print.Portrait = SelectedPrinterIsPortrait();

  ComPort.SetPort("");
  if (ports.isEmpty())
    ShowNoPorts();
  else
    BuildPortMenus(ports);
  Preferences_.ComPort = StoredComPort();
  store.WriteComPort(Preferences_.ComPort);

  Config_.ClearAllCodes();
  Panel_->ShowModel();
  Panel_->DecoderTypeSeriesChange(false);
  Grid_->CodesScrollBarChange();

  connect(Grid_, &TUserCodeGrid::CodeRefused, this, &TMain::ShowRefusal);
  connect(Panel_, &TSettingsPanel::CodeRefused, this, &TMain::ShowRefusal);
  connect(Grid_, &TUserCodeGrid::ModelChanged, this, &TMain::ShowTitle);
  connect(Panel_, &TSettingsPanel::ModelChanged, this, &TMain::ShowTitle);
  InStep_ = Config_;
  ShowTitle();

  if (!Options_.Arguments.isEmpty())
    LoadSettingsFromFile(Options_.Arguments.first());
  // Undo goes back as far as the configuration the window started with.
  Undo_->WatchFields(FormPanel_, CodesGroupBox_);
  Undo_->Reset();
}

TMain::~TMain() {
  // The children are destroyed after our members, and their focus changes must not reach the
  // handler that reads those members.
  disconnect(qApp, nullptr, this, nullptr);
  ComPort.OnAfterOpen = nullptr;
  ComPort.OnAfterClose = nullptr;
}

// --- The form ---

void TMain::BuildForm() {
  setObjectName("Main");
  setWindowTitle(MainCaption);
  setWindowIcon(ProgramIcon());
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFont(FormFont());

  FormPanel_ = new QWidget(this);
  FormPanel_->setObjectName("FormPanel");
  FormPanel_->setFixedSize(ClientWidth, ClientHeight);
  setCentralWidget(FormPanel_);

  BuildButtons();
  BuildGroupBoxes();
  BuildStatusBar();
  // Not while a Get or Send runs or a dialog is open: those record their own step.
  Undo_ = new TConfigUndo(
      Config_, Origin_, [this] { ShowModel(); },
      [this] { return IsIdle() && QApplication::activeModalWidget() == nullptr; }, this);
  BuildMenus();
  BuildParts();
  SetTopLevelTabOrder();
  Shortcuts_ = new TWindowShortcuts(this);
  // Typing not yet stored is the field's to undo; once stored, the configuration's.
  const auto holdsUnstoredTyping = [](QWidget *focused) {
    const auto *edit = qobject_cast<const QLineEdit *>(focused);
    return edit != nullptr && edit->isModified();
  };
  Shortcuts_->LeaveToField(UndoMenuItem_, holdsUnstoredTyping);
  Shortcuts_->LeaveToField(RedoMenuItem_, holdsUnstoredTyping);

  layout()->setSizeConstraint(QLayout::SetFixedSize);
  move(0, 103);

  ComPort.OnAfterOpen = [this] { ComPortAfterOpen(); };
  ComPort.OnAfterClose = [this] { ComPortAfterClose(); };
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
    if (std::find(LinkButtons_.begin(), LinkButtons_.end(), now) != LinkButtons_.end())
      FocusBeforeButton_ = old;
    // Left for good: not the focus change during which it refused (it gets the focus back).
    if (RefusedFieldWidget_ && old == RefusedFieldWidget_ && now != old && !EditingState_.RefusedField)
      ClearRefusal();
    // Leaving a field ends its edit, unless it refused and keeps the focus.
    if (old != nullptr && old->window() == this && old != EditingState_.RefusedField)
      Undo_->EndFieldEdit(old);
  });
}

void TMain::BuildButtons() {
  for (const TLinkButton &row : LinkButtonTable()) {
    auto *button = new QPushButton(row.Caption, FormPanel_);
    button->setObjectName(row.Name);
    button->setGeometry(row.Place);
    button->setStatusTip(row.Hint);
    // Enter on the focused button presses it, as Space does.
    button->setAutoDefault(true);
    this->*row.Control = button;
    LinkButtons_.push_back(button);
    connect(button, &QPushButton::clicked, this, [this, &row] { RunLinkButton(row); });
  }
}

void TMain::BuildGroupBoxes() {
  OutputSettingsGroupBox_ =
      AddGroupBox(FormPanel_, "OutputSettingsGroupBox", "&Output Settings", QRect(3, 66, 358, 272));
  Series3GroupBox_ = AddGroupBox(FormPanel_, "Series3GroupBox", "Series &3 Options", QRect(4, 337, 358, 120));
  CodesGroupBox_ = AddGroupBox(FormPanel_, "CodesGroupBox", "Co&des", QRect(367, 65, 321, 392));
}

void TMain::BuildStatusBar() {
  StatusBar_ = new QWidget(FormPanel_);
  StatusBar_->setObjectName("StatusBar");
  StatusBar_->setGeometry(4, 460, 533, 19);
  StatusPanel0_ = AddPanel(StatusBar_, "StatusPanel0", QRect(0, 0, StatusPanel0Width, 19), Qt::AlignLeft);
  StatusPanel1_ =
      AddPanel(StatusBar_, "StatusPanel1", QRect(StatusPanel0Width + 2, 0, 533 - StatusPanel0Width - 2, 19),
               Qt::AlignHCenter);
  StatusPanel1_->setIndent(0); // centred: all of its width for a long port name
  StatusBar_->installEventFilter(this);

  ProgressBar_ = new QProgressBar(FormPanel_);
  ProgressBar_->setObjectName("ProgressBar");
  ProgressBar_->setGeometry(539, 462, 149, 17);
  ProgressBar_->setRange(0, 1000);
  ProgressBar_->setValue(0);
  ProgressBar_->setTextVisible(false);
}

// One item of a heading: a command, a check item kept in a preference, a separator, or the
// sub-menu that sets one output's mode for all users.
struct TMain::TMenuItemRow {
  enum class TKind { Command, Preference, Separator, SetAllModes, RecentFiles, Undo, Redo };
  TKind Kind;
  QAction *TMain::*Item;
  const char *Name;
  const char *Caption;
  const char *Hint;
  const char *Shortcut; // empty: none
  void (TMain::*Click)();
  bool TPreferences::*Preference;
  int Output; // SetAllModes: 1 or 2
};

struct TMain::TMenuHeadingRow {
  QMenu *TMain::*Menu;
  const char *Name;
  const char *Caption;
  const char *Hint;
  std::vector<TMenuItemRow> Items;
};

const std::vector<TMain::TMenuHeadingRow> &TMain::MenuTable() {
  using TKind = TMenuItemRow::TKind;
  const auto command = [](QAction *TMain::*item, const char *name, const char *caption, const char *hint,
                          void (TMain::*click)(), const char *shortcut = "") {
    return TMenuItemRow{TKind::Command, item, name, caption, hint, shortcut, click, nullptr, 0};
  };
  const auto preference = [](QAction *TMain::*item, const char *name, const char *caption, const char *hint,
                             bool TPreferences::*kept) {
    return TMenuItemRow{TKind::Preference, item, name, caption, hint, "", nullptr, kept, 0};
  };
  const auto setAll = [](QAction *TMain::*item, const char *name, const char *caption, const char *hint,
                         int output) {
    return TMenuItemRow{TKind::SetAllModes, item, name, caption, hint, "", nullptr, nullptr, output};
  };
  const TMenuItemRow separator{TKind::Separator, nullptr, "", "", "", "", nullptr, nullptr, 0};
  const auto recentFiles = [](QAction *TMain::*item, const char *name, const char *caption,
                              const char *hint) {
    return TMenuItemRow{TKind::RecentFiles, item, name, caption, hint, "", nullptr, nullptr, 0};
  };
  // Shortcuts: alternatives separated by "; ".
  const auto undoRedo = [](TKind kind, QAction *TMain::*item, const char *name, const char *caption,
                           const char *hint, void (TMain::*click)(), const char *shortcuts) {
    return TMenuItemRow{kind, item, name, caption, hint, shortcuts, click, nullptr, 0};
  };

  static const std::vector<TMenuHeadingRow> table{
      {&TMain::FileMenu_,
       "FileMenu",
       "&File",
       "File Menu",
       {command(&TMain::LoadSettingsMenuItem_, "LoadSettingsMenuItem", "&Load Settings",
                "Loads previously saved decoder settings from a file", &TMain::LoadSettingsMenuItemClick,
                "Ctrl+L"),
        command(&TMain::SaveSettingsMenuItem_, "SaveSettingsMenuItem", "&Save Settings",
                "Saves current decoder settings and codes to a file", &TMain::SaveSettingsMenuItemClick,
                "Ctrl+S"),
        command(&TMain::SaveSettingsAsMenuItem_, "SaveSettingsAsMenuItem", "Save Settings &As\u2026",
                "Saves current decoder settings and codes to a file of another name",
                &TMain::SaveSettingsAsMenuItemClick, "Ctrl+Shift+S"),
        recentFiles(&TMain::RecentFilesMenuItem_, "RecentFilesMenu", "Recent &Files",
                    "Loads one of the settings files last loaded or saved"),
        command(&TMain::RestoreBackupMenuItem_, "RestoreBackupMenuItem", "Restore from &Backup\u2026",
                "Loads a backup of a decoder, kept after every Get and before every Send",
                &TMain::RestoreBackupMenuItemClick),
        command(&TMain::HistoryMenuItem_, "HistoryMenuItem", "&History\u2026",
                "Lists the decoders read and sent to, with every Get, Send, Compare and Restore of each",
                &TMain::HistoryMenuItemClick, "Ctrl+H"),
        command(&TMain::CompareMenuItem_, "CompareMenuItem", "Co&mpare with Decoder",
                "Compares the settings and codes in the window with those in the QOR",
                &TMain::CompareMenuItemClick),
        command(&TMain::DecoderDetailsMenuItem_, "DecoderDetailsMenuItem", "Decoder &Details\u2026",
                "Names the site and the decoder the settings are for, with a note",
                &TMain::DecoderDetailsMenuItemClick),
        separator,
        preference(&TMain::VerifyAfterSendMenuItem_, "VerifyAfterSendMenuItem", "&Verify after Send",
                   "Reads the decoder back after every Send and reports what it does not hold",
                   &TPreferences::VerifyAfterSend),
        preference(&TMain::BackupBeforeSendMenuItem_, "BackupBeforeSendMenuItem", "Back &up before Send",
                   "Keeps a backup of the decoder before every Send writes to it",
                   &TPreferences::BackupBeforeSend),
        preference(&TMain::ReviewBeforeSendMenuItem_, "ReviewBeforeSendMenuItem", "&Review before Send",
                   "Shows what a Send will change in the decoder and asks before it writes",
                   &TPreferences::ReviewBeforeSend),
        separator,
        command(&TMain::PrintSettingsMenuItem_, "PrintSettingsMenuItem", "&Print Settings",
                "Prints the current decoder settings", &TMain::PrintSettingsMenuItemClick, "Ctrl+P"),
        separator,
        command(&TMain::ExitMenuItem_, "ExitMenuItem", "E&xit", "Exits KEB QOR Programmer software",
                &TMain::ExitMenuItemClick, "Alt+F4")}},
      // "Ed&it": Alt+E moves to the Series list.
      {&TMain::EditMenu_,
       "EditMenu",
       "Ed&it",
       "Edit Menu",
       {undoRedo(TKind::Undo, &TMain::UndoMenuItem_, "UndoMenuItem", "&Undo",
                 "Undoes the last change of the settings or codes", &TMain::UndoMenuItemClick, "Ctrl+Z"),
        undoRedo(TKind::Redo, &TMain::RedoMenuItem_, "RedoMenuItem", "&Redo", "Redoes the change last undone",
                 &TMain::RedoMenuItemClick, "Ctrl+Y; Ctrl+Shift+Z")}},
      {&TMain::CodesMenu_,
       "CodesMenu",
       "&Codes",
       "Codes Menu",
       {setAll(&TMain::SetOP1MenuItem_, "SetOP1MenuItem", "Set all Output &1 to",
               "Sets output 1 for all codes to...", 1),
        setAll(&TMain::SetOP2MenuItem_, "SetOP2MenuItem", "Set all Output &2 to",
               "Sets output 2 for all codes to...", 2),
        command(&TMain::BulkAddMenuItem_, "BulkAddMenuItem", "&Bulk Add",
                "Allows a batch of codes to be added through the KEB", &TMain::BulkAddMenuItemClick),
        command(&TMain::BatchAddMenuItem_, "BatchAddMenuItem", "Batch &Add",
                "Allows a batch of sequential codes to be added", &TMain::BatchAddMenuItemClick),
        command(&TMain::ClearCodesMenuItem_, "ClearCodesMenuItem", "&Clear all codes",
                "Clears all user codes and resets outputs to Disabled", &TMain::ClearCodesMenuItemClick),
        separator,
        command(&TMain::UserListMenuItem_, "UserListMenuItem", "User &List\u2026",
                "Lists the users with their names and notes to find, edit, import and export them",
                &TMain::UserListMenuItemClick, "Ctrl+U")}},
      // The port entries are added at start-up, one per port (TPortMenus).
      {&TMain::ComPortMenu_, "ComPortMenu", "Com&Port", "Select COM Port menu", {}},
      {&TMain::HelpMenu_,
       "HelpMenu",
       "&Help",
       "Help Menu",
       {command(&TMain::HelpContentsMenuItem_, "HelpContentsMenuItem", "&Contents",
                "Displays help information", &TMain::HelpContentsMenuItemClick, "F1"),
        separator,
        command(&TMain::AboutMenuItem_, "AboutMenuItem", "&About",
                "Displays version and copyright information", &TMain::AboutMenuItemClick)}},
  };
  return table;
}

void TMain::BuildMenus() {
  QMenuBar *bar = menuBar();
  bar->setObjectName("MainMenu");
  for (const TMenuHeadingRow &heading : MenuTable()) {
    QMenu *menu = AddMenuHeading(bar, heading.Name, heading.Caption, heading.Hint);
    this->*heading.Menu = menu;
    for (const TMenuItemRow &row : heading.Items)
      BuildMenuItem(menu, row);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { MenuHeadingClick(menu); });
  }
  ComPortPopupMenu_ = new QMenu(this);
  ComPortPopupMenu_->setObjectName("ComPortPopupMenu");
  PortMenus_ = new TPortMenus(ComPortMenu_, ComPortPopupMenu_, this);
  connect(PortMenus_, &TPortMenus::PortChosen, this, &TMain::ComPortMenuItemClick);
}

void TMain::BuildMenuItem(QMenu *heading, const TMenuItemRow &row) {
  using TKind = TMenuItemRow::TKind;
  switch (row.Kind) {
  case TKind::Separator:
    heading->addSeparator();
    return;
  case TKind::SetAllModes:
    BuildSetAllModesMenu(heading, row);
    return;
  case TKind::RecentFiles:
    BuildRecentFilesMenu(heading, row);
    return;
  case TKind::Undo:
  case TKind::Redo:
    BuildUndoMenuItem(heading, row);
    return;
  case TKind::Command:
  case TKind::Preference:
    break;
  }
  QAction *item = AddMenuItem(heading, row.Name, QString::fromUtf8(row.Caption), row.Hint,
                              QKeySequence(QString::fromLatin1(row.Shortcut)));
  this->*row.Item = item;
  // Shortcuts work wherever the focus is in the window, the grid's fields included.
  if (!item->shortcut().isEmpty())
    item->setShortcutContext(Qt::WindowShortcut);
  if (row.Kind == TKind::Command) {
    connect(item, &QAction::triggered, this, row.Click);
    return;
  }
  item->setCheckable(true);
  connect(item, &QAction::toggled, this, [this, &row](bool on) { Preferences_.*row.Preference = on; });
}

// "&Disabled", "&Momentary", "&Toggle" for one output.
void TMain::BuildSetAllModesMenu(QMenu *heading, const TMenuItemRow &row) {
  QMenu *sub = heading->addMenu(row.Caption);
  sub->setObjectName(row.Name);
  sub->menuAction()->setObjectName(row.Name);
  sub->menuAction()->setStatusTip(row.Hint);
  const int output = row.Output;
  for (const TOutputMode mode : SetAllModes) {
    QAction *item = sub->addAction("&" + ModeText(mode));
    item->setStatusTip(QString("Sets output %1 for all codes to %2").arg(output).arg(ModeText(mode)));
    // No busy check: these have no shortcut and change only the model.
    connect(item, &QAction::triggered, this,
            [this, output, mode] { Grid_->SetAllOutputModes(output, mode); });
  }
  this->*row.Item = sub->menuAction();
}

// Its entries come from the preferences at start-up (TRecentFiles).
void TMain::BuildRecentFilesMenu(QMenu *heading, const TMenuItemRow &row) {
  RecentFilesMenu_ = heading->addMenu(QString::fromUtf8(row.Caption));
  RecentFilesMenu_->setObjectName(row.Name);
  RecentFilesMenu_->menuAction()->setObjectName(row.Name);
  RecentFilesMenu_->menuAction()->setStatusTip(row.Hint);
  this->*row.Item = RecentFilesMenu_->menuAction();
}

// The item's text names the step it acts on ("&Undo Clear all codes"); a choice goes through
// the window's command gate, not straight to the stack.
void TMain::BuildUndoMenuItem(QMenu *heading, const TMenuItemRow &row) {
  QUndoStack &stack = Undo_->Stack();
  const QString prefix = QString::fromLatin1(row.Caption);
  QAction *item = row.Kind == TMenuItemRow::TKind::Undo ? stack.createUndoAction(heading, prefix)
                                                        : stack.createRedoAction(heading, prefix);
  disconnect(item, &QAction::triggered, &stack, nullptr);
  heading->addAction(item);
  item->setObjectName(row.Name);
  item->setStatusTip(row.Hint);
  item->setShortcuts(QKeySequence::listFromString(QString::fromLatin1(row.Shortcut)));
  item->setShortcutContext(Qt::WindowShortcut);
  connect(item, &QAction::triggered, this, row.Click);
  this->*row.Item = item;
}

void TMain::BuildParts() {
  Grid_ = new TUserCodeGrid(CodesGroupBox_, Config_, EditingState_, this);
  Panel_ =
      new TSettingsPanel(FormPanel_, OutputSettingsGroupBox_, Series3GroupBox_, Config_, EditingState_, this);
  Grid_->SetNeighbours({GetButton_, Panel_->ControlsBeforeCodes()});
  connect(Panel_, &TSettingsPanel::DecoderTypeSeriesChanged, Grid_, &TUserCodeGrid::FollowDecoder);
  connect(Panel_, &TSettingsPanel::DecoderTypeSeriesChanged, this, &TMain::FollowDecoder);
  connect(Grid_, &TUserCodeGrid::AllOutputModesSet, this,
          [this](int output) { RecordStep(SetAllOutputStepText(output)); });
  connect(Grid_, &TUserCodeGrid::AllCodesCleared, this,
          [this] { RecordStep(StepText(TConfigStep::ClearAllCodes)); });
}

// Output 2 exists on a QOR2 only; settings can be programmed into series 2 and 3 only ("Send
// Users Only" stays as it is).
void TMain::FollowDecoder() {
  SetOP2MenuItem_->setEnabled(Config_.IsQOR2());
  const bool programmable = !Config_.IsSeries1();
  SendSettingsButton_->setEnabled(programmable);
  SendButton_->setEnabled(programmable);
}

// Buttons, identity controls and management code first, then the three groups with the order
// their own parts gave their controls.
void TMain::SetTopLevelTabOrder() {
  std::vector<QWidget *> order(LinkButtons_.begin(), LinkButtons_.end());
  for (QWidget *control : Panel_->IdentityControls())
    order.push_back(control);
  for (QGroupBox *group : {OutputSettingsGroupBox_, Series3GroupBox_, CodesGroupBox_}) {
    std::vector<QWidget *> inside;
    for (QWidget *w = group->nextInFocusChain(); w != group; w = w->nextInFocusChain())
      if (group->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) &&
          std::find(inside.begin(), inside.end(), w) == inside.end())
        inside.push_back(w);
    order.insert(order.end(), inside.begin(), inside.end());
  }
  for (std::size_t i = 1; i < order.size(); ++i)
    QWidget::setTabOrder(order[i - 1], order[i]);
}

// --- Start-up and close ---

QStringList TMain::ListPorts() const {
  if (Options_.Ports)
    return *Options_.Ports;
  QStringList ports;
  try {
    EnumComPorts(ports);
  } catch (const std::exception &) {
    // A failed enumeration leaves the list as it was: no ports.
  }
  return ports;
}

void TMain::SelectRememberedPrinter() {
  SelectedPrinter_ = StartPrinterName(Preferences_.SettingsPrinter, QPrinterInfo::defaultPrinterName(),
                                      QPrinterInfo::availablePrinterNames());
}

bool TMain::SelectedPrinterIsPortrait() const {
  if (SelectedPrinter_.isEmpty())
    return true;
  const QPrinter printer(QPrinterInfo::printerInfo(SelectedPrinter_));
  return printer.pageLayout().orientation() == QPageLayout::Portrait;
}

void TMain::BuildPortMenus(const QStringList &listed) {
  QStringList ports;
  for (QString port : listed)
    ports.push_back(port.remove('&'));
  QString remembered = Preferences_.ComPort;
  if (!ports.contains(remembered, Qt::CaseInsensitive))
    remembered = PortToOfferFirst(ports);

  PortMenus_->Build(ports);
  const auto chosen = std::find_if(ports.begin(), ports.end(), [&remembered](const QString &port) {
    return port.compare(remembered, Qt::CaseInsensitive) == 0;
  });
  ComPortMenuItemClick(*chosen);
}

// With no port remembered, a USB serial adapter is far likelier to be the KEB than the serial
// port built into a laptop, which is often listed first.
QString TMain::PortToOfferFirst(const QStringList &ports) {
  const auto usb =
      std::find_if(ports.begin(), ports.end(), [](const QString &port) { return IsUsbSerialPort(port); });
  return usb != ports.end() ? *usb : ports.first();
}

void TMain::ShowNoPorts() {
  for (QPushButton *button : LinkButtons_)
    button->setEnabled(false);
  BulkAddMenuItem_->setEnabled(false);
  ComPortMenu_->menuAction()->setEnabled(false);
  ComPortMenu_->setEnabled(false);
  ShowPortName(NoComPortsText);
}

void TMain::closeEvent(QCloseEvent *event) {
  // A Get or Send runs inside this window's call stack; the window can't go away under it.
  if (!BeginCommand() || !MayCloseWithChanges()) {
    event->ignore();
    return;
  }
  StorePreferences();
  event->accept();
}

bool TMain::MayCloseWithChanges() {
  if (!HasUnsavedChanges())
    return true;
  switch (MessageBoxes().Show(this, SaveBeforeClosingQuestion, ApplicationTitle,
                              IMessageBoxes::TIcon::Question, IMessageBoxes::TButtons::YesNoCancel)) {
  case IMessageBoxes::TAnswer::Yes:
    return SaveSettings(); // a cancelled or failed save keeps the window open
  case IMessageBoxes::TAnswer::No:
    return true;
  default:
    return false;
  }
}

void TMain::MarkInStep(bool settings, bool users) {
  TDecoderConfiguration inStep = Config_;
  if (!settings)
    inStep.Settings = InStep_.Settings;
  if (!users)
    inStep.UserCodes = InStep_.UserCodes;
  InStep_ = std::move(inStep);
  ShowTitle();
}

void TMain::ShowTitle() {
  setWindowTitle(MainWindowTitle(CurrentFile_, Config_.Names, MainCaption));
  setWindowFilePath(CurrentFile_);
  setWindowModified(HasUnsavedChanges());
}

void TMain::StorePreferences() {
  Preferences_.ComPort = StoredComPort();
  Preferences_.RecentFiles = RecentFiles_->Files();
  // With no printer installed at all, the saved choice stays for when it comes back.
  if (!SelectedPrinter_.isEmpty())
    Preferences_.SettingsPrinter = SelectedPrinter_;
  TPreferencesStore().WriteAll(Preferences_);
}

// A port given for this run only (the virtual decoder's) does not replace the user's choice.
QString TMain::StoredComPort() const {
  const QString port = QString::fromStdString(ComPort.Port());
  const bool overridden =
      !Options_.RememberedPortOverride.isEmpty() && port == Options_.RememberedPortOverride;
  return overridden && !SavedComPort_.isEmpty() ? SavedComPort_ : port;
}

// --- Status bar and hints ---

bool TMain::event(QEvent *event) {
  if (event->type() == QEvent::StatusTip) {
    CurrentHint_ = static_cast<QStatusTipEvent *>(event)->tip();
    // A running operation's description stays until the operation ends.
    if (IsIdle())
      StatusPanel0_->setText(CurrentHint_);
    return true;
  }
  return QMainWindow::event(event);
}

bool TMain::eventFilter(QObject *watched, QEvent *event) {
  if (watched == StatusBar_ && event->type() == QEvent::MouseButtonRelease) {
    const auto *mouse = static_cast<QMouseEvent *>(event);
    StatusBarMouseUp(mouse->position().toPoint(), mouse->button());
  }
  return QMainWindow::eventFilter(watched, event);
}

void TMain::StatusBarMouseUp(const QPoint &position, Qt::MouseButton button) {
  if (button == Qt::RightButton && position.x() > StatusPanel0Width && ComPortMenu_->isEnabled())
    ComPortPopupMenu_->popup(QCursor::pos());
}

void TMain::SetStatusText(const QString &text) {
  StatusPanel0_->setText(text);
  // A long report is cut at the panel's edge; the whole of it shows when pointed at.
  StatusPanel0_->setToolTip(text);
  StatusPanel0_->repaint();
}

void TMain::RestoreStatusText() {
  StatusPanel0_->setText(CurrentHint_);
  StatusPanel0_->setToolTip(QString());
}

void TMain::ShowPortName(const QString &text) {
  StatusPanel1_->setFont(FontToFit(font(), text, StatusPanel1_->contentsRect().width()));
  StatusPanel1_->setText(text);
  StatusPanel1_->repaint();
}

void TMain::ComPortAfterOpen() {
  ShowPortName(PortDisplayName(QString::fromStdString(ComPort.Port())) + ConnectedSuffix);
}

void TMain::ComPortAfterClose() {
  ShowPortName(PortDisplayName(QString::fromStdString(ComPort.Port())));
}

// A choice while a Get or Send runs is ignored: the check marks go back to the port in use.
void TMain::ComPortMenuItemClick(const QString &port) {
  if (IsIdle()) {
    ComPort.SetPort(port.toStdString());
    ShowPortName(PortDisplayName(port));
  }
  PortMenus_->ShowChosen(QString::fromStdString(ComPort.Port()));
}

// --- Exit checks ---

bool TMain::RunExitCheck(QWidget *focused) {
  if (!focused)
    return true;
  return Grid_->RunExitCheck(focused) && Panel_->RunExitCheck(focused);
}

// The focused controls whose exit check a menu heading runs first.
bool TMain::HasExitCheck(const QWidget *focused) const {
  return Grid_->HasExitCheck(focused) || Panel_->HasExitCheck(focused);
}

bool TMain::BeginCommand() {
  return IsIdle() && FocusedFieldAccepts(focusWidget());
}

bool TMain::FocusedFieldAccepts(QWidget *focused) {
  if (!focused || !HasExitCheck(focused) || RunExitCheck(focused)) {
    // What the field held is stored: a step of its own, before the command's.
    Undo_->EndFieldEdit(focused);
    return true;
  }
  if (!RefusedField_.isEmpty())
    SetStatusText(RefusedField_ + " holds the command back: " + RefusedRule_);
  return false;
}

void TMain::ShowRefusal(const QString &field, const QString &rule) {
  RefusedField_ = field;
  RefusedRule_ = rule;
  SetStatusText(field + " is not taken: " + rule);
  WatchRefusedField();
}

// The refusing field is the editing state's refused field while the refusal is made.
void TMain::WatchRefusedField() {
  disconnect(RefusedFieldWatch_);
  RefusedFieldWidget_ = EditingState_.RefusedField;
  auto *edit = qobject_cast<QLineEdit *>(RefusedFieldWidget_);
  if (!edit)
    return;
  RefusedFieldWatch_ = connect(edit, &QLineEdit::textChanged, this, [this, edit] {
    if (Grid_->HoldsAcceptableCode(edit) || Panel_->HoldsAcceptableCode(edit))
      ClearRefusal();
  });
}

void TMain::ClearRefusal() {
  disconnect(RefusedFieldWatch_);
  RefusedFieldWidget_ = nullptr;
  if (StatusPanel0_->text() == RefusedField_ + " is not taken: " + RefusedRule_ ||
      StatusPanel0_->text() == RefusedField_ + " holds the command back: " + RefusedRule_)
    RestoreStatusText();
}

void TMain::MenuHeadingClick(QMenu *menu) {
  if (FocusedFieldAccepts(QApplication::focusWidget()))
    return;
  // The field refused its entry and keeps the focus: no command runs on top of it.
  QMetaObject::invokeMethod(menu, &QMenu::close, Qt::QueuedConnection);
}

// --- Get and Send ---

namespace {

// Why an operation failed, for its journal entry: the message it showed.
std::string LinkFailureText(TLinkResult result, const TMainLinkHost &host) {
  if (!host.MessageShown().empty())
    return host.MessageShown();
  return result == lrCancelled ? "Cancelled" : "Failed";
}

// Every successful Get keeps a backup of what it read.
TLinkResult GetWithBackup(TDecoderConfiguration &config, IComPort &port, IClock &clock, ILinkHost &host,
                          bool settings, bool users, const TSendSafeguards &, const TSendRequest &) {
  return GetFromDecoder(config, port, clock, host, settings, users, true);
}

// A Send keeps the changes made at the decoder since the window's origin.
TLinkResult SendChanges(TDecoderConfiguration &config, IComPort &port, IClock &clock, ILinkHost &host,
                        bool settings, bool users, const TSendSafeguards &safeguards,
                        const TSendRequest &request) {
  return SendToDecoder(config, port, clock, host, settings, users, safeguards, request);
}

} // namespace

const std::array<TMain::TLinkButton, 6> &TMain::LinkButtonTable() {
  static const std::array<TLinkButton, 6> table{{
      {"GetButton", "&Get Settings && Users", "Gets User Codes and Settings from QOR", QRect(4, 4, 117, 25),
       "Getting Settings and User Codes from QOR", &GetWithBackup, true, true, &TMain::GetButton_,
       TConfigStep::Get},
      {"GetSettingsButton", "Get Settings Only", "Gets Settings from QOR", QRect(134, 4, 117, 25),
       "Getting Settings from QOR", &GetWithBackup, true, false, &TMain::GetSettingsButton_,
       TConfigStep::GetSettings},
      {"GetUsersButton", "Get Users Only", "Gets User Codes from QOR", QRect(264, 4, 117, 25),
       "Getting User Codes from QOR", &GetWithBackup, false, true, &TMain::GetUsersButton_,
       TConfigStep::GetUsers},
      {"SendButton", "&Send Settings && Users", "Sends User Codes and Settings to QOR", QRect(4, 35, 117, 25),
       "Sending Settings and User Codes to QOR", &SendChanges, true, true, &TMain::SendButton_,
       TConfigStep::Send},
      {"SendSettingsButton", "Send Settings Only", "Sends Settings to QOR", QRect(134, 35, 117, 25),
       "Sending Settings to QOR", &SendChanges, true, false, &TMain::SendSettingsButton_,
       TConfigStep::SendSettings},
      {"SendUsersButton", "Send Users Only", "Sends User Codes to QOR", QRect(264, 35, 117, 25),
       "Sending User Codes to QOR", &SendChanges, false, true, &TMain::SendUsersButton_,
       TConfigStep::SendUsers},
  }};
  return table;
}

void TMain::SendUsersButtonClick() {
  SendUsersButton_->click();
}

void TMain::RunLinkButton(const TLinkButton &row) {
  QPushButton *button = this->*row.Control;
  if (!IsIdle() || !button->isEnabled())
    return;
  // The field being edited is committed or refused before anything is sent or replaced.
  QWidget *focused = focusWidget();
  if (focused == button)
    focused = FocusBeforeButton_;
  if (focused != button && !FocusedFieldAccepts(focused))
    return;
  SetStatusText(row.StatusText);
  button->setFocus(Qt::OtherFocusReason);

  TMainLinkHost host({this, ProgressBar_, StatusPanel0_, [this] { return CurrentHint_; },
                      [this] { ShowModel(); }, Preferences_.ReviewBeforeSend, Options_.ReviewSend,
                      [this](TDecoderConfiguration &backup, bool withUsers, TBackupKind kind) {
                        History_->NameBackup(backup, withUsers, kind, Config_);
                      }},
                     CurrentBackupsFolder());
  IComPort &port = Options_.LinkPort ? *Options_.LinkPort : static_cast<IComPort &>(ComPort);
  IClock &clock = Options_.LinkClock ? *Options_.LinkClock : static_cast<IClock &>(SystemClock_);
  // A part the user had not changed stays in step whatever identification did to it.
  const bool settingsInStep = row.Settings || Config_.Settings == InStep_.Settings;
  const bool usersInStep = row.Users || Config_.UserCodes == InStep_.UserCodes;
  const TSendRequest request{.Origin = SendOrigin()};
  const TDecoderConfiguration saved = InStep_;
  const TDecoderConfiguration edited = Config_;
  const TLinkResult result =
      row.Operation(Config_, port, clock, host, row.Settings, row.Users, SendSafeguards(), request);
  const bool ok = result == lrOK;
  if (ok) {
    const bool got = row.Operation == &GetWithBackup;
    // What a Get brings is the decoder's, not the file's: a Save asks where it goes.
    if (got)
      CurrentFile_.clear();
    // Whose decoder a Get read: its names and users' texts come before the window counts as in step.
    const std::optional<QString> recognised = History_->TakeRecognitionInto(Config_);
    if (recognised)
      ShowModel();
    MarkInStep(settingsInStep, usersInStep);
    // What the decoder now holds (a Send took over the changes it kept there).
    Origin_ = Config_;
    if (got)
      SetStatusText(GetReadText(Config_, row.Settings, row.Users) +
                    (recognised ? ". " + *recognised : QString()));
    else
      host.ShowLastPhase();
  }
  // Also a failed Get may have changed the identity.
  // A Send's origin is what the decoder holds now, whatever is undone.
  const bool changed = Undo_->Record(StepText(row.Step), ReplacesConfiguration(row.Step));
  if (ok && changed && ReplacesConfiguration(row.Step) && UnsavedEditsLost(saved, edited, Config_))
    SetStatusText(QString(UnsavedChangesReplacedText) + " " + StatusPanel0_->text());
  RecordLinkOperation(row, result, host, QString::fromStdString(port.PortName()));
  // Disabling the window took the focus away; it goes back to the button, as before the run.
  if (button->isEnabled())
    button->setFocus(Qt::OtherFocusReason);
}

// The journal's entry of a Get or Send; one that cannot be written is said after the status.
void TMain::RecordLinkOperation(const TLinkButton &row, TLinkResult result, const TMainLinkHost &host,
                                const QString &port) {
  const std::string failure = result == lrOK ? std::string() : LinkFailureText(result, host);
  const bool written = row.Operation == &GetWithBackup
                           ? History_->RecordGet(port, Config_, failure, host.BackupWritten())
                           : History_->RecordSend(port, Config_, host.PlanSummary(), failure,
                                                  Preferences_.VerifyAfterSend, host.BackupWritten());
  if (!written)
    SetStatusText(WithJournalFailure(StatusPanel0_->text(), false));
}

TSendSafeguards TMain::SendSafeguards() const {
  return {Preferences_.BackupBeforeSend, true, Preferences_.VerifyAfterSend};
}

QString TMain::CurrentBackupsFolder() const {
  return Options_.BackupsFolder.isEmpty() ? BackupsFolder() : Options_.BackupsFolder;
}

void TMain::DecoderDetailsMenuItemClick() {
  if (BeginCommand() && TDecoderDetails::Execute(this, Config_.Names)) {
    ShowModel();
    RecordStep(StepText(TConfigStep::DecoderDetails));
  }
}

void TMain::ShowModel() {
  const TConfigUndo::THeldEdits redrawing(*Undo_);
  Panel_->ShowModel();
  Grid_->CodesScrollBarChange();
  ShowTitle();
}

void TMain::RecordStep(const QString &text) {
  Undo_->Record(text);
}

// The identity goes with the settings: a Get of the settings identifies the decoder too.
void TMain::UndoMenuItemClick() {
  if (BeginCommand())
    Undo_->Undo();
}

void TMain::RedoMenuItemClick() {
  if (BeginCommand())
    Undo_->Redo();
}

// --- File commands ---

QString TMain::AskSavePath(const QString &previousPath) {
  if (Options_.AskSavePath)
    return Options_.AskSavePath(this, previousPath);
  QFileDialog dialog(this, "Save Settings", QFileInfo(previousPath).path(), SettingsFileFilter);
  dialog.setObjectName("SettingsSaveDialog");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (!previousPath.isEmpty())
    dialog.selectFile(previousPath);
  return ChosenFile(dialog);
}

QString TMain::AskOpenPath() {
  if (Options_.AskOpenPath)
    return Options_.AskOpenPath(this);
  return AskSettingsFileToOpen(this, "Load Settings", QString());
}

void TMain::RestoreBackupMenuItemClick() {
  HistoryMenuItemClick();
}

void TMain::HistoryMenuItemClick() {
  if (!BeginCommand())
    return;
  THistoryHost host{[this]() -> const TDecoderConfiguration & { return Config_; },
                    [this](const QString &backup) { return RestoreFromBackup(backup); }, Options_.OpenFolder};
  THistoryForm form(this, History_->Folder(), History_->Decoders(), std::move(host));
  form.exec();
}

bool TMain::RestoreFromBackup(const QString &path) {
  const TDecoderConfiguration saved = InStep_;
  const TDecoderConfiguration edited = Config_;
  if (!ReadSettingsReporting(path))
    return false;
  // A backup is in step with no file and no decoder: the window counts as changed (unless it
  // now holds exactly what a fresh window does, which there is nothing to save of). Nor is it a
  // file to save over: the window has no current file after it.
  InStep_ = TDecoderConfiguration();
  Origin_.reset();
  CurrentFile_.clear();
  ShowModel();
  const bool replaced =
      Undo_->Record(StepText(TConfigStep::RestoreBackup)) && UnsavedEditsLost(saved, edited, Config_);
  const QString restored = "Restored " + QFileInfo(path).fileName();
  SetStatusText(WithJournalFailure(replaced ? UnsavedChangesReplacedText + (" " + restored) : restored,
                                   History_->RecordRestore(Config_, path)));
  return true;
}

void TMain::SaveSettingsMenuItemClick() {
  if (BeginCommand())
    SaveSettings();
}

void TMain::SaveSettingsAsMenuItemClick() {
  if (BeginCommand())
    SaveSettingsAs();
}

void TMain::RecentFileMenuItemClick(const QString &path) {
  if (!BeginCommand())
    return;
  if (!QFileInfo::exists(path)) {
    MessageBoxes().Show(this, MissingRecentFileMessage(path), ApplicationTitle, IMessageBoxes::TIcon::Warning,
                        IMessageBoxes::TButtons::OK);
    RecentFiles_->Remove(path);
    return;
  }
  LoadSettingsFromFile(path);
}

// True when the file was written.
bool TMain::SaveSettings() {
  return CurrentFile_.isEmpty() ? SaveSettingsAs() : WriteSettingsTo(CurrentFile_);
}

bool TMain::SaveSettingsAs() {
  QString path = AskSavePath(CurrentFile_.isEmpty() ? LastSavePath_ : CurrentFile_);
  if (path.isEmpty())
    return false;
  path = CompleteSettingsFileName(path);
  LastSavePath_ = path;
  if (QFileInfo::exists(path) &&
      MessageBoxes().Show(this, SettingsOverwriteQuestion, SettingsOverwriteCaption,
                          IMessageBoxes::TIcon::Question,
                          IMessageBoxes::TButtons::YesNo) != IMessageBoxes::TAnswer::Yes)
    return false;
  return WriteSettingsTo(path);
}

bool TMain::WriteSettingsTo(const QString &path) {
  switch (WriteSettingsFile(path, Config_)) {
  case TSaveResult::Saved:
    PrintSession_->SettingsFileName = path;
    CurrentFile_ = path;
    RecentFiles_->Add(path);
    MarkInStep(true, true);
    SetStatusText(SavedToText(path));
    return true;
  case TSaveResult::OpenFailed:
    MessageBoxes().Error(this, SettingsOpenForWritingError, SettingsErrorCaption);
    break;
  case TSaveResult::WriteFailed:
    MessageBoxes().Error(this, SettingsWriteError, SettingsErrorCaption);
    break;
  }
  return false;
}

void TMain::LoadSettingsMenuItemClick() {
  if (!BeginCommand())
    return;
  const QString path = AskOpenPath();
  if (!path.isEmpty())
    LoadSettingsFromFile(path);
}

bool TMain::ReadSettingsReporting(const QString &path) {
  switch (ReadSettingsFile(path, Config_)) {
  case TLoadResult::Loaded:
    return true;
  case TLoadResult::OpenFailed:
    MessageBoxes().Error(this, SettingsOpenForReadingMessage(path), ApplicationTitle);
    return false;
  case TLoadResult::NoHeader:
  case TLoadResult::TooLarge:
    MessageBoxes().Error(this, NotASettingsFileMessage(path), ApplicationTitle);
    return false;
  }
  return false;
}

void TMain::LoadSettingsFromFile(const QString &path, TConfigStep step) {
  const TDecoderConfiguration saved = InStep_;
  const TDecoderConfiguration edited = Config_;
  if (!ReadSettingsReporting(path))
    return;
  MarkInStep(true, true);
  // A file is what the user wants the decoder to hold, not what a decoder was seen to hold: a
  // Send after Load or Restore writes it as it stands (the review shows what it erases).
  Origin_.reset();
  PrintSession_->SettingsFileName = path;
  CurrentFile_ = path;
  RecentFiles_->Add(path);
  ShowModel();
  if (Undo_->Record(StepText(step)) && UnsavedEditsLost(saved, edited, Config_))
    SetStatusText(UnsavedChangesReplacedText);
}

// --- Compare with Decoder ---

void TMain::CompareMenuItemClick() {
  // The field being edited is committed or refused first: the comparison reads the model.
  if (!BeginCommand())
    return;
  SetStatusText("Comparing Settings and User Codes with QOR");
  // The window's configuration is not changed, so there is nothing to redraw.
  TMainLinkHost host({this, ProgressBar_, StatusPanel0_, [this] { return CurrentHint_; }, {}});
  IComPort &port = Options_.LinkPort ? *Options_.LinkPort : static_cast<IComPort &>(ComPort);
  IClock &clock = Options_.LinkClock ? *Options_.LinkClock : static_cast<IClock &>(SystemClock_);
  const TDecoderComparison comparison = CompareWithDecoder(Config_, port, clock, host);
  const bool written = History_->RecordCompare(
      QString::fromStdString(port.PortName()), Config_, static_cast<int>(comparison.Differences.size()),
      comparison.Result == lrOK ? std::string() : LinkFailureText(comparison.Result, host));
  if (!written)
    SetStatusText(WithJournalFailure(StatusPanel0_->text(), false));
  if (comparison.Result == lrOK)
    ShowComparison(this, comparison.Differences);
}

// --- The other commands ---

void TMain::PrintSettingsMenuItemClick() {
  if (!BeginCommand())
    return;
  PrintSession_->LastPdfFile.clear();
  PrintSession_->BackupsFolder = CurrentBackupsFolder();
  if (TPrintForm::Execute(this, Config_, Preferences_.Print, SelectedPrinter_, Options_.PrintHooks,
                          PrintSession_.get()) &&
      !PrintSession_->LastPdfFile.isEmpty())
    SetStatusText(QString("Report written to %1").arg(QDir::toNativeSeparators(PrintSession_->LastPdfFile)));
}

void TMain::ExitMenuItemClick() {
  if (IsIdle())
    close();
}

TCodeEntryHost TMain::CodeEntryHost() {
  return {[this](const QString &topic) { ShowHelpTopic(topic); },
          [this](const QString &text) { SetStatusText(text); }, [this] { RestoreStatusText(); },
          [this] {
            Grid_->CodesScrollBarChange();
            ShowTitle();
          }};
}

void TMain::BulkAddMenuItemClick() {
  if (!BulkAddMenuItem_->isEnabled() || !BeginCommand())
    return;
  ::BulkAddMenuItemClick(this, Config_, ComPort, CodeEntryHost());
  RecordStep(StepText(TConfigStep::BulkAdd));
}

void TMain::BatchAddMenuItemClick() {
  if (!BeginCommand())
    return;
  ::BatchAddMenuItemClick(this, Config_, CodeEntryHost());
  RecordStep(StepText(TConfigStep::BatchAdd));
}

void TMain::ClearCodesMenuItemClick() {
  if (BeginCommand())
    Grid_->ClearAllCodesWithQuestion();
}

void TMain::UserListMenuItemClick() {
  // The field being edited is committed or refused before the list shows the users.
  if (!BeginCommand())
    return;
  TUserList::TOptions options;
  options.ShowStatus = [this](const QString &text) { SetStatusText(text); };
  const TUserList::TResult result = TUserList::Execute(this, Config_, options);
  if (result == TUserList::TResult::Cancelled)
    return;
  Grid_->CodesScrollBarChange();
  ShowTitle();
  RecordStep(
      StepText(result == TUserList::TResult::Imported ? TConfigStep::ImportCsv : TConfigStep::UserList));
}

void TMain::HelpContentsMenuItemClick() {
  if (IsIdle())
    ShowHelpTopic(HelpDefaultTopic);
}

void TMain::ShowHelpTopic(const QString &topic) {
  if (!Help_.ShowTopic(topic, this))
    MessageBoxes().Error(this, QString("Unable to show the help page '%1'.").arg(Help_.PagePath(topic)),
                         "Error");
}

void TMain::AboutMenuItemClick() {
  if (!IsIdle())
    return;
  TAboutBox box(this);
  box.move(x() + (width() - box.width()) / 2, y() + (height() - box.height()) / 2);
  box.exec();
}
