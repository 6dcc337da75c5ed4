#include "support/recording_canvas.h"

#include "platform/window/raster.h"

#include <algorithm>

namespace platform {

RecordingCanvas::RecordingCanvas(Size size)
    : size_{std::max(size.width, 0), std::max(size.height, 0)},
      pixels_(static_cast<std::size_t>(size_.width) * static_cast<std::size_t>(size_.height), Pixel::Untouched)
{
}

std::size_t RecordingCanvas::index(int x, int y) const
{
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(size_.width) + static_cast<std::size_t>(x);
}

void RecordingCanvas::fillRect(const Rect& rect, SystemColour)
{
    commands_.push_back({DrawCommand::Kind::FillRect, rect, 0, 0});
    const Rect clipped = ClipRect(rect, size_);
    for (int y = clipped.top; y < clipped.bottom; ++y) {
        for (int x = clipped.left; x < clipped.right; ++x)
            pixels_[index(x, y)] = Pixel::Background;
    }
}

void RecordingCanvas::moveTo(int x, int y)
{
    commands_.push_back({DrawCommand::Kind::MoveTo, {}, x, y});
    x_ = x;
    y_ = y;
}

void RecordingCanvas::lineTo(int x, int y)
{
    commands_.push_back({DrawCommand::Kind::LineTo, {}, x, y});
    RasterLineClipped(x_, y_, x, y, size_, [this](int px, int py) { pixels_[index(px, py)] = Pixel::Ink; });
    x_ = x;
    y_ = y;
}

void RecordingCanvas::drawText(const Rect& box, std::string_view text, TextAlign align)
{
    commands_.push_back({DrawCommand::Kind::DrawText, box, 0, 0});
    texts_.push_back({box, std::string(text), align});
    const std::int64_t width = static_cast<std::int64_t>(text.size()) * StandInGlyphWidth;
    const std::int64_t first = align == TextAlign::Left ? box.left : box.right - width;
    const Rect inside = ClipRect(box, size_);
    for (std::int64_t x = std::max<std::int64_t>(first, inside.left);
         x < std::min<std::int64_t>(first + width, inside.right); ++x) {
        if ((x - first) % StandInGlyphWidth == StandInGlyphWidth - 1)
            continue;
        for (int y = std::max(box.top + 2, inside.top); y < std::min(box.top + StandInGlyphHeight, inside.bottom); ++y)
            pixels_[index(static_cast<int>(x), y)] = Pixel::Text;
    }
}

Pixel RecordingCanvas::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= size_.width || y >= size_.height)
        return Pixel::Untouched;
    return pixels_[index(x, y)];
}

} // namespace platform
