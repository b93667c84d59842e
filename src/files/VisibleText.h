#pragma once

#include <QString>

#include <string>
#include <string_view>

// Text that came from a file (a cell, a file name, a path) as it may be shown in a message or
// written to a terminal: every control character (C0, DEL and C1) appears as "\x1b" and the
// like, so that no escape sequence in a file can retitle or clear a terminal, and no line break
// in a cell can pass for another line of a list.
QString VisibleText(const QString &text);
// The same for UTF-8 text; invalid bytes become U+FFFD.
std::string VisibleText(std::string_view utf8);
