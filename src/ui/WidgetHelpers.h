#pragma once

#include <QFont>
#include <QString>

#include <string>
#include <string_view>

class QLabel;
class QPoint;
class QWidget;

// Small pieces every window of the program builds with.

// Settings, codes and mode names are 8-bit text.
QString Latin1Text(std::string_view text);
// Users' names and notes are UTF-8.
QString Utf8Text(const std::string &text);
std::string Utf8String(const QString &text);

// A number with leading zeros: rows as "00" to "14", users as "000" to "799".
QString ZeroPadded(int number, int digits);
inline QString TwoDigits(int row) {
  return ZeroPadded(row, 2);
}
inline QString ThreeDigits(int user) {
  return ZeroPadded(user, 3);
}

// The windows' font, "MS Sans Serif" or the nearest that is installed, at a size in pixels:
// the controls' places are made for it.
QFont FormFont(int pixelSize = 11);

// A label named `name`, at `topLeft` and as large as its caption.
QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &caption, const QPoint &topLeft);
// A label whose access key focuses `buddy`, placed by its dialog's layout.
QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &caption, QWidget *buddy);

// --- Names for screen readers ---

// The name a screen reader announces for a control, and the hint it reads after it.
void SetAccessibleText(QWidget *control, const QString &name, const QString &description = QString());
// Every control of `window` that takes the keyboard focus and has no accessible name gets
// one: the text of the label that is its buddy, else its own caption, else its hint; and its
// hint (tooltip, else status tip) as its description. Names given before are kept.
void NameControls(QWidget *window);
// Names the controls of every window as it is first shown, so that no window is left out.
void NameControlsOfEveryWindow();
