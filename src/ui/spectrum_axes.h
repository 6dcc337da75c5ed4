// The spectrum's axes, drawn in SpectrumAxis, the strip just below SpectrumFrame and as wide: the
// frame's own pixels stay the bars and the threshold line alone. A tick at the top of the strip
// marks each of the eight DTMF tones at the centre column of its bin, as the frame lays its bins
// out; the four row tones are labelled as one group under their ticks ("697–941", ending just
// before the column group's first tick) and the four column tones likewise ("1209–1633 Hz", from
// the group's first tick); at the strip's right end the threshold line's level and the magnitude at
// the frame's full height, in the magnitude units of the analyser, from 10000 on in whole
// thousands ("thr 9000/43k", "thr 30k/71k"). A label wider than its box is cut at the box.
#pragma once

#include "platform/window/dialog_units.h"
#include "platform/window/window.h"

#include <cstdint>
#include <string>

inline constexpr int DtmfToneCount = 8;
inline constexpr std::int32_t SpectrumAxisTickLength = 2;
// The width the column group's label may take before the level's box begins.
inline constexpr std::int32_t SpectrumAxisGroupLabelWidth = 72;

// Where one redraw of the axes puts its ticks and texts, in the strip's coordinates.
struct SpectrumAxes {
    std::int32_t toneTickX[DtmfToneCount] = {}; // rows 697 .. 941 Hz, then columns 1209 .. 1633 Hz
    platform::Rect rowGroupBox;                 // its text against the right edge
    platform::Rect columnGroupBox;              // against the left edge
    platform::Rect levelBox;                    // against the right edge
    std::string levelText;
};

// The row and column groups' labels, Windows-1252 (0x96 is the en dash).
inline constexpr const char* RowGroupLabel = "697\x96"
                                             "941";
inline constexpr const char* ColumnGroupLabel = "1209\x96"
                                                "1633 Hz";

// A magnitude as the labels have room for it: as it is below 10000, else in whole thousands
// ("9000", "43k").
std::string MagnitudeText(std::int32_t value);

// level is the detection level the threshold line stands for, scale the frame's SpectrumScale.
void ComputeSpectrumAxes(std::int32_t level, std::int32_t scale, platform::Size strip, SpectrumAxes& axes);

// Fills the strip and draws the axes into it.
void DrawSpectrumAxes(platform::DeviceContext& canvas, platform::Size strip, const SpectrumAxes& axes);
