/*
 * Helpers shared by the windows: conversions between std::string and QString (Latin-1 for 8-bit
 * text, UTF-8 for names and notes), zero-padded numbers, the form font, named labels, and
 * accessible names for screen readers. NameControls gives each focusable child of a window with an
 * empty name the first non-empty of its buddy label's caption, its own text or title, its hint,
 * and an enclosing group box's title. NameControlsOfEveryWindow installs one application-wide
 * filter that runs NameControls each time a top-level window is shown.
 */
#include "ui/WidgetHelpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPoint>

QString Latin1Text(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString Utf8Text(const std::string &text) {
  return QString::fromStdString(text);
}

std::string Utf8String(const QString &text) {
  return text.toStdString();
}

QString ZeroPadded(int number, int digits) {
  // The width is a minimum: ZeroPadded(7, 3) gives "007", while 1234 with 3 digits stays "1234".
  return QStringLiteral("%1").arg(number, digits, 10, QLatin1Char('0'));
}

QFont FormFont(int pixelSize) {
  QFont font;
  // Qt tries the families in this order and takes the first one that is installed.
  font.setFamilies(
      {"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arial", "Nimbus Sans", "DejaVu Sans"});
  font.setPixelSize(pixelSize);
  return font;
}

namespace {

QLabel *NamedLabel(QWidget *parent, const QString &name, const QString &caption) {
  auto *label = new QLabel(caption, parent);
  label->setObjectName(name);
  return label;
}

} // namespace

QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &caption, const QPoint &topLeft) {
  QLabel *label = NamedLabel(parent, name, caption);
  label->move(topLeft);
  // Sized to its caption here because no layout will size this label.
  label->adjustSize();
  return label;
}

QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &caption, QWidget *buddy) {
  QLabel *label = NamedLabel(parent, name, caption);
  label->setBuddy(buddy);
  return label;
}

void SetAccessibleText(QWidget *control, const QString &name, const QString &description) {
  // Each text is written only when it differs from the one the control already has.
  if (control->accessibleName() != name)
    control->setAccessibleName(name);
  if (control->accessibleDescription() != description)
    control->setAccessibleDescription(description);
}

namespace {

// A caption as read aloud: without the "&" that marks its access key.
QString Spoken(QString caption) {
  // An escaped "&&" is parked as \x01 so that removing the access-key "&" keeps it: "Save &&
  // &Quit" becomes "Save & Quit".
  caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  caption.remove(QLatin1Char('&'));
  caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return caption.simplified();
}

QString Hint(const QWidget *control) {
  return control->toolTip().isEmpty() ? control->statusTip() : control->toolTip();
}

QString BuddyCaption(const QWidget *window, const QWidget *control) {
  for (const QLabel *label : window->findChildren<QLabel *>())
    if (label->buddy() == control && !label->text().isEmpty())
      return Spoken(label->text());
  return {};
}

QString OwnCaption(const QWidget *control) {
  if (const auto *button = qobject_cast<const QAbstractButton *>(control))
    return Spoken(button->text());
  if (const auto *box = qobject_cast<const QGroupBox *>(control))
    return Spoken(box->title());
  return {};
}

QString NameOf(const QWidget *window, const QWidget *control) {
  // All three candidates are built before the first non-empty one is taken, so the label scan runs
  // even when a caption wins.
  for (QString name : {BuddyCaption(window, control), OwnCaption(control), Spoken(Hint(control))})
    if (!name.isEmpty())
      return name;
  // A field in a group box with no label of its own is the group's field.
  for (const QWidget *parent = control->parentWidget(); parent && parent != window;
       parent = parent->parentWidget())
    if (const auto *box = qobject_cast<const QGroupBox *>(parent); box && !box->title().isEmpty())
      return Spoken(box->title());
  return {};
}

class TControlNamer : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Show)
      if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget->isWindow())
        NameControls(widget);
    // Returning false lets the Show event go on to the window as usual.
    return false;
  }
};

} // namespace

void NameControls(QWidget *window) {
  for (QWidget *control : window->findChildren<QWidget *>()) {
    // Widgets that take no focus are skipped; only an empty name or description is filled, so a
    // later Show keeps the earlier ones.
    if (control->focusPolicy() == Qt::NoFocus)
      continue;
    if (control->accessibleName().isEmpty())
      control->setAccessibleName(NameOf(window, control));
    if (control->accessibleDescription().isEmpty() && !Hint(control).isEmpty())
      control->setAccessibleDescription(Hint(control));
  }
}

void NameControlsOfEveryWindow() {
  static TControlNamer *namer = nullptr;
  // The static pointer makes this install the filter at most once; with no application yet it does
  // nothing and can be called again later.
  if (namer != nullptr || QCoreApplication::instance() == nullptr)
    return;
  namer = new TControlNamer(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(namer);
}
