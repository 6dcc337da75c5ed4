#include "context/decoder_context.h"

#include <algorithm>

namespace {

DecoderContext theContext;

std::int32_t Read(DecoderContext& context, const std::int32_t& member)
{
    platform::ScopedLock guard(context.ContextLock);
    return member;
}

void Write(DecoderContext& context, std::int32_t& member, std::int32_t value)
{
    platform::ScopedLock guard(context.ContextLock);
    member = value;
}

} // namespace

DecoderContext& TheDecoderContext() { return theContext; }

platform::Clock& ReceiveClock(DecoderContext& context)
{
    return context.receiveClock != nullptr ? *context.receiveClock : platform::CurrentClock();
}

platform::WaveInSystem* CaptureDevices(DecoderContext& context)
{
    return context.waveInSystem != nullptr ? context.waveInSystem : platform::InstalledWaveInSystem();
}

std::int32_t IsStarting(DecoderContext& context) { return Read(context, context.StartingFlag); }
void SetStarting(DecoderContext& context, std::int32_t value) { Write(context, context.StartingFlag, value); }
std::int32_t IsRunning(DecoderContext& context) { return Read(context, context.RunningFlag); }
void SetRunning(DecoderContext& context, std::int32_t value) { Write(context, context.RunningFlag, value); }
std::int32_t IsStopRequested(DecoderContext& context) { return Read(context, context.StopRequestFlag); }
void SetStopRequested(DecoderContext& context, std::int32_t value) { Write(context, context.StopRequestFlag, value); }
std::int32_t IsStopped(DecoderContext& context) { return Read(context, context.StoppedFlag); }
void SetStopped(DecoderContext& context, std::int32_t value) { Write(context, context.StoppedFlag, value); }
std::int32_t GetThresholdFactor(DecoderContext& context) { return Read(context, context.ThresholdFactor); }
void SetThresholdFactor(DecoderContext& context, std::int32_t value) { Write(context, context.ThresholdFactor, value); }
std::int32_t GetDetectionLevel(DecoderContext& context) { return Read(context, context.DetectionLevel); }
void SetDetectionLevel(DecoderContext& context, std::int32_t value) { Write(context, context.DetectionLevel, value); }

std::int32_t GetInputEnd(DecoderContext& context) { return Read(context, context.InputEndFlag); }
void SetInputEnd(DecoderContext& context, std::int32_t value) { Write(context, context.InputEndFlag, value); }

BlockLevelReading GetBlockLevel(DecoderContext& context)
{
    platform::ScopedLock guard(context.ContextLock);
    return {context.BlockPeak, context.BlockMeanSquare};
}

void SetBlockLevel(DecoderContext& context, const BlockLevelReading& level)
{
    platform::ScopedLock guard(context.ContextLock);
    context.BlockPeak = level.peak;
    context.BlockMeanSquare = level.meanSquare;
}

void StoreSpectrumSnapshot(DecoderContext& context, const std::int32_t* magnitudes)
{
    platform::ScopedLock guard(context.ContextLock);
    std::copy(magnitudes, magnitudes + analysis::BinCount, context.SpectrumSnapshot);
}

void CopySpectrumSnapshot(DecoderContext& context, std::int32_t* magnitudes)
{
    platform::ScopedLock guard(context.ContextLock);
    std::copy(context.SpectrumSnapshot, context.SpectrumSnapshot + analysis::BinCount, magnitudes);
}
