// GDI+ started for a program that draws images: GdiplusStartup when made, GdiplusShutdown when
// gone. Every GDI+ object (a canvas among them) must be gone before the session ends. A
// session that could not start leaves GDI+ unusable: canvases made then encode nothing.
#pragma once

#include <cstdint>

namespace platform::win32 {

class GdiplusSession {
public:
    GdiplusSession();
    ~GdiplusSession();
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;

    bool started() const { return started_; }

private:
    std::uintptr_t token_ = 0;
    bool started_ = false;
};

} // namespace platform::win32
