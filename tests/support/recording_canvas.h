// A device context for tests: it records every call and keeps the pixels they cover, clipped to
// its size, as the backends' device contexts cover them (platform/window/raster.h).
#pragma once

#include "platform/window/window.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

struct DrawCommand {
    enum class Kind { FillRect, MoveTo, LineTo };
    Kind kind = Kind::MoveTo;
    Rect rect; // FillRect
    int x = 0; // MoveTo, LineTo
    int y = 0;
    bool operator==(const DrawCommand&) const = default;
};

enum class Pixel : std::uint8_t { Untouched, Background, Ink };

class RecordingCanvas : public DeviceContext {
public:
    explicit RecordingCanvas(Size size);

    void fillRect(const Rect& rect, SystemColour colour) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;

    Size size() const { return size_; }
    const std::vector<DrawCommand>& commands() const { return commands_; }
    // Untouched outside the canvas.
    Pixel pixel(int x, int y) const;

private:
    std::size_t index(int x, int y) const;

    Size size_;
    std::vector<Pixel> pixels_;
    std::vector<DrawCommand> commands_;
    int x_ = 0;
    int y_ = 0;
};

} // namespace platform
