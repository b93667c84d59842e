#pragma once

#include "model/DecoderConfiguration.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QUndoStack;
class QWidget;

// The commands that change the configuration as a whole, each one undo step.
enum class TConfigStep {
  Get,
  GetSettings,
  GetUsers,
  Send,
  SendSettings,
  SendUsers,
  LoadSettings,
  RestoreBackup,
  BatchAdd,
  BulkAdd,
  ClearAllCodes,
  ImportCsv,
  UserList,
  DecoderDetails,
};

// "Get", "Load Settings", "Clear all codes", ...: what the Edit menu says after "Undo".
QString StepText(TConfigStep step);
// Get, Load Settings and Restore from Backup put another configuration in place of the window's.
bool ReplacesConfiguration(TConfigStep step);
// "Set all Output 1".
QString SetAllOutputStepText(int output);
// Whether a command that put `after` in place of `edited` lost edits not yet saved: something
// that differs from `saved` (the configuration as last loaded, saved, got or sent) in `edited`
// and is no longer so in `after`. A management code typed before a Get, which the Get keeps, is
// no loss.
bool UnsavedEditsLost(const TDecoderConfiguration &saved, const TDecoderConfiguration &edited,
                      const TDecoderConfiguration &after);
// The name of an edit in a field from what it changed: "Change code of User 013", "Change Door 1
// DOTL time", "Change Management Code"; a change of many things gets a general name.
QString DescribeChange(const TDecoderConfiguration &before, const TDecoderConfiguration &after);

// The main window's undo history. It keeps the configuration as of the last step; each step
// holds the whole configuration before and after it (they are small), with what the decoder
// was last seen to hold, and puts one of them back.
class TConfigUndo : public QObject {
  Q_OBJECT
public:
  using TOrigin = std::optional<TDecoderConfiguration>;

  // `show` redraws the window from the configuration after a step was put back;
  // `mayRecordEdits` says whether a field's change now is the user's edit.
  TConfigUndo(TDecoderConfiguration &config, TOrigin &origin, std::function<void()> show,
              std::function<bool()> mayRecordEdits, QObject *parent = nullptr);
  ~TConfigUndo() override;

  QUndoStack &Stack() { return *Stack_; }

  // After a command changed the configuration: one step named `text`, if anything changed
  // (true then). Undoing it puts back what the decoder was last seen to hold with it only when
  // `withOrigin`: not for a Send, after which the decoder holds what was sent.
  bool Record(const QString &text, bool withOrigin = true);
  // After a field stored what was typed or chosen: a step named by what changed. Further
  // changes from the same field merge into it until the edit ends.
  void RecordEdit();
  // A command starts, or a pop-up acts on many users: the next change is a step of its own.
  void EndEdit();
  // The field was left, or a command ran its exit check: what it held is stored, a step of its
  // own, and Ctrl+Z there is the window's from now on.
  void EndFieldEdit(QWidget *field);
  // Forgets every step; the configuration as it stands is where undo stops (start-up).
  void Reset();
  void Undo();
  void Redo();
  // True while a step is being put back (the redraw stores nothing new).
  bool PuttingBack() const { return PuttingBack_; }

  // While one lives, RecordEdit does nothing: a redraw that sets the fields stores no edit.
  class THeldEdits {
  public:
    explicit THeldEdits(TConfigUndo &owner);
    ~THeldEdits();
    THeldEdits(const THeldEdits &) = delete;
    THeldEdits &operator=(const THeldEdits &) = delete;

  private:
    TConfigUndo &Owner_;
  };

  // The fields of `form` store as they are typed in (management code, times), chosen from
  // (lists) or left (codes, also by paging and scrolling the grid in `grid`); the grid's code
  // fields are also set by every redraw, which stores nothing. Ctrl+Z and the redo keys in a
  // field act inside it only while it holds typing not yet stored (its modified flag);
  // otherwise they reach the window's Undo and Redo.
  void WatchFields(QWidget *form, QWidget *grid);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  class TStep;
  using TSnapshot = std::shared_ptr<const TDecoderConfiguration>;
  using TOriginSnapshot = std::shared_ptr<const TOrigin>;

  // edit: the edit a field step belongs to, -1 for a command's step.
  void Push(const QString &text, int edit, bool withOrigin);
  void PutBack(const TSnapshot &config, const TOriginSnapshot &originLeft,
               const TOriginSnapshot &originWanted);
  TOriginSnapshot CurrentOrigin();

  TDecoderConfiguration &Config_;
  TOrigin &Origin_;
  std::function<void()> Show_;
  std::function<bool()> MayRecordEdits_;
  QUndoStack *Stack_; // owned (QObject child)
  TSnapshot Recorded_;
  TOriginSnapshot RecordedOrigin_;
  int Edit_ = 0; // which edit a field step belongs to
  int HeldEdits_ = 0;
  bool PuttingBack_ = false;
};

// Undo steps kept; the oldest go first.
inline constexpr int UndoLimit = 100;
inline constexpr const char *UnsavedChangesReplacedText =
    "Your unsaved changes were replaced: Edit > Undo brings them back.";
