// The PNG canvas conformance suite on GDI+'s canvas under Wine, read back with GDI+'s own PNG
// decoder.
#include "platform/image/win32/png_canvas.h"

#include "platform/image/png_canvas_conformance.h"
#include "support/gdiplus_png_reader.h"

namespace {

struct GdiplusPng {
    using Canvas = platform::win32::PngCanvas;
    static DecodedImage Decode(const std::string& png) { return DecodePngWithGdiplus(png); }
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Gdiplus, PngCanvasConformance, GdiplusPng);
