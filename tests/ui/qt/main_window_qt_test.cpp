// The main window on the real Qt widgets: whole runs that decode a generated recording played in
// real time and live sound through a sound server, and the documentation's pictures. What the
// window does on every backend is the window conformance suite's.
#include "capture/input_end_relay.h"
#include "platform/audio/alsa/alsa_capture.h"
#include "platform/audio/recording/recording_source.h"
#include "platform/window/qt/translation.h"
#include "resources/resources.h"

#include "support/environment_variable.h"
#include "support/file_text.h"
#include "support/pulse_server.h"
#include "support/qt_main_window.h"
#include "support/required_component.h"
#include "support/sound_files.h"
#include "support/tone_signals.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace {

using namespace platform;
using platform::qt::QtDialog;
using platform::qt::WhenTrue;

void GiveUp(QtDialog& dialog, const char* what)
{
    ADD_FAILURE() << "gave up waiting for " << what;
    dialog.endDialog(IDOK);
}

// A recording of the given frames, played in real time as the only input device; its end is
// told to `endListener` (none: nullptr).
std::vector<std::unique_ptr<WaveInSource>> RecordingDevice(const ScratchDirectory& directory, const char* frames,
                                                           std::int32_t frameGapMs,
                                                           InputEndListener* endListener = nullptr)
{
    tonegen::ToneOptions options;
    options.frameGapMs = frameGapMs;
    options.addNoise = 1;
    options.snrDb = 25;
    const std::string path = directory.file("telemetry.wav");
    EXPECT_TRUE(WriteSoundFile(path, MakeTones(options, frames), 1, 11025));
    RecordingOptions recording;
    recording.pace = RecordingPace::RealTime;
    recording.deviceName = "telemetry.wav";
    recording.endListener = endListener;
    std::string error;
    std::unique_ptr<RecordingSource> source = OpenRecordingFile(path, recording, error);
    EXPECT_NE(source, nullptr) << error;
    std::vector<std::unique_ptr<WaveInSource>> sources;
    if (source)
        sources.push_back(std::move(source));
    return sources;
}

// Runs the main window: selects the device whose name ends with `device` (the one the list
// starts on), Start, `afterStart`,
// waits for `frames` history entries, then `atEnd` (still capturing), Stop and Exit.
void DecodeInWindow(
    QtMainWindowSession& session, std::size_t frames, const std::function<void(QtDialog&)>& atEnd,
    const QString& device = QStringLiteral("telemetry.wav"), const std::function<void()>& afterStart = [] {})
{
    const int result = session.run([&](QtDialog& dialog, int templateId) {
        ASSERT_EQ(templateId, resources::MainDialog);
        auto* devices = qobject_cast<QComboBox*>(dialog.itemWidget(resources::DeviceList));
        const int index = devices ? devices->findText(device, Qt::MatchEndsWith) : -1;
        if (index < 0) {
            GiveUp(dialog, "the device in the list");
            return;
        }
        EXPECT_EQ(devices->currentIndex(), index) << "the list starts on it"; // the only recording, or `default`
        devices->setCurrentIndex(index);
        QTest::mouseClick(dialog.itemWidget(resources::StartStopButton), Qt::LeftButton);
        afterStart();
        EXPECT_EQ(static_cast<QPushButton*>(dialog.itemWidget(resources::StartStopButton))->text(),
                  QStringLiteral("&Stop"));
        EXPECT_FALSE(devices->isEnabled());
        WhenTrue(
            &dialog.widget(), [&] { return HistoryEntries(dialog).size() >= frames; },
            [&, devices] {
                atEnd(dialog);
                QTest::mouseClick(dialog.itemWidget(resources::StartStopButton), Qt::LeftButton);
                EXPECT_TRUE(devices->isEnabled());
                dialog.post(WM_COMMAND, resources::ExitCommand, 0);
            },
            [&] { GiveUp(dialog, "the frames"); });
    });
    EXPECT_EQ(result, IDOK);
}

TEST(MainWindowQt, AWholeRunDecodesARecordingPlayedInRealTime)
{
    ScratchDirectory recordings;
    QtMainWindowSession session(RecordingDevice(recordings, "0A2D96", 300));
    DecodeInWindow(session, 1, [](QtDialog& dialog) {
        EXPECT_EQ(HistoryEntries(dialog), std::vector<std::string>{"0A2D96"});
        EXPECT_EQ(WidgetText(dialog, resources::ActualEdit), "0A2D96");
        EXPECT_EQ(WidgetText(dialog, resources::DecodedEdit), "0A2D96");
        EXPECT_EQ(WidgetText(dialog, resources::DecoderWindowEdit), "0A2D96");
        EXPECT_EQ(WidgetText(dialog, resources::MainWindowParameterRows[0].valueEditId), "23.04");
        EXPECT_EQ(WidgetText(dialog, resources::MainWindowParameterRows[1].valueEditId), "5.091");
        EXPECT_EQ(WidgetText(dialog, resources::MainWindowParameterRows[2].valueEditId), "-102.5");
        // The spectrum of the last key is drawn: the threshold line across, and tone bars above it.
        const QImage spectrum = dialog.itemWidget(resources::SpectrumFrame)->grab().toImage();
        const auto isInk = [&](int x, int y) { return (spectrum.pixel(x, y) & 0xFFFFFF) == 0; };
        int fullRows = 0;
        int tallestBar = 0;
        for (int y = 0; y < spectrum.height(); ++y) {
            int inked = 0;
            for (int x = 0; x < spectrum.width(); ++x)
                inked += isInk(x, y) ? 1 : 0;
            fullRows += inked == spectrum.width() ? 1 : 0;
        }
        for (int x = 0; x < spectrum.width(); ++x) {
            int inked = 0;
            for (int y = 0; y < spectrum.height(); ++y)
                inked += isInk(x, y) ? 1 : 0;
            tallestBar = std::max(tallestBar, inked);
        }
        EXPECT_GE(fullRows, 1);
        EXPECT_GT(tallestBar, spectrum.height() / 2);
    });
    const std::string log = ReadFileText(LogFile(session.logs().path().string()));
    EXPECT_NE(log.find("UTC,Start  \r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(",0A2D96,160,210,105,  0,  0,23.04,5.091,-102.5,0,0\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("UTC,Stop  \r\n"), std::string::npos) << log;
}

// Recordings of one frame each, offered as devices under the given names.
std::vector<std::unique_ptr<WaveInSource>> NamedRecordings(const ScratchDirectory& directory,
                                                           const std::vector<std::string>& names)
{
    std::vector<std::unique_ptr<WaveInSource>> sources;
    for (const std::string& name : names) {
        const std::string path = directory.file(name);
        EXPECT_TRUE(WriteSoundFile(path, MakeTones(tonegen::ToneOptions(), "0A2D96"), 1, 11025));
        RecordingOptions recording;
        recording.pace = RecordingPace::RealTime;
        recording.deviceName = name;
        std::string error;
        std::unique_ptr<RecordingSource> source = OpenRecordingFile(path, recording, error);
        EXPECT_NE(source, nullptr) << error;
        if (source)
            sources.push_back(std::move(source));
    }
    return sources;
}

// The device chosen in the real list is remembered: the next window starts on it.
TEST(MainWindowQt, TheDeviceChosenInTheListIsSelectedAtTheNextStart)
{
    ScratchDirectory recordings;
    QtMainWindowSession session(NamedRecordings(recordings, {"beta.wav", "alpha.wav"}));
    const auto inList = [](QtDialog& dialog, const std::function<void(QComboBox&)>& check) {
        auto* devices = qobject_cast<QComboBox*>(dialog.itemWidget(resources::DeviceList));
        if (devices != nullptr)
            check(*devices);
        else
            ADD_FAILURE() << "no device list";
        dialog.post(WM_COMMAND, resources::ExitCommand, 0);
    };
    EXPECT_EQ(session.run([&](QtDialog& dialog, int) {
        inList(dialog, [](QComboBox& devices) {
            EXPECT_EQ(devices.currentText(), QStringLiteral("alpha.wav"));
            QTest::keyClick(&devices, Qt::Key_Down);
            EXPECT_EQ(devices.currentText(), QStringLiteral("beta.wav"));
        });
    }),
              IDOK);
    EXPECT_EQ(session.registry().value("Software\\Brellmoor\\KORVALE", "DeviceName"), "beta.wav");
    EXPECT_EQ(session.run([&](QtDialog& dialog, int) {
        inList(dialog, [](QComboBox& devices) { EXPECT_EQ(devices.currentText(), QStringLiteral("beta.wav")); });
    }),
              IDOK);
}

// The recording's end stops the run as Stop does; the strip says so, with the level and the
// last frame it showed while the recording played.
TEST(MainWindowQt, TheEndOfARecordingStopsTheRunWithItsStopRecord)
{
    ScratchDirectory recordings;
    capture::InputEndRelay inputEnd(TheDecoderContext());
    QtMainWindowSession session(RecordingDevice(recordings, "0A2D96", 300, &inputEnd));
    std::string level;
    const int result = session.run([&](QtDialog& dialog, int) {
        QTest::mouseClick(dialog.itemWidget(resources::StartStopButton), Qt::LeftButton);
        auto* button = static_cast<QPushButton*>(dialog.itemWidget(resources::StartStopButton));
        EXPECT_EQ(WidgetText(dialog, resources::InputStateText), "telemetry.wav: listening");
        WhenTrue(
            &dialog.widget(), [&dialog] { return !HistoryEntries(dialog).empty(); },
            [&level, &dialog, button] {
                level = WidgetText(dialog, resources::LevelText);
                WhenTrue(
                    &dialog.widget(), [button] { return button->text() == QStringLiteral("&Start"); },
                    [&dialog] {
                        EXPECT_TRUE(dialog.itemWidget(resources::DeviceList)->isEnabled());
                        EXPECT_EQ(WidgetText(dialog, resources::InputStateText), "telemetry.wav: recording ended");
                        EXPECT_EQ(WidgetText(dialog, resources::LastFrameText).rfind("Last frame ", 0), 0u);
                        EXPECT_EQ(WidgetText(dialog, resources::LogSummaryText).rfind("1 frame logged today in ", 0),
                                  0u);
                        dialog.post(WM_COMMAND, resources::ExitCommand, 0);
                    },
                    [&dialog] { GiveUp(dialog, "the end of the recording"); });
            },
            [&dialog] { GiveUp(dialog, "the frame"); });
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(level.rfind("Peak -", 0), 0u) << level;
    const std::string log = ReadFileText(LogFile(session.logs().path().string()));
    std::vector<std::size_t> records; // where each kind is, in the order they must come
    for (const char* kind : {"UTC,Open   ", "UTC,Start  ", "UTC,Data   ", "UTC,Stop  \r\n", "UTC,Close  "})
        records.push_back(log.find(kind));
    EXPECT_TRUE(std::is_sorted(records.begin(), records.end()) && records.back() != std::string::npos) << log;
}

// Live capture as a desktop delivers it: the window's `default` device is ALSA's pulse plugin in
// front of a PulseAudio server, whose default source is the monitor of the sink that a
// recording of two frames is played to.
TEST(MainWindowQt, LiveCaptureThroughASoundServerWithTheDefaultDevice)
{
    KORVALE_REQUIRE_COMPONENT(PulseServer::Installed(),
                              "pulseaudio is not installed: Debian's pulseaudio, pulseaudio-utils and "
                              "libasound2-plugins (scripts/install-deps.sh installs them)");
    const PulseServer server;
    ASSERT_EQ(server.failure(), "");
    std::vector<std::unique_ptr<EnvironmentVariable>> environment;
    for (const auto& [name, value] : server.clientEnvironment())
        environment.push_back(std::make_unique<EnvironmentVariable>(name, value.c_str()));
    ScratchDirectory recordings;
    tonegen::ToneOptions options;
    options.addNoise = 1;
    options.snrDb = 25;
    options.frameGapMs = PulseServer::LeadInMs; // the first frame needs no silence before it, the second 5.6 s
    std::vector<std::int16_t> samples = MakeTones(options, "0A2D96");
    options.frameGapMs = 5600;
    const std::vector<std::int16_t> second = MakeTones(options, "112233");
    samples.insert(samples.end(), second.begin(), second.end());
    const std::string path = recordings.file("telemetry.wav");
    ASSERT_TRUE(WriteSoundFile(path, samples, 1, 11025));

    QtMainWindowSession session(AlsaCaptureSources());
    ProgramResult played;
    std::thread player;
    DecodeInWindow(
        session, 2,
        [](QtDialog& dialog) {
            EXPECT_EQ(HistoryEntries(dialog), (std::vector<std::string>{"0A2D96", "112233"}));
        },
        QStringLiteral("(default)"),
        [&] {
            player = std::thread([&] {
                if (server.waitForRecording(std::chrono::seconds(30)))
                    played = server.play(path);
            });
        });
    if (player.joinable())
        player.join();
    EXPECT_EQ(played.exitCode, 0) << played.err;
    const std::string log = ReadFileText(LogFile(session.logs().path().string()));
    EXPECT_NE(log.find("UTC,Start  \r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(",0A2D96,160,210,105,  0,  0,23.04,5.091,-102.5,0,0\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(",112233, 17, 34, 51,  0,  0,67.45,0.246,-123.7,0,0\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("UTC,Stop  \r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("UTC,Close  \r\n"), std::string::npos) << log;
}

// The pictures of the window in the documentation, one per language: two frames decoded from a
// recording, the values of the second shown and the spectrum of its last key. Written to
// korvale-main-window-en.png and -zh.png in KORVALE_SCREENSHOT_DIR, else beside the test.
class Screenshot : public ::testing::TestWithParam<Language> {};

TEST_P(Screenshot, OfTheWindowDecoding)
{
    const bool english = GetParam() == Language::English;
    const platform::qt::TemplateTranslation translation(GetParam());
    ScratchDirectory recordings;
    QtMainWindowSession session(RecordingDevice(recordings, "0A2D96 6B3C9E", 5200));
    const char* directory = std::getenv("KORVALE_SCREENSHOT_DIR");
    const std::string path = std::string(directory != nullptr ? directory : ".") + "/korvale-main-window-"
        + (english ? "en" : "zh") + ".png";
    DecodeInWindow(session, 2, [&](QtDialog& dialog) {
        EXPECT_EQ(HistoryEntries(dialog), (std::vector<std::string>{"0A2D96", "6B3C9E"}));
        const auto* bar = dialog.widget().findChild<QMenuBar*>();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->actions().front()->text(), english ? QStringLiteral("&File") : QStringLiteral("文件(&F)"));
        EXPECT_TRUE(dialog.widget().grab().save(QString::fromStdString(path), "PNG"));
    });
    EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull());
}

INSTANTIATE_TEST_SUITE_P(MainWindowQt, Screenshot, ::testing::Values(Language::English, Language::Chinese),
                         [](const ::testing::TestParamInfo<Language>& param) {
                             return param.param == Language::English ? "English" : "Chinese";
                         });

} // namespace
