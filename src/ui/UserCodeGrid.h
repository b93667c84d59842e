#pragma once

#include "model/DecoderConfiguration.h"
#include "ui/EditingState.h"

#include <QObject>

#include <memory>
#include <vector>

class QGroupBox;
class QMenu;
class QWidget;

// Where Tab and Shift+Tab go when they run off the ends of the list.
struct TGridNeighbours {
  // After the last user: this control, or the next one after it that can take the focus.
  QWidget *Next = nullptr;
  // Before the first user: the first of these that can take the focus, else the last.
  std::vector<QWidget *> Previous;
};

// The user code grid inside "Co&des": fifteen rows of label, code field and two mode lists
// over the user table, with the scroll bar, keys, exit checks and set-all commands.
class TUserCodeGrid : public QObject {
  Q_OBJECT
public:
  TUserCodeGrid(QGroupBox *codesGroupBox, TDecoderConfiguration &config, TEditingState &state,
                QObject *parent = nullptr);
  ~TUserCodeGrid() override;

  // Redraws the rows from the user table at the scroll bar's position.
  void CodesScrollBarChange();
  // Follows a change of decoder type, series or compatibility: the output 2 lists and heading
  // exist on a QOR2 only, and the scroll range covers the users in use.
  void FollowDecoder();
  void SetNeighbours(TGridNeighbours neighbours);
  // Runs the exit check of a focused grid control; false when it refused (focus kept).
  bool RunExitCheck(QWidget *focused);
  // Whether a control is a code field or a mode list of the grid.
  bool HasExitCheck(const QWidget *control) const;
  // Whether a control is a code field whose text its exit check would take.
  bool HoldsAcceptableCode(const QWidget *control) const;

  // Codes menu and heading pop-ups.
  void SetAllOutputModes(int output, TOutputMode mode);
  void ClearAllCodesWithQuestion();
  QMenu *OutputPopupMenu(int output) const;
  // The mode a set-all menu item stands for, from its caption: "Momentary", "Toggle", else
  // disabled.
  static TOutputMode ModeFromCaption(const QString &caption);

signals:
  // A code field's exit check refused its code: "User 013's code" and the rule it breaks.
  void CodeRefused(const QString &field, const QString &rule);
  // A row, a set-all command or Clear all codes has stored a change into the user table.
  void ModelChanged();
  // A set-all command (menu or heading pop-up) or "Clear all codes" changed the users.
  void AllOutputModesSet(int output);
  void AllCodesCleared();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  struct TImpl;
  std::unique_ptr<TImpl> Impl_;
};
