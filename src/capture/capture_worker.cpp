#include "capture/capture_control.h"

#include "analysis/block_level.h"
#include "analysis/spectrum_analyser.h"
#include "analysis/tone_detector.h"
#include "capture/block_analysis.h"
#include "capture/capture_ring.h"

namespace capture {

void AnalyseCapturedBlock(DecoderContext& context, std::int16_t* samples, std::uint32_t arrivalTick,
                          bool storesSnapshot)
{
    std::int32_t magnitudes[analysis::BinCount];
    if (context.MeasuresLevel == 1) // before the analyser transforms the block in place
        SetBlockLevel(context, analysis::MeasureBlockLevel(samples, analysis::BlockSize));
    analysis::AnalyseBlock(context.analyser, samples, magnitudes);
    if (storesSnapshot)
        StoreSpectrumSnapshot(context, magnitudes);
    analysis::DetectKey(context, magnitudes, arrivalTick);
    if (context.blockObserver != nullptr)
        context.blockObserver->blockAnalysed(magnitudes, arrivalTick, GetDetectionLevel(context));
}

std::int32_t AnalyseQueuedBlocks(DecoderContext& context)
{
    std::int16_t samples[analysis::BlockSize]; // the block being analysed: each worker its own
    std::uint32_t arrivalTick = 0;
    std::int32_t found = 0;
    while (PopBlock(context.WaveInHandle, context.ring, samples, &arrivalTick) == 1) {
        AnalyseCapturedBlock(context, samples, arrivalTick, true);
        found = 1;
    }
    return found;
}

std::uint32_t WorkerMain(void* argument)
{
    DecoderContext& context = *static_cast<DecoderContext*>(argument);
    SetRunning(context, 1);
    SetStarting(context, 0);
    bool endTold = false;
    do {
        // Read before the drain: every block the input delivered before its end is in the ring
        // by the time the end is noted, so this drain takes them all.
        const std::int32_t end = GetInputEnd(context);
        if (AnalyseQueuedBlocks(context) == 1)
            platform::PostMessage(context.MainWindowHandle, RedrawMessage, 0, 0);
        if (end != InputGoesOn && !endTold) {
            platform::PostMessage(context.MainWindowHandle, InputEndedMessage, static_cast<platform::WParam>(end), 0);
            endTold = true;
        }
        context.WakeEvent.wait(WakeInterval);
    } while (IsStopRequested(context) == 0);
    SetRunning(context, 0);
    SetStopped(context, 1);
    return 0;
}

} // namespace capture
