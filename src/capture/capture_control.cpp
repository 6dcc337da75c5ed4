#include "capture/capture_control.h"

#include "analysis/spectrum_analyser.h"
#include "capture/block_analysis.h"
#include "capture/capture_ring.h"
#include "platform/core/clock.h"
#include "resources/product.h"

namespace capture {

namespace {

constexpr std::uint32_t StopPollMs = 100; // how often StopCapture looks whether the worker has ended
constexpr std::uint32_t DrainPollMs = 5;  // how often a finished input's last blocks are looked for

void ShowWarning(DecoderContext& context, const char* text)
{
    if (context.MainWindowHandle != nullptr)
        context.MainWindowHandle->messageBox(text, resources::MessageCaption,
                                             platform::MB_OK | platform::MB_ICONWARNING);
}

// Asks a started worker to end and wakes it; false when there is none.
bool AskWorkerToStop(DecoderContext& context)
{
    if (IsStarting(context) == 0 && IsRunning(context) == 0)
        return false;
    SetStopped(context, 0);
    SetStopRequested(context, 1);
    context.WakeEvent.set();
    return true;
}

// The device's callback analyses from its first block on: the flags of a running capture are
// set before the device is opened.
CaptureStart BeginDeliveryAnalysis(DecoderContext& context, std::uint32_t deviceId)
{
    SetStarting(context, 0);
    SetRunning(context, 1);
    SetStopRequested(context, 0);
    SetStopped(context, 0);
    if (OpenCaptureDevice(context, deviceId) == 1)
        return CaptureStart::Started;
    SetRunning(context, 0);
    SetStopped(context, 1);
    return CaptureStart::NoDevice;
}

// Once capture has been asked to stop: the worker's thread joined once it has touched the
// context for the last time; on the delivery thread, the device reset, after which its thread
// is in no callback and calls none again (what the reset hands back comes after the stop
// request and is only queued).
void EndAnalysis(DecoderContext& context)
{
    if (context.AnalysesOnDelivery == 0) {
        context.WorkerThread.join();
        return;
    }
    platform::WaveInReset(context.WaveInHandle);
    SetRunning(context, 0);
    SetStopped(context, 1);
}

// On the device's thread: a whole block, analysed in its buffer (which the device fills afresh)
// and handed straight back, stamped as the ring stamps what it queues. Buffers that a reset
// hands back unfilled still go to the ring, where nothing analyses them.
void AnalyseDeliveredBlock(DecoderContext& context, platform::WaveHeader& header, std::uint32_t arrivalTick)
{
    AnalyseCapturedBlock(context, reinterpret_cast<std::int16_t*>(header.lpData), arrivalTick, false);
    platform::WaveInAddBuffer(context.WaveInHandle, header);
}

} // namespace

void InitCaptureContext(DecoderContext& context)
{
    context.ContextLock.create();
    context.WakeEvent.create();
    context.WaveInHandle = nullptr;
    SetStarting(context, 0);
    SetRunning(context, 0);
    SetStopRequested(context, 0);
    SetStopped(context, 1);
}

CaptureStart BeginCapture(DecoderContext& context, std::uint32_t deviceId, AnalysisThread thread)
{
    if (IsStarting(context) == 1 || IsRunning(context) == 1)
        return CaptureStart::AlreadyStarted;
    context.PrevColumnMask = 0;
    context.PrevRowMask = 0;
    SetInputEnd(context, InputGoesOn);
    context.AnalysesOnDelivery = thread == AnalysisThread::Delivery ? 1 : 0;
    if (thread == AnalysisThread::Delivery)
        return BeginDeliveryAnalysis(context, deviceId);
    if (OpenCaptureDevice(context, deviceId) == 0)
        return CaptureStart::NoDevice;
    SetStarting(context, 1);
    SetRunning(context, 0);
    SetStopRequested(context, 0);
    SetStopped(context, 1);
    if (!context.WorkerThread.start(WorkerMain, &context)) {
        SetStarting(context, 0);
        CloseCapture(context);
        return CaptureStart::NoThread;
    }
    return CaptureStart::Started;
}

std::int32_t StartCapture(DecoderContext& context, std::uint32_t deviceId, AnalysisThread thread)
{
    switch (BeginCapture(context, deviceId, thread)) {
    case CaptureStart::Started:
        return 1;
    case CaptureStart::NoDevice:
        ShowWarning(context, "Could not open wave device");
        break;
    case CaptureStart::NoThread:
        ShowWarning(context, "Could not start thread");
        break;
    case CaptureStart::AlreadyStarted:
        break;
    }
    return 0;
}

std::int32_t OpenCaptureDevice(DecoderContext& context, std::uint32_t deviceId)
{
    context.WaveInHandle = nullptr;
    if (analysis::InitAnalyser(context.analyser, analysis::BlockSize) == 0)
        return 0;
    const platform::WaveFormat format; // 11025 samples per second, mono, 16-bit PCM
    if (platform::WaveInOpen(CaptureDevices(context), &context.WaveInHandle, deviceId, format, WaveInCallback,
                             reinterpret_cast<std::uintptr_t>(&context))
        != platform::MMSYSERR_NOERROR) {
        CloseCapture(context);
        return 0;
    }
    if (InitRing(context.WaveInHandle, context.ring) == 0) {
        CloseCapture(context);
        return 0;
    }
    platform::WaveInStart(context.WaveInHandle);
    return 1;
}

void StopCapture(DecoderContext& context)
{
    if (!AskWorkerToStop(context))
        return;
    while (context.AnalysesOnDelivery == 0 && IsStopped(context) == 0)
        platform::SleepMs(StopPollMs);
    EndAnalysis(context);
}

void StopCaptureAfterDrain(DecoderContext& context)
{
    // The worker finishes the drain in hand before it looks at the stop request, so an empty
    // ring is enough: the last block taken is analysed before the worker ends.
    while (IsRunning(context) == 1 && QueuedBlocks(context.ring) > 0)
        platform::SleepMs(DrainPollMs);
    // Nothing here needs the window's steps: the run goes on as soon as the worker has ended.
    if (AskWorkerToStop(context))
        EndAnalysis(context);
}

void CloseCapture(DecoderContext& context)
{
    ReleaseRing(context.WaveInHandle, context.ring); // resets the device first
    if (context.WaveInHandle != nullptr) {
        platform::WaveInClose(CaptureDevices(context), context.WaveInHandle);
        context.WaveInHandle = nullptr;
    }
    analysis::ReleaseAnalyser(context.analyser);
}

void ReleaseCaptureContext(DecoderContext& context)
{
    StopCapture(context);
    CloseCapture(context);
    context.WakeEvent.close();
    context.ContextLock.destroy();
}

void WaveInCallback(platform::WaveInHandle, std::uint32_t message, std::uintptr_t instance, std::uintptr_t param1,
                    std::uintptr_t)
{
    if (message != platform::WIM_DATA || param1 == 0)
        return;
    DecoderContext& context = *reinterpret_cast<DecoderContext*>(instance);
    platform::WaveHeader& header = *reinterpret_cast<platform::WaveHeader*>(param1);
    const std::uint32_t arrivalTick = ReceiveClock(context).tickCount();
    if (context.AnalysesOnDelivery == 1 && header.dwBytesRecorded == BufferBytes) {
        AnalyseDeliveredBlock(context, header, arrivalTick);
        return;
    }
    PushBlock(context.ring, header, arrivalTick); // a refused block is lost
    context.WakeEvent.set();
}

} // namespace capture
