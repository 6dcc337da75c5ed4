#include "support/gdiplus_png_reader.h"

#include "platform/image/win32/gdiplus_session.h"

#include <cstring>
#include <memory>

// The system's headers last, after every header of ours.
#include <windows.h>
#include <gdiplus.h>
#include <objbase.h>

namespace {

struct StreamRelease {
    void operator()(IStream* stream) const { stream->Release(); }
};

// A stream that reads the bytes from memory of its own.
std::unique_ptr<IStream, StreamRelease> StreamOf(const std::string& bytes)
{
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (memory == nullptr)
        return nullptr;
    if (void* data = ::GlobalLock(memory)) {
        std::memcpy(data, bytes.data(), bytes.size());
        ::GlobalUnlock(memory);
    }
    IStream* stream = nullptr;
    if (::CreateStreamOnHGlobal(memory, TRUE, &stream) != S_OK) {
        ::GlobalFree(memory);
        return nullptr;
    }
    return std::unique_ptr<IStream, StreamRelease>(stream);
}

} // namespace

DecodedImage DecodePngWithGdiplus(const std::string& bytes)
{
    static const std::string Signature = "\x89PNG\r\n\x1A\n";
    if (bytes.compare(0, Signature.size(), Signature) != 0)
        return {};
    const platform::win32::GdiplusSession session;
    const auto stream = StreamOf(bytes);
    if (!session.started() || !stream)
        return {};
    Gdiplus::Bitmap bitmap(stream.get());
    const Gdiplus::Rect whole(0, 0, static_cast<INT>(bitmap.GetWidth()), static_cast<INT>(bitmap.GetHeight()));
    Gdiplus::BitmapData data{};
    if (bitmap.GetLastStatus() != Gdiplus::Ok
        || bitmap.LockBits(&whole, Gdiplus::ImageLockModeRead, PixelFormat32bppRGB, &data) != Gdiplus::Ok)
        return {};
    DecodedImage image{whole.Width, whole.Height, {}};
    for (int y = 0; y < whole.Height; ++y) {
        const auto* row = static_cast<const unsigned char*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride;
        for (int x = 0; x < whole.Width; ++x) {
            const unsigned char* pixel = row + 4 * x; // blue, green, red, unused
            image.pixels.push_back({pixel[2], pixel[1], pixel[0]});
        }
    }
    bitmap.UnlockBits(&data);
    return image;
}
