#include "platform/image/win32/gdiplus_session.h"

// The system's headers last, after every header of ours.
#include <windows.h>
#include <gdiplus.h>

namespace platform::win32 {

static_assert(sizeof(ULONG_PTR) == sizeof(std::uintptr_t), "GDI+'s token fits the session's");

GdiplusSession::GdiplusSession()
{
    const Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    started_ = Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    token_ = token;
}

GdiplusSession::~GdiplusSession()
{
    if (started_)
        Gdiplus::GdiplusShutdown(token_);
}

} // namespace platform::win32
