// The Qt GUI application a program needs before it draws text into images. It opens no window:
// unless QT_QPA_PLATFORM names another it runs on the offscreen platform, so it works the same
// with or without a display. Only Qt's errors are shown, not its warnings.
#pragma once

#include <memory>

class QGuiApplication;

namespace platform::qt {

class GuiApplication {
public:
    // Qt is given the program's name only, never the program's own arguments.
    explicit GuiApplication(const char* programName);
    ~GuiApplication();
    GuiApplication(const GuiApplication&) = delete;
    GuiApplication& operator=(const GuiApplication&) = delete;

private:
    int argc_ = 1;
    char* argv_[2] = {};
    std::unique_ptr<QGuiApplication> application_;
};

} // namespace platform::qt
