// The canvas as a PNG image, drawn antialiased with QPainter on a white QImage. A
// GuiApplication must exist while it is used (Qt's fonts need one).
#pragma once

#include "platform/image/image_canvas.h"

#include <QImage>
#include <QPainter>

namespace platform::qt {

class PngCanvas final : public ImageCanvas {
public:
    PngCanvas(int width, int height);

    void fillRect(const RectF& rect, Rgb colour) override;
    void polyline(const std::vector<PointF>& points, Rgb colour, double width) override;
    void dot(PointF centre, double radius, Rgb colour) override;
    void text(PointF at, std::string_view utf8, const TextStyle& style) override;
    // As Qt's font for the style measures it.
    double textWidth(std::string_view utf8, const TextStyle& style) const override;
    void beginGroup(std::string_view) override {}
    void endGroup() override {}

    std::string encode() override;

private:
    QImage image_;
    QPainter painter_;
};

} // namespace platform::qt
