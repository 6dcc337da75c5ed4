// Starting and stopping capture: the wave-input device opened in the capture format, the ring
// primed, and one worker thread that analyses every block, keeps the display's snapshot,
// reports keys and asks the main window to redraw. A recording decoded as fast as it is read
// may instead be analysed on the device's own thread, in its callback, with no worker.
#pragma once

#include "context/decoder_context.h"
#include "platform/audio/wave_input.h"
#include "platform/window/window.h"

#include <chrono>
#include <cstdint>

namespace capture {

// Posted by the worker (wParam 0, lParam 0) once after every drain of the ring that found blocks.
inline constexpr std::uint32_t RedrawMessage = platform::WM_USER;

// Posted by the worker once per capture (wParam InputEnded, InputLost or LiveInputLost, lParam 0) when the
// input's end listener has been told of its end (capture/input_end_relay.h), after the keys and
// the redraw of every block delivered before the end.
inline constexpr std::uint32_t InputEndedMessage = platform::WM_USER + 3;

// The longest the worker sleeps between looks at the ring, signalled or not.
inline constexpr std::chrono::milliseconds WakeInterval{100};

// At window creation: ContextLock, WakeEvent, no device, the flags of an idle capture.
void InitCaptureContext(DecoderContext& context);

enum class CaptureStart { Started, AlreadyStarted, NoDevice, NoThread };

// The thread that analyses the blocks.
enum class AnalysisThread {
    // The worker, woken by the device's callback: live capture, audio paced in real time, the
    // window.
    Worker,
    // The device's own thread, in its callback, each block before the buffer goes back to the
    // device: for a recording read as fast as it can be analysed, where handing blocks to a
    // worker costs more than the analysis. Keys are posted as the worker posts them; nothing
    // keeps the display's snapshot, asks for a redraw or posts InputEndedMessage (no window
    // shows it: the program hears of the end from its input's end listener, after the last
    // block's keys). StopCapture resets the device: what it still holds is not analysed.
    Delivery,
};

// Opens the device (an index below WaveInGetNumDevs, or WAVE_MAPPER) and starts the worker
// (or, on the delivery thread, the analysis in the device's callback); when the device or the
// worker cannot be had, everything is closed again. Shows nothing.
CaptureStart BeginCapture(DecoderContext& context, std::uint32_t deviceId,
                          AnalysisThread thread = AnalysisThread::Worker);

// BeginCapture, with a message shown when the device or the worker could not be had. 1 when
// capture runs; 0 when it was already starting or running (nothing shown), or failed.
std::int32_t StartCapture(DecoderContext& context, std::uint32_t deviceId,
                          AnalysisThread thread = AnalysisThread::Worker);

// Builds the analyser's tables, opens the device, primes the ring and starts recording. 1 on
// success; 0 with nothing left open.
std::int32_t OpenCaptureDevice(DecoderContext& context, std::uint32_t deviceId);

// Asks the worker to end and returns once it has (on the delivery thread: resets the device and
// returns once its callback analyses no more); at once when no capture is started.
void StopCapture(DecoderContext& context);

// For an input that ends (a recording, a stream): once its last block has been delivered,
// waits until the worker has taken every queued block and then stops it, so that every block
// has been analysed and every key posted.
void StopCaptureAfterDrain(DecoderContext& context);

// Takes back the device's buffers, releases the ring, closes the device and releases the
// analyser; each step is harmless when there is nothing to undo.
void CloseCapture(DecoderContext& context);

// At window destruction: stops and closes capture, then closes WakeEvent and destroys ContextLock.
void ReleaseCaptureContext(DecoderContext& context);

// The device's callback: queues each returned buffer (WIM_DATA) and wakes the worker; on the
// delivery thread, analyses each whole block at once, before the buffer goes back to the device,
// and queues only what a reset hands back unfilled. Every other notification, and a WIM_DATA
// without a header, is ignored. instance is the DecoderContext given at open.
void WaveInCallback(platform::WaveInHandle device, std::uint32_t message, std::uintptr_t instance,
                    std::uintptr_t param1, std::uintptr_t param2);

// The worker thread's routine; context is the DecoderContext. Returns 0.
std::uint32_t WorkerMain(void* context);

} // namespace capture
