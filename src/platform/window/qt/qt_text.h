// Where the program's Windows-1252 texts meet Qt's Unicode strings.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace platform::qt {

QString FromWindows1252(std::string_view bytes);
// A character the code page cannot hold becomes '?'.
std::string ToWindows1252(const QString& text);

// A template's UTF-8 text.
QString FromUtf8(const char* text);

// Multi-line edits keep line breaks as "\n"; the program sees "\r\n".
QString LineBreaksToWidget(QString text);
QString LineBreaksToProgram(QString text);

} // namespace platform::qt
