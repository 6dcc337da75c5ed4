// The whole receiver on the system's dialogs (under Wine, with an X display): the main window
// of WinMain with settings in memory, fake wave input fed from another thread and the log in a
// scratch directory, decoding a frame. What the window does on every backend is the window
// conformance suite's.
#include "analysis/tone_detector.h"
#include "context/decoder_context.h"
#include "log/event_log.h"
#include "platform/core/clock.h"
#include "resources/resources.h"
#include "ui/app_instance.h"
#include "ui/main_window.h"
#include "ui/win_main.h"

#include "support/decoder_state.h"
#include "support/dtmf_block.h"
#include "support/fake_wave_input.h"
#include "support/memory_registry.h"
#include "support/scratch_directory.h"
#include "support/service_scopes.h"
#include "support/tone_signals.h"
#include "support/win32_test_window_system.h"
#include "support/win32_window_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <span>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using namespace platform;
using platform::win32::Win32Dialog;
using namespace win32probe;

constexpr std::chrono::nanoseconds BlockDuration{256LL * 1'000'000'000LL / 11025};

// Records the samples into the device block by block from a thread of its own, as a sound
// card returns its buffers, the virtual clock one block further at each.
class Feeder {
public:
    Feeder(FakeWaveInDevice& device, VirtualClock& clock, std::vector<std::int16_t> samples)
        : samples_(std::move(samples)), thread_([this, &device, &clock] { feed(device, clock); })
    {
    }
    ~Feeder()
    {
        stop_ = true;
        thread_.join();
    }
    Feeder(const Feeder&) = delete;
    Feeder& operator=(const Feeder&) = delete;

    bool done() const { return done_; }

private:
    void feed(FakeWaveInDevice& device, VirtualClock& clock)
    {
        for (std::size_t at = 0; at + 256 <= samples_.size() && !stop_; at += 256) {
            clock.advance(BlockDuration);
            // The worker hands each buffer back once it has taken the block out.
            while (!stop_ && !device.record(std::span(samples_).subspan(at, 256)))
                std::this_thread::yield();
        }
        done_ = true;
    }

    std::vector<std::int16_t> samples_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

class Win32MainWindowTest : public ::testing::Test {
protected:
    Win32MainWindowTest()
        : clock(5'000'000u, std::chrono::sys_days{std::chrono::year{2026} / 12 / 22} + std::chrono::hours{10})
    {
    }
    void SetUp() override
    {
        ResetDecoderState();
        InstallWaveInSystem(&waveIn);
        KeepLogDirectory(logs.file(""));
    }
    void TearDown() override
    {
        KeepLogDirectory({});
        KeepAppInstance(nullptr);
        InstallWaveInSystem(nullptr);
    }

    // Runs WinMain; `onDialog` is called with every dialog the program opens, once it is shown.
    int Run(std::function<void(Win32Dialog&)> onDialog)
    {
        windows.onShown = [onDialog](Win32Dialog& dialog, const DialogTemplate&) { onDialog(dialog); };
        return WinMain(&instance);
    }

    std::string LogText() const
    {
        const SystemTime now = clock.utcNow();
        std::ifstream file(logs.file(eventlog::LogFileName(now.year, now.month, now.day)), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    mutable VirtualClock clock;
    ClockScope clockScope{clock};
    MemoryRegistry registry;
    RegistryScope registryScope{registry};
    FakeWaveInSystem waveIn;
    win32::Win32TestWindowSystem windows;
    Instance instance{resources::KorvaleResources(), &windows};
    ScratchDirectory logs;
};

void GiveUp(Win32Dialog& dialog, const char* what)
{
    ADD_FAILURE() << "gave up waiting for " << what;
    dialog.endDialog(IDOK);
}

std::u16string Text(Win32Dialog& dialog, int id) { return WindowText(dialog.itemHandle(id)); }

// The pixels of the spectrum frame that are ink, as rows and columns of counts.
struct InkCounts {
    int height = 0;
    int fullRows = 0;
    int tallestColumn = 0;
};

InkCounts CountInk(void* frame)
{
    const Size size = ClientSize(frame);
    const std::vector<std::uint32_t> pixels = ClientPixels(frame);
    InkCounts counts;
    counts.height = size.height;
    std::vector<int> columns(static_cast<std::size_t>(size.width), 0);
    for (int y = 0; y < size.height; ++y) {
        int inked = 0;
        for (int x = 0; x < size.width; ++x) {
            const bool ink = pixels[static_cast<std::size_t>(y * size.width + x)] == Black;
            inked += ink ? 1 : 0;
            columns[static_cast<std::size_t>(x)] += ink ? 1 : 0;
        }
        counts.fullRows += inked == size.width ? 1 : 0;
    }
    counts.tallestColumn = columns.empty() ? 0 : *std::max_element(columns.begin(), columns.end());
    return counts;
}

TEST_F(Win32MainWindowTest, AWholeRunDecodesCapturedSound)
{
    waveIn.addDevice("Line in", true);
    tonegen::ToneOptions options;
    options.addNoise = 1;
    options.snrDb = 25;
    std::vector<std::int16_t> samples = MakeTones(options, "0A2D96");
    // One block of a key at the end, too short to be a key: the spectrum then shows its tones.
    const SampleBlockData last = DtmfBlock('5');
    samples.insert(samples.end(), last.begin(), last.end());
    std::unique_ptr<Feeder> feeder;
    InkCounts ink;
    const int result = Run([&](Win32Dialog& dialog) {
        EXPECT_EQ(ComboEntries(dialog.itemHandle(resources::DeviceList)), std::vector<std::u16string>{u"Line in"});
        ClickButton(dialog.itemHandle(resources::StartStopButton));
        WhenTrue([] { return IsRunning(TheDecoderContext()) == 1; },
                 [&] {
                     EXPECT_EQ(Text(dialog, resources::StartStopButton), u"&Stop");
                     EXPECT_FALSE(IsEnabled(dialog.itemHandle(resources::DeviceList)));
                     feeder = std::make_unique<Feeder>(*waveIn.lastDevice(), clock, samples);
                 },
                 [&dialog] { GiveUp(dialog, "capture"); });
        // The frame is in, and the spectrum of the last block shows its tones.
        const auto finished = [&] {
            const InkCounts counts = CountInk(dialog.itemHandle(resources::SpectrumFrame));
            return feeder != nullptr && feeder->done()
                && ListEntries(dialog.itemHandle(resources::HistoryList)).size() == 1
                && counts.tallestColumn > counts.height / 2;
        };
        WhenTrue(
            finished,
            [&] {
                EXPECT_EQ(ListEntries(dialog.itemHandle(resources::HistoryList)),
                          std::vector<std::u16string>{u"0A2D96"});
                EXPECT_EQ(Text(dialog, resources::ActualEdit), u"0A2D96");
                EXPECT_EQ(Text(dialog, resources::DecodedEdit), u"0A2D96");
                EXPECT_EQ(Text(dialog, resources::MainWindowParameterRows[0].valueEditId), u"23.04");
                EXPECT_EQ(Text(dialog, resources::MainWindowParameterRows[1].valueEditId), u"5.091");
                EXPECT_EQ(Text(dialog, resources::MainWindowParameterRows[2].valueEditId), u"-102.5");
                ClickButton(dialog.itemHandle(resources::StartStopButton));
                WhenTrue([&dialog] { return Text(dialog, resources::StartStopButton) == u"&Start"; },
                         [&] {
                             ink = CountInk(dialog.itemHandle(resources::SpectrumFrame));
                             EXPECT_TRUE(IsEnabled(dialog.itemHandle(resources::DeviceList)));
                             dialog.post(WM_COMMAND, resources::ExitCommand, 0);
                         },
                         [&dialog] { GiveUp(dialog, "Stop"); });
            },
            [&dialog] { GiveUp(dialog, "the frame"); });
    });
    feeder.reset();
    EXPECT_EQ(result, IDOK);
    // The last picture stays after Stop: the threshold line across, tone bars above it.
    EXPECT_GE(ink.fullRows, 1);
    EXPECT_GT(ink.tallestColumn, ink.height / 2);
    const std::string log = LogText();
    EXPECT_NE(log.find("UTC,Start  \r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(",0A2D96,160,210,105,  0,  0,23.04,5.091,-102.5,0,0\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("UTC,Stop  \r\n"), std::string::npos) << log;
}

} // namespace
