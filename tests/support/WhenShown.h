#pragma once

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <utility>

// Acts on each window of a kind (a dialog, a pop-up menu) that the program puts up while this
// object lives, however late it comes: the window's show event is seen, and the action runs from
// the next event loop, which for exec() is the window's own. A timer that looks for the window
// instead misses one that takes longer to come, and the test then hangs in its exec().
//
//   TWhenShown closer(QDialog::staticMetaObject, [](QWidget &dialog) { dialog.close(); });
//   TWhenShown::Once(QDialog::staticMetaObject, act);  // the next one only; frees itself
class TWhenShown : public QObject {
public:
  using TAct = std::function<void(QWidget &)>;

  TWhenShown(const QMetaObject &kind, TAct act) : Kind_(kind), Act_(std::move(act)) {
    qApp->installEventFilter(this);
  }
  // A window that never comes fails its test; the watch then goes after a bound, so that it
  // cannot act on a later test's window.
  static void Once(const QMetaObject &kind, TAct act) {
    auto *watch = new TWhenShown(kind, std::move(act));
    watch->Once_ = true;
    QTimer::singleShot(std::chrono::seconds(30), watch, [watch] {
      if (watch->Shown_ == 0)
        watch->deleteLater();
    });
  }
  ~TWhenShown() override { qApp->removeEventFilter(this); }
  TWhenShown(const TWhenShown &) = delete;
  TWhenShown &operator=(const TWhenShown &) = delete;

  // Windows of the kind shown so far.
  int Shown() const { return Shown_; }

  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::Show || !watched->isWidgetType())
      return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (!widget->isWindow() || !widget->metaObject()->inherits(&Kind_) || (Once_ && Shown_ > 0))
      return false;
    ++Shown_;
    QMetaObject::invokeMethod(
        this,
        [this, window = QPointer<QWidget>(widget)] {
          if (window && window->isVisible())
            Act_(*window);
          if (Once_)
            deleteLater();
        },
        Qt::QueuedConnection);
    return false;
  }

private:
  const QMetaObject &Kind_;
  TAct Act_;
  int Shown_ = 0;
  bool Once_ = false;
};
