#include "platform/window/qt/canvas.h"

#include "platform/window/raster.h"

#include <QPainter>

#include <algorithm>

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

// The pixels are reached through one pointer per call: the image's non-const accessors check
// for sharing every time, which at 43 redraws a second was most of the window's CPU time.
QRgb* Canvas::row(int y)
{
    return reinterpret_cast<QRgb*>(overlay_.image().bits()
                                   + static_cast<qsizetype>(y) * overlay_.image().bytesPerLine());
}

void Canvas::fillRect(const Rect& rect, SystemColour)
{
    const Rect clipped = ClipRect(rect, size());
    for (int y = clipped.top; y < clipped.bottom; ++y)
        std::fill(row(y) + clipped.left, row(y) + clipped.right, windowBackground_);
}

void Canvas::moveTo(int x, int y)
{
    x_ = x;
    y_ = y;
}

void Canvas::lineTo(int x, int y)
{
    QRgb* const first = row(0);
    const qsizetype stride = overlay_.image().bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    RasterLineClipped(x_, y_, x, y, size(), [first, stride](int px, int py) { first[py * stride + px] = Pen; });
    x_ = x;
    y_ = y;
}

void Canvas::release() { overlay_.update(); }

} // namespace platform::qt
