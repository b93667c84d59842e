#pragma once

#include "link/CPort.h"
#include "link/DecoderLink.h"
#include "link/LinkHost.h"
#include "model/DecoderConfiguration.h"
#include "ui/ConfigUndo.h"
#include "ui/EditingState.h"
#include "ui/HelpViewer.h"
#include "ui/PortMenus.h"
#include "ui/Preferences.h"
#include "ui/Print.h"

#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QUrl>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class TRecentFiles;
class TSettingsPanel;
class TWindowShortcuts;
struct TCodeEntryHost;
class TUserCodeGrid;
class TMainLinkHost;
class TWindowHistory;

// What start-up takes from outside the window. The defaults are those of a normal run; tests
// put in their own port list, dialogs, help opener and serial port.
struct TMainOptions {
  // Command-line arguments after the program's name; the first is a settings file to load.
  QStringList Arguments;
  // The serial ports to offer instead of those EnumComPorts lists.
  std::optional<QStringList> Ports;
  // Taken as the remembered port when not empty (the KEBQOR_PORT environment variable).
  QString RememberedPortOverride;

  QString HelpFileName = "KEBQOR.CHM";
  QString HelpFolder; // empty: the pages installed with the program (HelpFolder())
  THelpViewer::TOpener HelpOpener;

  // File dialogs: return the chosen path, or an empty text when the user cancels.
  std::function<QString(QWidget *owner, const QString &previousPath)> AskSavePath;
  std::function<QString(QWidget *owner)> AskOpenPath;
  // Opens the backups folder in the file manager for the History window; empty: the system's.
  std::function<bool(const QUrl &)> OpenFolder;
  // Where backups are kept; empty: the user's backups folder.
  QString BackupsFolder;

  // The print dialog's platform dialogs (printer set-up, font, PDF file); empty: the system's.
  TPrintFormHooks PrintHooks;

  // The review before a Send; empty: the "Review Send" dialog.
  std::function<ILinkHost::TReviewAnswer(QWidget *owner, const ILinkHost::TSendReview &review)> ReviewSend;

  // Get and Send talk through this port and clock instead of ComPort and the real clock.
  IComPort *LinkPort = nullptr;
  IClock *LinkClock = nullptr;
};

// The main window: one decoder configuration with the Get and Send buttons, the settings panel,
// the user code grid, menus, status bar and progress bar. It owns the configuration, the
// serial port and the preferences for the whole run.
class TMain : public QMainWindow {
  Q_OBJECT
public:
  explicit TMain(TMainOptions options = {}, QWidget *parent = nullptr);
  ~TMain() override;

  // --- What the other windows use ---
  TDecoderConfiguration &Config() { return Config_; }
  TEditingState &EditingState() { return EditingState_; }
  TComPort ComPort;
  TPrintPreferences &PrintPreferences() { return Preferences_.Print; }
  // The printer chosen for reports (empty when none is installed); the print dialog may change it.
  const QString &SelectedPrinter() const { return SelectedPrinter_; }
  void SetSelectedPrinter(const QString &name) { SelectedPrinter_ = name; }
  TUserCodeGrid &Grid() { return *Grid_; }
  TSettingsPanel &Panel() { return *Panel_; }
  THelpViewer &Help() { return Help_; }
  // Shows a help topic ("::/BatchAdd.htm", "::/BulkAdd.htm", empty for the contents); reports
  // a missing page.
  void ShowHelpTopic(const QString &topic);
  // The busy rule: false while a Get or Send runs (the window is disabled then).
  bool IsIdle() const { return isEnabled(); }
  // Where every command that reads or replaces the configuration starts (menu item, shortcut,
  // button, closing the window): the busy rule, then the focused field's exit check, so that
  // a code being typed is stored first. False when the command must not run; a refusing field
  // keeps the focus and status panel 0 says which field holds the command back and why.
  bool BeginCommand();
  // The configuration differs from what was last loaded, saved, got or sent.
  bool HasUnsavedChanges() const { return !(Config_ == InStep_); }
  // After a command changed the configuration: one undo step, named `text` ("Get", "Batch
  // Add"), from the configuration as of the last step to this one; nothing when they are equal.
  void RecordStep(const QString &text);
  // Redraws the grid, the settings panel and the title from the model (after a change of the
  // model).
  void ShowModel();
  // The settings file the configuration was last loaded from or saved to; empty for one from a
  // Get, a backup or a new start. Save writes to it.
  const QString &CurrentFile() const { return CurrentFile_; }
  // The window's shortcuts, which work wherever the focus is (WindowShortcuts.h).
  TWindowShortcuts &Shortcuts() { return *Shortcuts_; }
  // Status panel 0: the description of a running operation, then back to the current hint.
  void SetStatusText(const QString &text);
  void RestoreStatusText();
  const QString &CurrentHint() const { return CurrentHint_; }
  // What the decoder was last seen to hold: the configuration after the last Get or successful
  // Send; nullptr before any and after a Load or Restore (a file is sent as it stands). A Send
  // keeps what was changed at the decoder since then.
  const TDecoderConfiguration *SendOrigin() const { return Origin_ ? &*Origin_ : nullptr; }
  // What printing keeps for the run: the chosen printer's paper, tray and duplex, and where
  // the last PDF report went.
  TPrintSession &PrintSession() { return *PrintSession_; }

  // The port entries, in port list order; entry i of one menu stands for the port of entry i
  // of the other.
  const std::vector<QAction *> &ComPortMenuItems() const { return PortMenus_->MenuItems(); }
  const std::vector<QAction *> &ComPortPopupItems() const { return PortMenus_->PopupItems(); }

public slots:
  void LoadSettingsMenuItemClick();
  // Writes to the current file without asking; without one it asks as Save As does.
  void SaveSettingsMenuItemClick();
  void SaveSettingsAsMenuItemClick();
  // A file of File > Recent Files: loaded, or taken off the list with a message when it is gone.
  void RecentFileMenuItemClick(const QString &path);
  // Opens the History window, where a backup is chosen and restored.
  void RestoreBackupMenuItemClick();
  // Reads a settings file into the configuration, one undo step; reports a file that can't be
  // opened.
  void LoadSettingsFromFile(const QString &path, TConfigStep step = TConfigStep::LoadSettings);
  void PrintSettingsMenuItemClick();
  // Reads the decoder without changing the configuration and shows how the two differ.
  void CompareMenuItemClick();
  // Edits the site's and the decoder's names and the note.
  void DecoderDetailsMenuItemClick();
  // The History window: the decoders read and sent to, their entries and backups.
  void HistoryMenuItemClick();
  void ExitMenuItemClick();
  void UndoMenuItemClick();
  void RedoMenuItemClick();
  void BulkAddMenuItemClick();
  void BatchAddMenuItemClick();
  void ClearCodesMenuItemClick();
  void UserListMenuItemClick();
  void ComPortMenuItemClick(const QString &port);
  void HelpContentsMenuItemClick();
  void AboutMenuItemClick();

  // "Send Users Only", as a click on its button.
  void SendUsersButtonClick();

  void ComPortAfterOpen();
  void ComPortAfterClose();

protected:
  bool event(QEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void closeEvent(QCloseEvent *event) override;

private:
  using TLinkOperation = TLinkResult (*)(TDecoderConfiguration &, IComPort &, IClock &, ILinkHost &, bool,
                                         bool, const TSendSafeguards &, const TSendRequest &);
  // One Get or Send button: its place, texts and what it runs.
  struct TLinkButton {
    const char *Name;
    const char *Caption;
    const char *Hint;
    QRect Place;
    const char *StatusText;
    TLinkOperation Operation;
    bool Settings;
    bool Users;
    QPushButton *TMain::*Control;
    TConfigStep Step;
  };
  static const std::array<TLinkButton, 6> &LinkButtonTable();
  // The main menu's headings and items, in menu order.
  struct TMenuItemRow;
  struct TMenuHeadingRow;
  static const std::vector<TMenuHeadingRow> &MenuTable();
  void BuildMenuItem(QMenu *heading, const TMenuItemRow &row);
  void BuildSetAllModesMenu(QMenu *heading, const TMenuItemRow &row);
  void BuildRecentFilesMenu(QMenu *heading, const TMenuItemRow &row);
  void BuildUndoMenuItem(QMenu *heading, const TMenuItemRow &row);

  void BuildForm();
  void BuildButtons();
  void BuildGroupBoxes();
  void BuildStatusBar();
  void BuildMenus();
  void BuildParts();
  void SetTopLevelTabOrder();
  QStringList ListPorts() const;
  void SelectRememberedPrinter();
  bool SelectedPrinterIsPortrait() const;
  void BuildPortMenus(const QStringList &ports);
  static QString PortToOfferFirst(const QStringList &ports);
  void ShowNoPorts();
  void StorePreferences();
  TCodeEntryHost CodeEntryHost();
  QString StoredComPort() const;

  void RunLinkButton(const TLinkButton &button);
  void RecordLinkOperation(const TLinkButton &row, TLinkResult result, const TMainLinkHost &host,
                           const QString &port);
  bool RunExitCheck(QWidget *focused);
  bool HasExitCheck(const QWidget *focused) const;
  void FollowDecoder();
  bool FocusedFieldAccepts(QWidget *focused);
  void ShowRefusal(const QString &field, const QString &rule);
  void MenuHeadingClick(QMenu *menu);
  // What a close with unsaved changes asks; true when the window may close.
  bool MayCloseWithChanges();
  // The parts of the configuration that now match a file or the decoder.
  void MarkInStep(bool settings, bool users);
  void StatusBarMouseUp(const QPoint &position, Qt::MouseButton button);
  void ShowPortName(const QString &text);
  QString AskSavePath(const QString &previousPath);
  QString AskOpenPath();
  // Loads a backup as Load does, names and notes included; the window then counts as changed
  // and the journal has a Restore entry. False when it could not be read (reported).
  bool RestoreFromBackup(const QString &path);
  // Reads a settings file into the configuration; reports one that cannot be read.
  bool ReadSettingsReporting(const QString &path);
  QString CurrentBackupsFolder() const;
  TSendSafeguards SendSafeguards() const;
  bool SaveSettings();
  bool SaveSettingsAs();
  bool WriteSettingsTo(const QString &path);
  // Reads a settings file into the configuration; false (reported) when it could not be read.
  // The file name, the names and the unsaved-changes mark; runs after every change of the model.
  void ShowTitle();
  // A refusal in status panel 0 goes as soon as its field holds a code it takes, or is left.
  void WatchRefusedField();
  void ClearRefusal();

  TMainOptions Options_;
  TDecoderConfiguration Config_;
  TDecoderConfiguration InStep_;                // as last loaded, saved, got or sent
  std::optional<TDecoderConfiguration> Origin_; // see SendOrigin()
  TConfigUndo *Undo_ = nullptr;                 // owned by this window (QObject parent)
  TEditingState EditingState_;
  TPreferences Preferences_;
  QString SelectedPrinter_;
  QString SavedComPort_; // as read at start-up
  THelpViewer Help_;
  TSystemClock SystemClock_;
  TUserCodeGrid *Grid_ = nullptr;   // owned by this window (QObject parent)
  TSettingsPanel *Panel_ = nullptr; // owned by this window (QObject parent)
  std::vector<QPushButton *> LinkButtons_;
  TPortMenus *PortMenus_ = nullptr; // owned by this window (QObject parent)

  // Controls, under their object names without the "_" (tests find them by those names).
  QWidget *FormPanel_ = nullptr;
  QPushButton *GetButton_ = nullptr;
  QPushButton *GetSettingsButton_ = nullptr;
  QPushButton *GetUsersButton_ = nullptr;
  QPushButton *SendButton_ = nullptr;
  QPushButton *SendSettingsButton_ = nullptr;
  QPushButton *SendUsersButton_ = nullptr;
  QGroupBox *OutputSettingsGroupBox_ = nullptr;
  QGroupBox *Series3GroupBox_ = nullptr;
  QGroupBox *CodesGroupBox_ = nullptr;
  QWidget *StatusBar_ = nullptr;
  QLabel *StatusPanel0_ = nullptr;
  QLabel *StatusPanel1_ = nullptr;
  QProgressBar *ProgressBar_ = nullptr;

  QMenu *FileMenu_ = nullptr;
  QAction *LoadSettingsMenuItem_ = nullptr;
  QAction *SaveSettingsMenuItem_ = nullptr;
  QAction *SaveSettingsAsMenuItem_ = nullptr;
  QAction *RecentFilesMenuItem_ = nullptr;
  QMenu *RecentFilesMenu_ = nullptr;
  TRecentFiles *RecentFiles_ = nullptr;   // owned by this window (QObject parent)
  TWindowShortcuts *Shortcuts_ = nullptr; // owned by this window (QObject parent)
  QAction *RestoreBackupMenuItem_ = nullptr;
  QAction *VerifyAfterSendMenuItem_ = nullptr;  // checkable
  QAction *BackupBeforeSendMenuItem_ = nullptr; // checkable
  QAction *ReviewBeforeSendMenuItem_ = nullptr; // checkable
  QAction *CompareMenuItem_ = nullptr;
  QAction *HistoryMenuItem_ = nullptr;
  QAction *DecoderDetailsMenuItem_ = nullptr;
  QAction *PrintSettingsMenuItem_ = nullptr;
  QAction *ExitMenuItem_ = nullptr;
  QMenu *EditMenu_ = nullptr;
  QAction *UndoMenuItem_ = nullptr;
  QAction *RedoMenuItem_ = nullptr;
  QMenu *CodesMenu_ = nullptr;
  QAction *SetOP1MenuItem_ = nullptr;
  QAction *SetOP2MenuItem_ = nullptr;
  QAction *BulkAddMenuItem_ = nullptr;
  QAction *BatchAddMenuItem_ = nullptr;
  QAction *ClearCodesMenuItem_ = nullptr;
  QAction *UserListMenuItem_ = nullptr;
  QMenu *ComPortMenu_ = nullptr;
  QMenu *ComPortPopupMenu_ = nullptr;
  QMenu *HelpMenu_ = nullptr;
  QAction *HelpContentsMenuItem_ = nullptr;
  QAction *AboutMenuItem_ = nullptr;
  QString CurrentHint_;
  QString LastSavePath_;
  QString CurrentFile_; // see CurrentFile()
  QPointer<QWidget> FocusBeforeButton_;
  QString RefusedField_; // the last refusal of an exit check, for the status line
  QString RefusedRule_;
  QPointer<QWidget> RefusedFieldWidget_; // while its refusal shows in status panel 0
  QMetaObject::Connection RefusedFieldWatch_;
  std::unique_ptr<TPrintSession> PrintSession_;
  std::unique_ptr<TWindowHistory> History_;
};

inline constexpr const char *MainCaption = "KEB QOR Programmer v2";
inline constexpr const char *NoComPortsText = "No COM ports";
inline constexpr const char *ConnectedSuffix = " - Connected";
inline constexpr const char *SaveBeforeClosingQuestion = "Save changes to the settings before closing?";
