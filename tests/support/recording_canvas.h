// A device context for tests: it records every call and keeps the pixels they cover, clipped to
// its size, as the backends' device contexts cover them (platform/window/raster.h). A text has
// no font here: each of its characters stands as a cell StandInGlyphWidth pixels wide, from the
// aligned edge of its box, whose pixels are Text (a margin of one column and two rows left
// blank, as a font's glyphs leave their advance and leading), clipped to the box.
#pragma once

#include "platform/window/window.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct DrawCommand {
    enum class Kind { FillRect, MoveTo, LineTo, DrawText };
    Kind kind = Kind::MoveTo;
    Rect rect; // FillRect, DrawText (its box; the text is in texts(), in the same order)
    int x = 0; // MoveTo, LineTo
    int y = 0;
    bool operator==(const DrawCommand&) const = default;
};

struct DrawnText {
    Rect box;
    std::string text;
    TextAlign align = TextAlign::Left;
    bool operator==(const DrawnText&) const = default;
};

enum class Pixel : std::uint8_t { Untouched, Background, Ink, Text };

inline constexpr int StandInGlyphWidth = 6;
inline constexpr int StandInGlyphHeight = 10;

class RecordingCanvas : public DeviceContext {
public:
    explicit RecordingCanvas(Size size);

    void fillRect(const Rect& rect, SystemColour colour) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void drawText(const Rect& box, std::string_view text, TextAlign align) override;

    Size size() const { return size_; }
    const std::vector<DrawCommand>& commands() const { return commands_; }
    const std::vector<DrawnText>& texts() const { return texts_; }
    // Untouched outside the canvas.
    Pixel pixel(int x, int y) const;

private:
    std::size_t index(int x, int y) const;

    Size size_;
    std::vector<Pixel> pixels_;
    std::vector<DrawCommand> commands_;
    std::vector<DrawnText> texts_;
    int x_ = 0;
    int y_ = 0;
};

} // namespace platform
