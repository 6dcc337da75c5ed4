#include "platform/window/qt/qt_text.h"

#include "platform/core/text_encoding.h"

#include <QByteArray>

namespace platform::qt {

QString FromWindows1252(std::string_view bytes)
{
    const std::string utf8 = Windows1252ToUtf8(bytes);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToWindows1252(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return Utf8ToWindows1252(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QString FromUtf8(const char* text) { return QString::fromUtf8(text); }

QString LineBreaksToWidget(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

QString LineBreaksToProgram(QString text) { return text.replace(QStringLiteral("\n"), QStringLiteral("\r\n")); }

} // namespace platform::qt
