#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QAction;
class QKeyEvent;
class QWidget;

// Makes a window's shortcuts work wherever its focus is. A line edit claims keys such as Ctrl+U
// (erase the line), Ctrl+Z, Ctrl+Y and Ctrl+H for its own editing, before the window's
// shortcuts see them; here every key that is the shortcut of an enabled action of the window
// (its menus' items included, those added later too) goes to that action instead. A command
// that should leave the key to the field at times (Undo while a field holds unfinished typing)
// says so with LeaveToField.
class TWindowShortcuts : public QObject {
  Q_OBJECT
public:
  explicit TWindowShortcuts(QWidget *window);
  ~TWindowShortcuts() override;

  // True from `fieldWants` (given the focused widget) lets that widget keep `action`'s keys.
  using TFieldWants = std::function<bool(QWidget *focused)>;
  void LeaveToField(QAction *action, TFieldWants fieldWants);

  // The enabled action of the window whose shortcut the key is, or nullptr.
  QAction *ActionForKey(const QKeyEvent &event) const;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  bool FieldKeepsKey(QAction *action, QWidget *focused) const;

  QPointer<QWidget> Window_;
  struct TLeftToField {
    QPointer<QAction> Action;
    TFieldWants FieldWants;
  };
  std::vector<TLeftToField> LeftToField_;
};
