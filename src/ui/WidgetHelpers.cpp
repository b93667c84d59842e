#include "ui/WidgetHelpers.h"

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
  return QStringLiteral("%1").arg(number, digits, 10, QLatin1Char('0'));
}

QFont FormFont(int pixelSize) {
  QFont font;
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
  label->adjustSize();
  return label;
}

QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &caption, QWidget *buddy) {
  QLabel *label = NamedLabel(parent, name, caption);
  label->setBuddy(buddy);
  return label;
}
