#include "platform/image/qt/png_canvas.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPolygonF>

#include <algorithm>

namespace platform::qt {

namespace {

constexpr std::size_t PiecePoints = 17; // of a line stroked in pieces: 16 segments each

QColor ToQColor(Rgb colour) { return QColor(colour.red, colour.green, colour.blue); }

QFont FontFor(const TextStyle& style)
{
    QFont font;
    // The faces most systems have that read well at small sizes; Qt falls back from there.
    font.setFamilies({"DejaVu Sans", "Noto Sans", "Liberation Sans", "Arial"});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, qRound(style.pixelSize)));
    font.setBold(style.bold);
    return font;
}

QString ToQString(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

} // namespace

PngCanvas::PngCanvas(int width, int height) : image_(width, height, QImage::Format_RGB32)
{
    image_.fill(Qt::white);
    painter_.begin(&image_);
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.setRenderHint(QPainter::TextAntialiasing);
}

void PngCanvas::fillRect(const RectF& rect, Rgb colour)
{
    painter_.fillRect(QRectF(rect.left, rect.top, rect.width, rect.height), ToQColor(colour));
}

void PngCanvas::polyline(const std::vector<PointF>& points, Rgb colour, double width)
{
    if (points.empty())
        return;
    QPen pen(ToQColor(colour), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter_.setPen(pen);
    painter_.setBrush(Qt::NoBrush);
    // Stroked in pieces that share their end points, whose round caps join them as the round
    // joins would: Qt's antialiased stroke of one long path whose segments overlap (a dense
    // line drawn by its pixel columns) costs many times that of its pieces.
    for (std::size_t start = 0;;) {
        const std::size_t end = std::min(points.size(), start + PiecePoints);
        QPolygonF piece;
        for (std::size_t i = start; i < end; ++i)
            piece << QPointF(points[i].x, points[i].y);
        painter_.drawPolyline(piece);
        if (end == points.size())
            return;
        start = end - 1;
    }
}

void PngCanvas::dot(PointF centre, double radius, Rgb colour)
{
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(ToQColor(colour));
    painter_.drawEllipse(QPointF(centre.x, centre.y), radius, radius);
}

void PngCanvas::text(PointF at, std::string_view utf8, const TextStyle& style)
{
    const double advance = textWidth(utf8, style);
    painter_.save();
    painter_.setFont(FontFor(style));
    painter_.setPen(ToQColor(style.colour));
    painter_.translate(at.x, at.y);
    if (style.upright)
        painter_.rotate(-90.0);
    painter_.drawText(QPointF(AnchorShift(style.anchor, advance), 0.0), ToQString(utf8));
    painter_.restore();
}

double PngCanvas::textWidth(std::string_view utf8, const TextStyle& style) const
{
    return QFontMetricsF(FontFor(style)).horizontalAdvance(ToQString(utf8));
}

std::string PngCanvas::encode()
{
    if (painter_.isActive())
        painter_.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image_.save(&buffer, "PNG"))
        return {};
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace platform::qt
