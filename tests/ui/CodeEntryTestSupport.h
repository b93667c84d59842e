#pragma once

#include "support/WhenShown.h"

#include <QApplication>
#include <QDialog>
#include <QTest>

#include <functional>

// Runs what a test does inside the next dialog shown, once its exec() runs.
inline void WhenModalShown(std::function<void(QDialog &)> act) {
  TWhenShown::Once(QDialog::staticMetaObject,
                   [act = std::move(act)](QWidget &window) { act(static_cast<QDialog &>(window)); });
}

// Shows a dialog for focus and key tests and waits until it is the active window.
inline bool ShowActive(QWidget &window) {
  window.show();
  window.activateWindow();
  return QTest::qWaitForWindowActive(&window);
}
