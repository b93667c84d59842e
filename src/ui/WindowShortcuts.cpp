/*
 * Gives a window's action shortcuts precedence over a focused widget's own key handling: an
 * application-wide filter catches each ShortcutOverride for a widget in the window, finds an
 * enabled action with that key, and, unless a LeaveToField predicate says the field keeps it,
 * ignores the override so the shortcut fires.
 */
#include "ui/WindowShortcuts.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

#include <algorithm>
#include <utility>

TWindowShortcuts::TWindowShortcuts(QWidget *window) : QObject(window), Window_(window) {
  // The override is sent to the focused widget, whichever it is: the filter sits before all.
  qApp->installEventFilter(this);
}

TWindowShortcuts::~TWindowShortcuts() {
  qApp->removeEventFilter(this);
}

void TWindowShortcuts::LeaveToField(QAction *action, TFieldWants fieldWants) {
  LeftToField_.push_back({action, std::move(fieldWants)});
}

QAction *TWindowShortcuts::ActionForKey(const QKeyEvent &event) const {
  if (!Window_ || event.key() == 0 || event.key() == Qt::Key_unknown)
    return nullptr;
  // The keypad modifier is dropped so a keypad key matches the same shortcut as the main
  // keyboard's key.
  const QKeySequence key(QKeyCombination(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(event.key())));
  const QList<QAction *> actions = Window_->findChildren<QAction *>();
  const auto found = std::find_if(actions.begin(), actions.end(), [&key](const QAction *action) {
    return action->isEnabled() && action->shortcutContext() != Qt::WidgetShortcut &&
           action->shortcuts().contains(key);
  });
  return found == actions.end() ? nullptr : *found;
}

bool TWindowShortcuts::FieldKeepsKey(QAction *action, QWidget *focused) const {
  return std::any_of(LeftToField_.begin(), LeftToField_.end(), [&](const TLeftToField &left) {
    return left.Action == action && left.FieldWants && left.FieldWants(focused);
  });
}

bool TWindowShortcuts::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() != QEvent::ShortcutOverride || !Window_)
    return false;
  auto *widget = qobject_cast<QWidget *>(watched);
  if (!widget || widget->window() != Window_)
    return false;
  QAction *action = ActionForKey(*static_cast<QKeyEvent *>(event));
  if (!action || FieldKeepsKey(action, widget))
    return false;
  // Not overridden: the key goes on to the window's shortcut.
  event->ignore();
  return true;
}
