// Drawing through the Win32 window backend: gdi32 into a control's device context, read back
// with GetPixel.
#include "context/decoder_context.h"
#include "resources/resources.h"
#include "ui/spectrum_view.h"

#include "support/win32_window_probe.h"
#include "win32_dialog_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace platform;
using platform::win32::Win32Dialog;
using namespace win32dialogtest;
using namespace win32probe;

TEST_F(Win32DialogTest, DrawingGoesIntoTheControlClippedToIt)
{
    Run(resources::MainDialog, [](Win32Dialog& dialog) {
        void* const frame = dialog.itemHandle(resources::SpectrumFrame);
        const Size size = dialog.itemSize(resources::SpectrumFrame);
        EXPECT_EQ(size, ClientSize(frame));
        const Rect where = Children(dialog.nativeHandle())[0].rect; // the frame is the first control
        const std::uint32_t aboveFrame = PixelAt(dialog.nativeHandle(), where.left + 5, where.top - 2);
        DeviceContext* context = dialog.getItemDC(resources::SpectrumFrame);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(dialog.getItemDC(resources::SpectrumFrame), context); // held until released
        context->fillRect({0, 0, size.width, size.height}, SystemColour::WindowBackground);
        context->moveTo(5, size.height);
        context->lineTo(5, -50); // reaches above the frame
        context->moveTo(0, 100);
        context->lineTo(size.width, 100);
        dialog.releaseItemDC(resources::SpectrumFrame, context);
        const std::uint32_t background = WindowBackgroundColour();
        EXPECT_EQ(PixelAt(frame, 5, 0), Black);
        EXPECT_EQ(PixelAt(frame, 5, size.height - 1), Black);
        EXPECT_EQ(PixelAt(frame, size.width - 1, 100), Black);
        EXPECT_EQ(PixelAt(frame, 6, 50), background);
        EXPECT_EQ(PixelAt(frame, 0, 0), background); // the fill covers the frame's own border
        EXPECT_EQ(PixelAt(dialog.nativeHandle(), where.left + 5, where.top - 2), aboveFrame);
        EXPECT_NE(aboveFrame, Black);
        dialog.post(FinishMessage, IDOK, 0);
    });
}

TEST_F(Win32DialogTest, TheSpectrumViewDrawsThroughGdiPixelForPixel)
{
    DecoderContext& context = TheDecoderContext();
    context.ContextLock.create();
    context.analyser.lock.create();
    std::int32_t magnitudes[analysis::BinCount];
    for (std::int32_t k = 0; k < analysis::BinCount; ++k)
        magnitudes[k] = k == 11 ? 20000 : k == 40 ? 7000 : 1 + 40 * k;
    StoreSpectrumSnapshot(context, magnitudes);
    SetDetectionLevel(context, 10000);
    SetRunning(context, 1);
    context.analyser.peak = 20000;
    Run(resources::MainDialog, [&magnitudes](Win32Dialog& dialog) {
        DrawSpectrum(TheDecoderContext(), &dialog);
        const Size size = dialog.itemSize(resources::SpectrumFrame);
        SpectrumGeometry geometry;
        ComputeSpectrumGeometry(magnitudes, 20000, 10000, size.width, size.height, geometry);
        std::vector<bool> ink(static_cast<std::size_t>(size.width * size.height), false);
        const auto at = [&size](int x, int y) { return static_cast<std::size_t>(y * size.width + x); };
        for (std::int32_t k = 0; k < analysis::BinCount; ++k)
            for (int x = geometry.barLeft[k]; x < geometry.barRight[k]; ++x)
                for (int y = std::max(geometry.barTop[k] + 1, 0); y < size.height; ++y)
                    ink[at(x, y)] = true;
        for (int x = 0; x < size.width; ++x)
            ink[at(x, geometry.thresholdY)] = true;
        const std::vector<std::uint32_t> shown = ClientPixels(dialog.itemHandle(resources::SpectrumFrame));
        ASSERT_EQ(shown.size(), ink.size());
        int wrong = 0;
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                const std::uint32_t expected = ink[at(x, y)] ? Black : WindowBackgroundColour();
                if (shown[at(x, y)] != expected && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << ", " << y << " is " << std::hex << shown[at(x, y)];
            }
        }
        EXPECT_EQ(wrong, 0);
        dialog.post(FinishMessage, IDOK, 0);
    });
    SetRunning(context, 0);
    context.analyser.peak = 0;
    context.analyser.lock.destroy();
    context.ContextLock.destroy();
}

} // namespace
