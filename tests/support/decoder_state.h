// Brings the process's running state back to how a fresh process finds it, for tests that run
// the main window more than once.
#pragma once

#include "analysis/tone_detector.h"
#include "context/decoder_context.h"
#include "telemetry/telemetry_decoder.h"

inline void ResetDecoderState()
{
    DecoderContext& context = TheDecoderContext();
    context.MainWindowHandle = nullptr;
    context.FixedPitchFont = nullptr;
    context.ThresholdFactor = 0;
    context.DetectionLevel = 0;
    context.TalkOffGuard = 0;
    context.MeasuresLevel = 0;
    context.InputEndFlag = InputGoesOn;
    context.BlockPeak = 0;
    context.BlockMeanSquare = 0;
    context.NumParameters = 0;
    for (auto& parameter : context.parameters)
        parameter = {};
    telemetry::TheTelemetryDecoderState() = {};
    analysis::TheToneDetectorState() = {};
}
