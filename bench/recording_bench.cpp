// How fast a long recording goes through in fast pace: 30 minutes of telemetry frames (DTMF
// keys in white noise, made with the tone generator) at the capture rate and at 44.1 kHz
// (through the resampler). BM_FastRecording measures the file backend alone, with a consumer
// thread that adds each buffer again at once; BM_CapturePath the whole capture path: backend,
// ring, worker, analyser and detector. x_realtime is audio seconds per second of wall time.
#include "analysis/tone_detector.h"
#include "capture/capture_control.h"
#include "platform/audio/recording/recording_source.h"
#include "platform/core/installed.h"
#include "platform/window/headless_window.h"
#include "tonegen/tone_generator.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr double RecordingSeconds = 30 * 60;

std::string FrameText()
{
    const char* digits = "0123456789ABCDEF";
    std::string text;
    for (int frame = 0; frame < 250; ++frame) { // 6 s gap + 6 keys of 200 ms each
        for (int byte = 0; byte < 3; ++byte) {
            const int value = (frame * 37 + byte * 101) & 0xFF;
            text += digits[value >> 4];
            text += digits[value & 15];
        }
        text += ' ';
    }
    return text;
}

std::string RecordingPath(int rate)
{
    return (std::filesystem::temp_directory_path()
            / ("korvale-bench-" + std::to_string(::getpid()) + "-" + std::to_string(rate) + ".wav"))
        .string();
}

// Writes the recording once per rate, to a file that lives as long as the program.
std::string Recording(int rate)
{
    const std::string path = RecordingPath(rate);
    tonegen::ToneOptions options;
    options.sampleRate = rate;
    options.addNoise = 1;
    options.snrDb = 15.0;
    const std::string text = FrameText();
    const std::int64_t total = static_cast<std::int64_t>(RecordingSeconds * rate);
    tonegen::ToneGenerator generator;
    tonegen::InitToneGenerator(generator, options, text.c_str());
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<std::int16_t> chunk(65536);
    for (std::int64_t written = 0; written < total;) {
        std::int32_t n = tonegen::GenerateTones(generator, chunk.data(), static_cast<std::int32_t>(chunk.size()));
        if (n == 0) { // the frames are shorter than 30 minutes: fill with silence
            std::fill(chunk.begin(), chunk.end(), std::int16_t{0});
            n = static_cast<std::int32_t>(chunk.size());
        }
        const auto count = std::min<std::int64_t>(n, total - written);
        sf_write_short(file, chunk.data(), count);
        written += count;
    }
    sf_close(file);
    return path;
}

// Adds every returned buffer again on a thread of its own.
class Recycler {
public:
    static void Callback(platform::WaveInHandle, std::uint32_t message, std::uintptr_t instance, std::uintptr_t header,
                         std::uintptr_t)
    {
        if (message != platform::WIM_DATA)
            return;
        auto* self = reinterpret_cast<Recycler*>(instance);
        {
            std::lock_guard guard(self->mutex_);
            self->returned_.push_back(reinterpret_cast<platform::WaveHeader*>(header));
        }
        self->changed_.notify_one();
    }

    void run(platform::WaveInDevice& device)
    {
        thread_ = std::thread([this, &device] {
            std::unique_lock guard(mutex_);
            for (;;) {
                changed_.wait(guard, [this] { return quit_ || !returned_.empty(); });
                if (quit_)
                    return;
                platform::WaveHeader* header = returned_.front();
                returned_.pop_front();
                guard.unlock();
                device.addBuffer(*header);
                guard.lock();
            }
        });
    }
    void stop()
    {
        {
            std::lock_guard guard(mutex_);
            quit_ = true;
        }
        changed_.notify_one();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<platform::WaveHeader*> returned_;
    bool quit_ = false;
    std::thread thread_;
};

void DeliverRecording(const std::string& path)
{
    platform::VirtualClock clock;
    platform::InputEndSignal ended;
    std::string error;
    auto source = platform::OpenRecordingFile(
        path, platform::RecordingOptions{.pace = platform::RecordingPace::Fast, .clock = &clock, .endListener = &ended},
        error);
    std::unique_ptr<platform::BufferedWaveInDevice> device;
    Recycler recycler;
    source->open(device, platform::WaveFormat{}, &Recycler::Callback, reinterpret_cast<std::uintptr_t>(&recycler));
    std::vector<std::vector<char>> buffers(43, std::vector<char>(512));
    std::vector<platform::WaveHeader> headers(43);
    for (std::size_t i = 0; i < headers.size(); ++i) {
        headers[i].lpData = buffers[i].data();
        headers[i].dwBufferLength = 512;
        headers[i].dwUser = i;
        device->prepareHeader(headers[i]);
        device->addBuffer(headers[i]);
    }
    recycler.run(*device);
    device->start();
    while (!ended.wait(std::chrono::seconds(1))) {}
    recycler.stop();
    device->reset();
    for (auto& header : headers)
        device->unprepareHeader(header);
    device->close();
}

void BM_FastRecording(benchmark::State& state)
{
    static const std::string atCaptureRate = Recording(11025);
    static const std::string at44100 = Recording(44100);
    const std::string& path = state.range(0) == 11025 ? atCaptureRate : at44100;
    for (auto _ : state)
        DeliverRecording(path);
    state.counters["x_realtime"] =
        benchmark::Counter(RecordingSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FastRecording)->Arg(11025)->Arg(44100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Every block through ring, worker, analyser and detector; the keys are counted at the end.
void DecodeRecording(const std::string& path, std::int64_t& keys)
{
    platform::VirtualClock clock;
    const platform::Installed<platform::Clock, platform::InstallClock> timeline(clock);
    platform::InputEndSignal ended;
    std::string error;
    platform::SourceWaveInSystem system;
    system.add(platform::OpenRecordingFile(
        path, platform::RecordingOptions{.pace = platform::RecordingPace::Fast, .clock = &clock, .endListener = &ended},
        error));
    const platform::Installed<platform::WaveInSystem, platform::InstallWaveInSystem> devices(system);
    DecoderContext context;
    platform::HeadlessWindow window;
    context.MainWindowHandle = &window;
    context.ThresholdFactor = 8;
    capture::InitCaptureContext(context);
    capture::StartCapture(context, 0);
    while (!ended.wait(std::chrono::seconds(1))) {}
    capture::StopCaptureAfterDrain(context);
    capture::ReleaseCaptureContext(context);
    while (const auto message = window.takeMessage())
        keys += message->message == analysis::KeyMessage;
}

void BM_CapturePath(benchmark::State& state)
{
    static const std::string atCaptureRate = Recording(11025);
    static const std::string at44100 = Recording(44100);
    const std::string& path = state.range(0) == 11025 ? atCaptureRate : at44100;
    std::int64_t keys = 0;
    for (auto _ : state)
        DecodeRecording(path, keys);
    state.counters["x_realtime"] =
        benchmark::Counter(RecordingSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["keys"] = static_cast<double>(keys) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CapturePath)->Arg(11025)->Arg(44100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (int rate : {11025, 44100})
        std::filesystem::remove(RecordingPath(rate));
    return 0;
}
