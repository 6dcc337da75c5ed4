#include "ui/spectrum_view.h"

#include "resources/resource_ids.h"
#include "ui/laid_out_units.h"
#include "ui/spectrum_axes.h"
#include "ui/spectrum_scale.h"

#include <algorithm>

namespace {

std::int32_t ColumnOf(std::int32_t bin, std::int32_t width)
{
    return static_cast<std::int32_t>(static_cast<std::int64_t>(bin) * width / analysis::BinCount);
}

} // namespace

std::int32_t SpectrumRowOf(std::int32_t value, double unitsPerPixel, std::int32_t height)
{
    // The quotient is held to 0 .. height + 1 first, which changes nothing inside the frame and
    // keeps the conversion and the subtraction defined.
    const double quotient =
        std::clamp(static_cast<double>(value) / unitsPerPixel, 0.0, static_cast<double>(height) + 1.0);
    return static_cast<std::int32_t>(static_cast<std::int64_t>(height) - static_cast<std::int64_t>(quotient));
}

std::int32_t ComputeSpectrumScale(std::int32_t peak, std::int32_t level)
{
    std::int32_t scale = peak;
    if (level > peak)
        scale = level;
    if (scale < SpectrumScaleFloor)
        scale = SpectrumScaleFloor;
    return scale;
}

void ComputeSpectrumGeometry(const std::int32_t* magnitudes, std::int32_t peak, std::int32_t level, std::int32_t width,
                             std::int32_t height, SpectrumGeometry& geometry)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    geometry.SpectrumScale = ComputeSpectrumScale(peak, level);
    geometry.unitsPerPixel = static_cast<double>(geometry.SpectrumScale) / static_cast<double>(height);
    for (std::int32_t k = 0; k < analysis::BinCount; ++k) {
        geometry.barLeft[k] = ColumnOf(k, width);
        geometry.barRight[k] = ColumnOf(k + 1, width);
        geometry.barTop[k] = SpectrumRowOf(magnitudes[k], geometry.unitsPerPixel, height);
    }
    geometry.thresholdY = SpectrumRowOf(level, geometry.unitsPerPixel, height);
}

void DrawSpectrum(DecoderContext& context, platform::WindowHandle mainWindow)
{
    if (!IsRunning(context) || mainWindow == nullptr)
        return;
    platform::DeviceContext* canvas = mainWindow->getItemDC(resources::SpectrumFrame);
    if (canvas == nullptr)
        return;
    const std::int32_t level = GetDetectionLevel(context);
    std::int32_t magnitudes[analysis::BinCount];
    CopySpectrumSnapshot(context, magnitudes);
    const std::int32_t peak = analysis::ReadPeak(context.analyser);
    const platform::Size size = mainWindow->itemSize(resources::SpectrumFrame);

    SpectrumGeometry geometry;
    ComputeSpectrumGeometry(magnitudes, peak, level, size.width, size.height, geometry);
    canvas->fillRect({0, 0, size.width, size.height}, platform::SystemColour::WindowBackground);
    for (std::int32_t k = 0; k < analysis::BinCount; ++k) {
        for (std::int32_t x = geometry.barLeft[k]; x < geometry.barRight[k]; ++x) {
            canvas->moveTo(x, size.height);
            canvas->lineTo(x, geometry.barTop[k]);
        }
    }
    canvas->moveTo(0, geometry.thresholdY);
    canvas->lineTo(size.width, geometry.thresholdY);
    SpectrumScaleMarks marks;
    ComputeSpectrumScaleMarks(geometry, level, size, LaidOutBaseUnits(resources::SpectrumFrame, size), marks);
    DrawSpectrumScaleMarks(*canvas, marks);
    mainWindow->releaseItemDC(resources::SpectrumFrame, canvas);

    platform::DeviceContext* axisCanvas = mainWindow->getItemDC(resources::SpectrumAxis);
    if (axisCanvas == nullptr)
        return;
    const platform::Size strip = mainWindow->itemSize(resources::SpectrumAxis);
    SpectrumAxes axes;
    ComputeSpectrumAxes(level, geometry.SpectrumScale, strip, axes);
    DrawSpectrumAxes(*axisCanvas, strip, axes);
    mainWindow->releaseItemDC(resources::SpectrumAxis, axisCanvas);
}
