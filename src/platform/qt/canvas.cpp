#include "platform/qt/canvas.h"

#include "platform/raster.h"

#include <QPainter>

namespace platform::qt {

namespace {

constexpr QRgb Pen = 0xFF000000; // black, opaque

} // namespace

CanvasOverlay::CanvasOverlay(QWidget* control) : QWidget(control)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    fitControl();
    show();
}

void CanvasOverlay::fitControl()
{
    const QSize size = parentWidget()->size();
    setGeometry(QRect(QPoint(0, 0), size));
    if (image_.size() != size) {
        image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
        image_.fill(Qt::transparent);
    }
    raise();
}

void CanvasOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

Canvas::Canvas(CanvasOverlay& overlay, QColor windowBackground)
    : overlay_(overlay), windowBackground_(windowBackground.rgba())
{
}

Size Canvas::size() const { return {overlay_.image().width(), overlay_.image().height()}; }

void Canvas::plot(int x, int y, QRgb colour)
{
    reinterpret_cast<QRgb*>(overlay_.image().scanLine(y))[x] = colour;
}

void Canvas::fillRect(const Rect& rect, SystemColour)
{
    const Rect clipped = ClipRect(rect, size());
    for (int y = clipped.top; y < clipped.bottom; ++y) {
        for (int x = clipped.left; x < clipped.right; ++x)
            plot(x, y, windowBackground_);
    }
}

void Canvas::moveTo(int x, int y)
{
    x_ = x;
    y_ = y;
}

void Canvas::lineTo(int x, int y)
{
    RasterLineClipped(x_, y_, x, y, size(), [this](int px, int py) { plot(px, py, Pen); });
    x_ = x;
    y_ = y;
}

void Canvas::release() { overlay_.update(); }

} // namespace platform::qt
