#pragma once

#include "model/DecoderConfiguration.h"

#include <QDateTime>
#include <QDialog>
#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

class QLineEdit;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

inline constexpr const char *HistoryCaption = "History";
inline constexpr const char *UnnamedDecoderText = "Unnamed";
inline constexpr const char *BackupsEqualText = "The two backups hold the same settings and codes.";

// One line of a decoder's history as the window lists it.
struct THistoryRow {
  QDateTime When;
  QString What;    // "Get", "Before Send", "Send checked", "Send failed: ...", "Compare", "Restore"
  QString Port;    // empty for a backup the journal does not know
  QString Summary; // one line
  QString Backup;  // the backup that belongs to it (full path), or empty
};

// A decoder the history knows, with its lines newest first.
struct THistoryDecoder {
  TDecoderNames Names; // empty: the backups of decoders not named
  QString Kind;        // "QOR2 series 3"
  std::vector<THistoryRow> Rows;
};

// What the History window needs from the main window.
struct THistoryHost {
  // The window's configuration, for "Compare with Window".
  std::function<const TDecoderConfiguration &()> Window;
  // Loads the backup into the window; false when it could not be read (reported already).
  std::function<bool(const QString &backup)> Restore;
  // Opens a folder in the file manager; empty: QDesktopServices.
  std::function<bool(const QUrl &)> OpenFolder;
};

// The decoders read and sent to, with a find box, and the chosen decoder's history newest first:
// when, what, port, summary and the codes its backup holds. Restore loads a backup into the
// window; Compare with Window and Compare (two lines chosen) show how backups differ.
class THistoryForm : public QDialog {
  Q_OBJECT
public:
  THistoryForm(QWidget *owner, QString folder, std::vector<THistoryDecoder> decoders, THistoryHost host);

  // Chooses the decoder at `row` of the list as it is shown, and its lines.
  void ChooseDecoder(int row);
  const QString &Folder() const { return Folder_; }

  // The role under which each line of EntriesList holds its backup's path (empty: none that
  // can be read).
  static constexpr int BackupRole = Qt::UserRole + 1;

  QLineEdit *FindEdit = nullptr;
  QTreeWidget *DecodersList = nullptr;
  QTreeWidget *EntriesList = nullptr;
  QPushButton *RestoreButton = nullptr;
  QPushButton *CompareWithWindowButton = nullptr;
  QPushButton *CompareButton = nullptr;
  QPushButton *OpenFolderButton = nullptr;
  QPushButton *CloseButton = nullptr;

private:
  void BuildControls();
  void FillDecoders();
  void ShowFound(const QString &text);
  void ShowEntries();
  void UpdateButtons();
  // The backups of the chosen lines, oldest first.
  QStringList ChosenBackups() const;
  void RestoreClick();
  void CompareWithWindowClick();
  void CompareClick();
  void OpenFolderClick();

  QSplitter *Splitter_ = nullptr;
  QString Folder_;
  std::vector<THistoryDecoder> Decoders_;
  THistoryHost Host_;
};

// The codes in use that a backup holds; -1 when it cannot be read.
int CodesInBackup(const QString &path);
