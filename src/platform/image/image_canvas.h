// An image drawn for a file rather than a screen (charts): filled rectangles, lines, dots and
// text in pixel coordinates with the origin at the top left, encoded at the end in the
// backend's format. Texts are UTF-8; the canvas tells how wide it draws one, so that a layout
// can make room for it before anything is drawn.
#pragma once

#include "platform/core/rgb.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct PointF {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const PointF&, const PointF&) = default;
};

struct RectF {
    double left = 0.0;
    double top = 0.0;
    double width = 0.0;
    double height = 0.0;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
};

// Where the text's point lies along its line: at its start, its middle or its end.
enum class TextAnchor { Start, Middle, End };

// How far along its line a text `advance` wide starts before its point, for canvases that draw
// from the start.
inline double AnchorShift(TextAnchor anchor, double advance)
{
    switch (anchor) {
    case TextAnchor::Start:
        break;
    case TextAnchor::Middle:
        return -advance / 2.0;
    case TextAnchor::End:
        return -advance;
    }
    return 0.0;
}

struct TextStyle {
    double pixelSize = 12.0;
    Rgb colour;
    TextAnchor anchor = TextAnchor::Start;
    bool bold = false;
    bool upright = false; // turned a quarter turn anticlockwise, read from bottom to top
};

// How wide texts are drawn.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    // The advance of the text along its line, in pixels, in the style's size and weight.
    virtual double textWidth(std::string_view utf8, const TextStyle& style) const = 0;
};

class ImageCanvas : public TextMetrics {
public:
    virtual void fillRect(const RectF& rect, Rgb colour) = 0;
    // Straight lines from each point to the next, `width` pixels wide, with round joins.
    virtual void polyline(const std::vector<PointF>& points, Rgb colour, double width) = 0;
    virtual void dot(PointF centre, double radius, Rgb colour) = 0;
    // `at` is on the text's baseline (for upright text, the baseline turned with it).
    virtual void text(PointF at, std::string_view utf8, const TextStyle& style) = 0;
    // What is drawn between these belongs together, as one `kind` ("panel"); a format that
    // can keep such groups keeps them. Groups do not nest.
    virtual void beginGroup(std::string_view kind) = 0;
    virtual void endGroup() = 0;

    // The finished image in the backend's format; empty if it could not be encoded.
    virtual std::string encode() = 0;
};

} // namespace platform
