// The main window's listener: a fake one for what the window tells it and shows of it, and the
// desktop's MQTT publishing through it against a real broker.
#include "main_window_harness.h"

#include "cli/desktop/dropped_audio_report.h"
#include "cli/desktop/window_publishing.h"
#include "cli/desktop/window_watching.h"
#include "support/mosquitto_broker.h"
#include "support/mqtt_subscriber.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

using platform::HeadlessDialog;
using platform::WParam;

// Notes what the window tells it, for the steps to check afterwards. It is a local of the test, so
// it must outlive the Run it is used in.
class FakeListener final : public MainWindowListener {
public:
    void windowCreated(platform::WindowHandle window) override { created = window; }
    void frameDecoded(const DecoderContext& context, const telemetry::DecodedFrame& frame) override
    {
        // Only the first parameter is noted; std::to_string writes six decimals, which is why the
        // tests expect "PA Temp=23.043320".
        frames.push_back(std::string(frame.text) + " " + context.parameters[0].name + "="
                         + std::to_string(frame.values[0]));
    }
    // The exchange hands the text over and leaves an empty one, so a second request finds nothing
    // to show.
    std::string takeNotice() override { return std::exchange(notice, {}); }
    void windowDestroyed() override { destroyed = true; }
    void watchRulesChanged(const DecoderContext&, const watch::WatchRules& rules) override
    {
        limitsTold.push_back(rules.limits.size());
    }

    platform::WindowHandle created = nullptr;
    std::vector<std::size_t> limitsTold; // the count of limits, each time the rules were told
    std::vector<std::string> frames;
    std::string notice;
    bool destroyed = false;
};

// Posts one key message for each character, 200 ticks apart: six keys from 1,000,000 end at
// 1,001,000. The character is the low byte of the parameter, so '0' (0x30) goes out as 0x4130. The
// messages are handled only after the posting step returns, so their effect is checked in a later
// step.
void PostFrame(HeadlessDialog& window, const std::string& keys, std::uint32_t tick)
{
    for (const char key : keys) {
        window.post(analysis::KeyMessage, static_cast<WParam>(0x4100 | static_cast<unsigned char>(key)), tick);
        tick += 200;
    }
}

class MainWindowListenerTest : public MainWindowTest {
protected:
    // Runs even when a failed ASSERT left the test body early. The listener was local to that body
    // and is gone by now, so the pointer to it is dropped before the rest is taken down.
    void TearDown() override
    {
        KeepMainWindowListener(nullptr);
        MainWindowTest::TearDown();
    }
};

TEST_F(MainWindowListenerTest, HearsOfTheWindowAndEveryFrameAndHasItsNoticesShownOnce)
{
    FakeListener listener;
    KeepMainWindowListener(&listener);
    // The first step runs inside the window's loop, so what the listener hears at the window's
    // creation has already arrived.
    Run({[&](HeadlessDialog& window) {
             EXPECT_EQ(listener.created, &window);
             EXPECT_EQ(listener.limitsTold, std::vector<std::size_t>{0}) << "the watch's rules, at its creation";
             PostFrame(window, "0A2D96", 1'000'000);
         },
         [&](HeadlessDialog& window) {
             EXPECT_EQ(listener.frames, std::vector<std::string>{"0A2D96 PA Temp=23.043320"});
             listener.notice = "MQTT: the broker is away";
             // Setting the text shows nothing by itself; the window asks for it when the notice
             // message comes.
             window.post(NoticeMessage, 0, 0);
         },
         [&](HeadlessDialog& window) {
             ASSERT_EQ(window.messageBoxes().size(), 1u);
             EXPECT_EQ(window.messageBoxes()[0].text, "MQTT: the broker is away");
             EXPECT_EQ(window.messageBoxes()[0].caption, "KORVALE");
             window.post(NoticeMessage, 0, 0); // nothing more to tell
         },
         [&](HeadlessDialog& window) {
             // Still the one box from before: the notice had been taken, so the second message
             // brought an empty text.
             EXPECT_EQ(window.messageBoxes().size(), 1u);
             EXPECT_FALSE(listener.destroyed);
             window.pressEscape();
         }});
    EXPECT_TRUE(listener.destroyed);
}

TEST_F(MainWindowListenerTest, WithoutAListenerANoticeMessageShowsNothing)
{
    // The message is queued ahead of the next step's, so it has been handled by the time that step
    // looks for boxes.
    Run({[](HeadlessDialog& window) { window.post(NoticeMessage, 0, 0); },
         [](HeadlessDialog& window) {
             EXPECT_TRUE(window.messageBoxes().empty());
             window.pressEscape();
         }});
}

// The prefix "desk" is the first part of the topics the tests below subscribe to and expect; a
// change here must be made there too.
cli::MqttOptions BrokerOptions(std::uint16_t port)
{
    cli::MqttOptions options;
    options.broker = platform::BrokerAddress{"127.0.0.1", port, false, {}};
    options.topicPrefix = "desk";
    return options;
}

TEST_F(MainWindowListenerTest, TheDesktopPublishesTheWindowsFramesToTheBroker)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    MqttSubscriber subscriber(broker.port(), "desk/#");
    // A broker passes an unretained message only to those subscribed when it arrives, so
    // publishing must not begin before the subscription stands.
    ASSERT_TRUE(subscriber.waitForSubscriptions(1));
    std::string error;
    const std::unique_ptr<cli::WindowPublishing> publishing =
        cli::WindowPublishing::Start(BrokerOptions(broker.port()), stderr, error);
    ASSERT_TRUE(publishing) << error;
    KeepMainWindowListener(publishing.get());
    Run({[](HeadlessDialog& window) { PostFrame(window, "0A2D96", 1'000'000); },
         [](HeadlessDialog& window) { PostFrame(window, "112233", 1'010'000); },
         [](HeadlessDialog& window) { window.pressEscape(); }});
    // The window is closed by now; the pointer is taken back before publishing finishes and is
    // destroyed at the end of the test.
    KeepMainWindowListener(nullptr);
    publishing->finish(std::chrono::seconds(20));
    // "offline" is the last message to go out, so once it has arrived the frames and values can be
    // counted without more waiting.
    ASSERT_TRUE(subscriber.waitFor([](const MqttSubscriber::Messages& m) {
        return PayloadsOn(m, "desk/status") == std::vector<std::string>{"online", "offline"};
    }));
    const std::vector<std::string> frames = PayloadsOn(subscriber.messages(), "desk/frame");
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_THAT(frames[0], testing::HasSubstr("\"frame\":\"0A2D96\""));
    EXPECT_THAT(frames[1], testing::HasSubstr("\"frame\":\"112233\""));
    EXPECT_EQ(PayloadsOn(subscriber.messages(), "desk/RSSI").size(), 2u);
}

// The configs go out before the first frame, once while the parameters stay as they are.
TEST_F(MainWindowListenerTest, WithDiscoveryTheDesktopAnnouncesItsParametersToHomeAssistantOnce)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    MqttSubscriber subscriber(broker.port(), "#"); // the status too, which comes last
    ASSERT_TRUE(subscriber.waitForSubscriptions(1));
    cli::MqttOptions options = BrokerOptions(broker.port());
    // The announcements go out below this prefix, apart from the "desk" topics, so the subscriber
    // above listens to "#".
    options.discoveryPrefix = "ha";
    std::string error;
    const std::unique_ptr<cli::WindowPublishing> publishing = cli::WindowPublishing::Start(options, stderr, error);
    ASSERT_TRUE(publishing) << error;
    KeepMainWindowListener(publishing.get());
    Run({[](HeadlessDialog& window) { PostFrame(window, "0A2D96", 1'000'000); },
         [](HeadlessDialog& window) { PostFrame(window, "112233", 1'010'000); },
         [](HeadlessDialog& window) { window.pressEscape(); }});
    KeepMainWindowListener(nullptr);
    publishing->finish(std::chrono::seconds(20));
    ASSERT_TRUE(subscriber.waitFor([](const MqttSubscriber::Messages& m) {
        return PayloadsOn(m, "desk/status") == std::vector<std::string>{"online", "offline"};
    })) << "everything published has arrived";
    // Asked for with a new subscription after publishing has ended, so only configs the broker
    // retained can appear, as for a Home Assistant that starts later.
    const MqttSubscriber::Messages retained = RetainedMessages(broker.port(), "ha/#");
    std::vector<std::string> topics;
    for (const ReceivedMessage& message : retained)
        topics.push_back(message.topic);
    // The order in which retained messages arrive is not part of what is tested.
    std::sort(topics.begin(), topics.end());
    // One config for the last frame and one for each of the three parameters, whose topics carry
    // the parameter's number and not its name.
    EXPECT_EQ(topics,
              (std::vector<std::string>{"ha/sensor/desk/last_frame/config", "ha/sensor/desk/parameter_1/config",
                                        "ha/sensor/desk/parameter_2/config", "ha/sensor/desk/parameter_3/config"}));
    const std::vector<std::string> temperature = PayloadsOn(retained, "ha/sensor/desk/parameter_1/config");
    ASSERT_EQ(temperature.size(), 1u);
    EXPECT_THAT(temperature[0], testing::HasSubstr(R"("state_topic":"desk/PA Temp")"));
    // Counted on the subscriber that listened throughout: a broker keeps one retained message for
    // each topic, so the retained ones would hide a second announcement.
    EXPECT_EQ(PayloadsOn(subscriber.messages(), "ha/sensor/desk/parameter_1/config").size(), 1u)
        << "announced once for both frames";
}

// Limits given to the program (korvale --limit) take the place of the stored ones, and the
// window's watch events reach the broker beside its frames.
TEST_F(MainWindowListenerTest, TheWatchOfGivenLimitsPublishesItsEventsAndStates)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    MqttSubscriber subscriber(broker.port(), "desk/#");
    ASSERT_TRUE(subscriber.waitForSubscriptions(1));
    std::string error;
    const std::unique_ptr<cli::WindowPublishing> publishing =
        cli::WindowPublishing::Start(BrokerOptions(broker.port()), stderr, error);
    ASSERT_TRUE(publishing) << error;
    KeepMainWindowListener(publishing.get());
    // The limit names the healthy side, so the 23.04 of the frame below breaks it and raises the
    // alarm. The watch is given a pointer to the publishing's event listener, which must live
    // until the watch is taken back.
    KeepGivenWatch({{*watch::ParseLimit("PA Temp<20", error)}, std::nullopt, {&publishing->eventListener()}});
    Run({[](HeadlessDialog& window) { PostFrame(window, "0A2D96", 1'000'000); },
         [](HeadlessDialog& window) {
             // The literal is split after \xB0 because a hex escape takes in all hex digits that
             // follow it, and the C would be read as one.
             EXPECT_EQ(window.control(resources::StatusText).text,
                       "ALARM PA Temp=23.04 \xB0"
                       "C (healthy <20)");
             window.pressEscape();
         }});
    // Taken back here because neither TearDown does it; the event listener it points to ends with
    // this test.
    KeepGivenWatch({});
    KeepMainWindowListener(nullptr);
    publishing->finish(std::chrono::seconds(20));
    const MqttSubscriber::Messages retained = RetainedMessages(broker.port(), "desk/alarm/#");
    EXPECT_EQ(PayloadsOn(retained, "desk/alarm/PA Temp"), std::vector<std::string>{"ON"});
    // The event is not retained, so it is looked for on the subscriber that was there from the
    // start, which may receive it a little after publishing has finished.
    ASSERT_TRUE(
        subscriber.waitFor([](const MqttSubscriber::Messages& m) { return !PayloadsOn(m, "desk/events").empty(); }));
    EXPECT_THAT(PayloadsOn(subscriber.messages(), "desk/events")[0],
                testing::StartsWith(R"({"type":"event","event":"alarm","parameter":"PA Temp","value":23.04)"));
}

TEST_F(MainWindowListenerTest, AGivenLimitThatNamesNoStoredParameterIsRefusedBeforeTheWindowOpens)
{
    cli::WatchOptions options;
    std::string error;
    // Both texts parse; it is the names that are compared, and as a whole: "Temp" does not match
    // although "PA Temp" contains it.
    options.limits = {*watch::ParseLimit("PA Temp<60", error), *watch::ParseLimit("Temp<60", error)};
    EXPECT_FALSE(cli::WindowWatching::Start(options, nullptr, stderr, error));
    EXPECT_EQ(error, "--limit: no parameter is named \"Temp\"; the parameters are \"PA Temp\", \"PA Power\", \"RSSI\"");
    // Removes only the limit with the unknown name; the same options are then accepted.
    options.limits.pop_back();
    const std::optional<cli::WindowWatching> watching = cli::WindowWatching::Start(options, nullptr, stderr, error);
    ASSERT_TRUE(watching) << error;
    EXPECT_EQ(watching->given().limits.size(), 1u);
}

TEST_F(MainWindowListenerTest, AnUnreachableBrokerIsShownOnceOverTheWindowWhichGoesOnDecoding)
{
    std::string error;
    std::FILE* errors = std::tmpfile();
    const std::unique_ptr<cli::WindowPublishing> publishing =
        cli::WindowPublishing::Start(BrokerOptions(FreeLoopbackPort()), errors, error);
    ASSERT_TRUE(publishing) << error;
    KeepMainWindowListener(publishing.get());
    // The failed connection is reported in its own time, so the script waits for the box instead
    // of expecting it in the first step.
    Run({WaitUntil([](HeadlessDialog& window) { return !window.messageBoxes().empty(); }),
         [](HeadlessDialog& window) {
             EXPECT_THAT(window.messageBoxes()[0].text,
                         testing::StartsWith("MQTT: cannot reach the MQTT broker at 127.0.0.1:"));
             PostFrame(window, "0A2D96", 1'000'000);
         },
         [](HeadlessDialog& window) {
             EXPECT_EQ(window.control(resources::HistoryList).listItems, std::vector<std::string>{"0A2D96"});
             EXPECT_EQ(window.messageBoxes().size(), 1u) << "told once";
             window.pressEscape();
         }});
    KeepMainWindowListener(nullptr);
    // No broker is there to take what is left, so no time is allowed for delivery.
    publishing->finish(std::chrono::milliseconds(0));
    // The three numbers match the frame's digit pairs with the digits of each swapped: 0A gives A0
    // in hex, 160; 2D gives D2, 210; 96 gives 69, 105.
    EXPECT_NE(LogText().find(",0A2D96,160,210,105,"), std::string::npos) << "the log is whole";
    std::fclose(errors);
}

// Each overrun the strip tells is one line on the error stream, with the audio it lost.
TEST(DroppedAudioReport, EachOverrunIsOneLineOnTheErrorStream)
{
    // The times fit blocks of 256 samples at 11025 a second, 23.22 ms each, rounded once for the
    // whole loss: 3 blocks are 69.66 and give 70, not three times 23, and 43 are 998.46 and give
    // 998. The cases also cover "block" and "blocks" on both sides of the line.
    const struct {
        std::uint32_t blocks;
        std::uint32_t inCapture;
        const char* line;
    } cases[] = {
        {1, 1,
         "korvale: audio dropped: 1 block (23 ms) the receiver could not keep up with; 1 block in this capture\n"},
        {3, 4,
         "korvale: audio dropped: 3 blocks (70 ms) the receiver could not keep up with; 4 blocks in this capture\n"},
        {43, 100,
         "korvale: audio dropped: 43 blocks (998 ms) the receiver could not keep up with; 100 blocks in this "
         "capture\n"},
    };
    for (const auto& c : cases) {
        std::FILE* errors = std::tmpfile();
        ASSERT_NE(errors, nullptr);
        cli::DroppedAudioReport report(errors);
        static_cast<DroppedAudioListener&>(report).audioDropped(c.blocks, c.inCapture);
        // A stream open for both must be repositioned between writing and reading; this also goes
        // back to the start of the report.
        std::rewind(errors);
        char text[300] = {};
        // Reads up to 299 bytes, more than the expected lines hold, so a second line or trailing
        // text would show up as a difference.
        const std::size_t got = std::fread(text, 1, sizeof text - 1, errors);
        std::fclose(errors);
        EXPECT_EQ(std::string(text, got), c.line);
    }
}

} // namespace
