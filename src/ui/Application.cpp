/*
 * Sets up the application object with the program's style, icon and desktop file name, and names
 * the controls of every window. Any C++ exception that escapes an event handler is caught in
 * notify and shown in an error box over the active window, so it does not unwind through Qt.
 */
#include "ui/Application.h"

#include "ui/CompactComboStyle.h"
#include "ui/MessageBoxes.h"
#include "ui/ProgramInfo.h"
#include "ui/WidgetHelpers.h"

#include <exception>

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {
  setStyle(new TCompactComboStyle); // the application owns its style
  setWindowIcon(ProgramIcon());
  setDesktopFileName(ProgramDesktopFileName);
  NameControlsOfEveryWindow();
}

bool TApplication::notify(QObject *receiver, QEvent *event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception &error) {
    ShowException(QString::fromLocal8Bit(error.what()));
  } catch (...) {
    ShowException(QString());
  }
  // Reached only after an exception; the event then counts as not handled.
  return false;
}

void ShowException(const QString &message) {
  MessageBoxes().Error(QApplication::activeWindow(), message, ApplicationTitle);
}
