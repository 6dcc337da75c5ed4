// The canvas as SVG 1.1 text: every rectangle, line, dot and text an element of its own, and
// each group a <g class="KIND"> element. Needs nothing but the standard library.
//
// The font is the viewer's (the families named are DejaVu Sans, Verdana, Arial), so text widths
// are estimated, as DejaVu Sans Bold draws each character: a text measured to fit does in
// DejaVu Sans of either weight, and in narrower faces such as Arial.
#pragma once

#include "platform/image/image_canvas.h"

namespace platform {

class SvgCanvas final : public ImageCanvas {
public:
    SvgCanvas(int width, int height);

    void fillRect(const RectF& rect, Rgb colour) override;
    void polyline(const std::vector<PointF>& points, Rgb colour, double width) override;
    void dot(PointF centre, double radius, Rgb colour) override;
    void text(PointF at, std::string_view utf8, const TextStyle& style) override;
    double textWidth(std::string_view utf8, const TextStyle& style) const override;
    void beginGroup(std::string_view kind) override;
    void endGroup() override;

    std::string encode() override;

private:
    int width_;
    int height_;
    std::string body_;
    bool inGroup_ = false;
};

} // namespace platform
