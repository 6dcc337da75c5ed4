// CPU use of the desktop window while it captures: the main window on Qt decodes a generated
// recording of about a minute, played in real time as a sound card would deliver it, with every
// redraw of the spectrum. Reports the process's CPU time over the wall time (cpu_percent, of one
// core). Runs on whichever Qt platform QT_QPA_PLATFORM names (offscreen by default; xcb under
// xvfb-run for a real X server).
#include "platform/audio/input_end.h"
#include "platform/audio/recording/recording_source.h"

#include "support/qt_main_window.h"
#include "support/sound_files.h"
#include "support/tone_signals.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <iostream>

namespace {

void BM_WindowCapturingInRealTime(benchmark::State& state)
{
    ScratchDirectory directory;
    tonegen::ToneOptions tones;
    tones.addNoise = 1;
    tones.snrDb = 20;
    const std::string path = directory.file("minute.wav");
    const std::vector<std::int16_t> samples =
        MakeTones(tones, "0A2D96 1B3C55 6B3C9E 0A2D97 2233AA 0A2D96 1B3C55 6B3C9E");
    if (!WriteSoundFile(path, samples, 1, 11025)) {
        state.SkipWithError("cannot write the recording");
        return;
    }
    for (auto _ : state) {
        platform::InputEndSignal end;
        platform::RecordingOptions options;
        options.pace = platform::RecordingPace::RealTime;
        options.endListener = &end;
        std::string error;
        std::vector<std::unique_ptr<platform::WaveInSource>> sources;
        sources.push_back(platform::OpenRecordingFile(path, options, error));
        QtMainWindowSession session(std::move(sources));
        std::size_t frames = 0;
        const std::clock_t cpuStart = std::clock();
        const auto wallStart = std::chrono::steady_clock::now();
        session.run([&](platform::qt::QtDialog& dialog, int) {
            QTest::mouseClick(dialog.itemWidget(resources::StartStopButton), Qt::LeftButton);
            platform::qt::WhenTrue(
                &dialog.widget(), [&] { return end.peek().has_value(); },
                [&] {
                    frames = HistoryEntries(dialog).size();
                    QTest::mouseClick(dialog.itemWidget(resources::StartStopButton), Qt::LeftButton);
                    dialog.post(platform::WM_COMMAND, resources::ExitCommand, 0);
                },
                [&] { dialog.endDialog(platform::IDOK); }, 40000);
        });
        const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        state.counters["audio_s"] = static_cast<double>(samples.size()) / 11025.0;
        state.counters["frames"] = static_cast<double>(frames);
    }
}
BENCHMARK(BM_WindowCapturingInRealTime)
    ->Iterations(1)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
