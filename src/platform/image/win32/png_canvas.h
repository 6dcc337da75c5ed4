// The canvas as a PNG image, drawn antialiased with GDI+ on a white Bitmap and encoded by the
// PNG encoder GDI+ lists. A GdiplusSession must exist while it is used.
//
// Texts are drawn in the first of Tahoma, Arial and Microsoft Sans Serif that the system has
// (Wine ships its own Tahoma), else in GDI+'s generic sans-serif family, else in the face the
// system's font mapper gives for "MS Shell Dlg 2"; and measured in the same font, so that a
// layout made with the canvas fits what it draws.
#pragma once

#include "platform/image/image_canvas.h"

#include <memory>

namespace Gdiplus {
class Bitmap;
class FontFamily;
class Graphics;
class StringFormat;
} // namespace Gdiplus

namespace platform::win32 {

class PngCanvas final : public ImageCanvas {
public:
    PngCanvas(int width, int height);
    ~PngCanvas() override;
    PngCanvas(const PngCanvas&) = delete;
    PngCanvas& operator=(const PngCanvas&) = delete;

    void fillRect(const RectF& rect, Rgb colour) override;
    void polyline(const std::vector<PointF>& points, Rgb colour, double width) override;
    void dot(PointF centre, double radius, Rgb colour) override;
    void text(PointF at, std::string_view utf8, const TextStyle& style) override;
    double textWidth(std::string_view utf8, const TextStyle& style) const override;
    void beginGroup(std::string_view) override {}
    void endGroup() override {}

    // Empty when GDI+ could not make the image or has no PNG encoder.
    std::string encode() override;

private:
    std::unique_ptr<Gdiplus::Bitmap> bitmap_;
    std::unique_ptr<Gdiplus::Graphics> graphics_;
    std::unique_ptr<Gdiplus::FontFamily> ownFamily_; // the family found by name, if one was
    const Gdiplus::FontFamily* family_ = nullptr;
    std::unique_ptr<Gdiplus::StringFormat> format_;
};

} // namespace platform::win32
