#include "platform/window/qt/canvas.h"

#include "platform/window/qt/qt_text.h"
#include "platform/window/raster.h"
#include "platform/window/text_contrast.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace platform::qt {

namespace {

constexpr QRgb Pen = 0xFF000000; // black, opaque

Rgb RgbOf(const QColor& colour)
{
    return {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
            static_cast<std::uint8_t>(colour.blue())};
}

QColor LegibleText(const QColor& background, const QColor& wanted)
{
    const Rgb shown = LegibleOn(RgbOf(background), RgbOf(wanted));
    return QColor(shown.red, shown.green, shown.blue);
}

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

Canvas::Canvas(CanvasOverlay& overlay, QColor windowBackground, QColor text, QFont font)
    : overlay_(overlay), windowBackground_(windowBackground.rgba()), text_(LegibleText(windowBackground, text)),
      font_(std::move(font))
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

void Canvas::drawText(const Rect& box, std::string_view text, TextAlign align)
{
    const Rect clipped = ClipRect(box, size());
    if (clipped.right <= clipped.left || clipped.bottom <= clipped.top)
        return;
    QPainter painter(&overlay_.image());
    painter.setClipRect(QRect(clipped.left, clipped.top, clipped.right - clipped.left, clipped.bottom - clipped.top));
    painter.setFont(font_);
    painter.setPen(text_);
    const QRect area(box.left, box.top, box.right - box.left, QFontMetrics(font_).height());
    const Qt::Alignment side = align == TextAlign::Left ? Qt::AlignLeft : Qt::AlignRight;
    painter.drawText(area, static_cast<int>(side | Qt::AlignTop | Qt::TextSingleLine), FromWindows1252(text));
}

void Canvas::release() { overlay_.update(); }

} // namespace platform::qt
