#include "platform/image/qt/gui_application.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

namespace platform::qt {

namespace {

// Qt's warnings about the desktop session (no XDG_RUNTIME_DIR for root, and the like) are no
// concern of a program that only draws images; its errors still reach the error stream.
void KeepOnlyErrors(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace

GuiApplication::GuiApplication(const char* programName)
{
    if (const char* platform = std::getenv("QT_QPA_PLATFORM"); platform == nullptr || *platform == '\0')
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(KeepOnlyErrors);
    argv_[0] = const_cast<char*>(programName);
    application_ = std::make_unique<QGuiApplication>(argc_, argv_);
}

GuiApplication::~GuiApplication() = default;

} // namespace platform::qt
