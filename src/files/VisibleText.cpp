/*
 * Shows text with every control character escaped: the QString form rewrites each one as hex, and
 * the UTF-8 form converts to QString, escapes, and converts back.
 */
#include "files/VisibleText.h"

QString VisibleText(const QString &text) {
  QString visible;
  visible.reserve(text.size());
  for (const QChar c : text) {
    // Other_Control covers only U+0000–U+001F and U+007F–U+009F, so two hex digits always suffice,
    // as when U+001B becomes "\x1b".
    if (c.category() == QChar::Other_Control)
      visible += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    else
      visible += c;
  }
  return visible;
}

std::string VisibleText(std::string_view utf8) {
  const QByteArray bytes =
      VisibleText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))).toUtf8();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
