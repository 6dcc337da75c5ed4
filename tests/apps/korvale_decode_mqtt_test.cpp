// korvale-decode publishing to real mosquitto brokers that the tests start on loopback ports.
#include "decoder_run.h"

#include "support/discovery_config_check.h"
#include "support/emulator.h"
#include "support/hanging_lookup.h"
#include "support/json_reader.h"
#include "support/mosquitto_broker.h"
#include "support/mqtt_subscriber.h"
#include "support/silent_listener.h"
#include "support/sound_files.h"
#include "support/test_certificates.h"
#include "support/tone_signals.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> SixFrames = {"0A2D96", "112233", "445566", "778899", "AABBCC", "DDEEFF"};
const std::vector<std::string> ValueTopics = {"PA Temp", "PA Power", "RSSI"}; // the default parameters

std::string Joined(const std::vector<std::string>& frames)
{
    std::string text;
    for (const std::string& frame : frames)
        text += (text.empty() ? "" : " ") + frame;
    return text;
}

std::vector<std::int16_t> FramesAudio(const std::vector<std::string>& frames)
{
    return MakeTones(Tones(11025, false), Joined(frames).c_str());
}

// The text of a JSON member in a flat object: a string's content or an array's items.
std::string Member(const std::string& json, const std::string& name)
{
    const std::string key = "\"" + name + "\":";
    const std::size_t at = json.find(key);
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + key.size() + 1;
    return json.substr(start, json.find(json[at + key.size()] == '[' ? ']' : '"', start) - start);
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> fields;
    std::istringstream in(text);
    for (std::string field; std::getline(in, field, separator);)
        fields.push_back(field);
    return fields;
}

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

// "20261222 09:12:41.781" of each Data record, as ISO 8601 UTC.
std::vector<std::string> DataTimes(const std::string& directory)
{
    std::vector<std::string> times;
    for (const std::string& line : Lines(ReadFileText(LogFile(directory)), ",UTC,Data")) {
        const std::string stamp = line.substr(line.find(',') + 1, 21);
        times.push_back(stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2) + "T" + stamp.substr(9)
                        + "Z");
    }
    return times;
}

std::vector<std::string> WithoutRepeats(std::vector<std::string> frames)
{
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return frames;
}

std::vector<std::string> FrameTexts(const std::vector<std::string>& objects)
{
    std::vector<std::string> texts;
    for (const std::string& object : objects)
        texts.push_back(Member(object, "frame"));
    return texts;
}

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class Publishing : public DecoderRun {
protected:
    static void SetUpTestSuite() { std::signal(SIGPIPE, SIG_IGN); }

    std::string recording(const std::vector<std::string>& frames) const
    {
        const std::string path = dir.file("frames.wav");
        EXPECT_TRUE(WriteSoundFile(path, FramesAudio(frames), 1, 11025));
        return path;
    }

    static std::vector<std::string> Mqtt(std::uint16_t port, const std::string& scheme = "mqtt",
                                         const std::string& host = "127.0.0.1")
    {
        return {"--mqtt", scheme + "://" + host + ":" + std::to_string(port), "--mqtt-topic", "station"};
    }

    // What reached the broker, checked against the log: each frame's object once, in order,
    // with the log's frame text, time and bytes, and each value on its topic with the log's value.
    void expectLogPublished(const MqttSubscriber::Messages& messages, const std::vector<std::string>& frames) const
    {
        const std::vector<std::string> objects = PayloadsOn(messages, "station/frame");
        ASSERT_EQ(FrameTexts(objects), frames);
        const std::vector<std::string> records = DataRecords(dir.path().string());
        const std::vector<std::string> times = DataTimes(dir.path().string());
        ASSERT_EQ(records.size(), frames.size());
        EXPECT_EQ(PayloadsOn(messages, "station/last_frame"), times) << "each frame's time after it";
        for (std::size_t f = 0; f < frames.size(); ++f) {
            const std::vector<std::string> fields = Split(records[f], ',');
            ASSERT_EQ(fields.size(), 12u) << records[f];
            EXPECT_EQ(Member(objects[f], "frame"), fields[1]);
            EXPECT_EQ(Member(objects[f], "utc"), times[f]);
            EXPECT_EQ(Member(objects[f], "bytes"),
                      Trimmed(fields[2]) + "," + Trimmed(fields[3]) + "," + Trimmed(fields[4]));
            for (std::size_t p = 0; p < ValueTopics.size(); ++p) {
                const std::vector<std::string> values = PayloadsOn(messages, "station/" + ValueTopics[p]);
                ASSERT_EQ(values.size(), frames.size()) << ValueTopics[p];
                const double logged = std::stod(fields[7 + p]); // four significant digits
                EXPECT_NEAR(std::stod(values[f]), logged, std::abs(logged) * 5e-4)
                    << ValueTopics[p] << " of " << frames[f];
                EXPECT_EQ(Split(Member(objects[f], "values"), ',')[p], values[f]) << "the object and the topic agree";
            }
        }
    }
};

TEST_F(Publishing, EveryFrameOfARecordingArrivesOnceInOrderWithTheValuesOfTheLog)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    MqttSubscriber subscriber(broker.port(), "station/#");
    ASSERT_TRUE(subscriber.waitForSubscriptions(1));
    std::vector<std::string> arguments = Mqtt(broker.port());
    arguments.push_back(recording(SixFrames));
    const ProgramResult run = decode(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Lines(run.out, " PA Temp=").size(), 6u);
    ASSERT_TRUE(subscriber.waitFor([](const MqttSubscriber::Messages& m) {
        return PayloadsOn(m, "station/status") == std::vector<std::string>{"online", "offline"};
    })) << "the run ends with its farewell";
    const MqttSubscriber::Messages messages = subscriber.messages();
    expectLogPublished(messages, SixFrames);
    EXPECT_EQ(messages.front().topic, "station/status") << "online comes first";
    EXPECT_EQ(messages.back().payload, "offline") << "offline comes last";
    EXPECT_EQ(messages.size(), 2u + 6u * 5u) << "status twice, and each frame with its three values and time, once";
}

// Several recordings decoded at once share the run's one connection, and their frames reach
// the broker in the inputs' order, as the lines and the log have them.
TEST_F(Publishing, SeveralRecordingsAtOncePublishThroughOneConnectionInTheInputsOrder)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    MqttSubscriber subscriber(broker.port(), "station/#");
    ASSERT_TRUE(subscriber.waitForSubscriptions(1));
    const std::vector<std::vector<std::string>> inputs = {
        {SixFrames[0], SixFrames[1], SixFrames[2], SixFrames[3]}, {SixFrames[4]}, {SixFrames[5]}};
    std::vector<std::string> arguments = Mqtt(broker.port());
    arguments.push_back("-j3");
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        arguments.push_back(dir.file("input" + std::to_string(i) + ".wav"));
        ASSERT_TRUE(WriteSoundFile(arguments.back(), FramesAudio(inputs[i]), 1, 11025));
    }
    const ProgramResult run = decode(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ASSERT_TRUE(subscriber.waitFor([](const MqttSubscriber::Messages& m) {
        return PayloadsOn(m, "station/status") == std::vector<std::string>{"online", "offline"};
    })) << "one connection: online once, and offline once at the end";
    const MqttSubscriber::Messages messages = subscriber.messages();
    EXPECT_EQ(FrameTexts(PayloadsOn(messages, "station/frame")), SixFrames);
    EXPECT_EQ(messages.size(), 2u + 6u * 5u) << "status twice, and each frame with its three values and time, once";
}

// A station's label is a level under the prefix: its frames, values and status go there.
TEST_F(Publishing, AStationsLabelPutsItsTopicsUnderThePrefix)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    MqttSubscriber subscriber(broker.port(), "station/#");
    ASSERT_TRUE(subscriber.waitForSubscriptions(1));
    std::vector<std::string> arguments = Mqtt(broker.port());
    arguments.insert(arguments.end(), {"--label", "north", recording({SixFrames[0], SixFrames[1]})});
    const ProgramResult run = decode(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(subscriber.waitFor([](const MqttSubscriber::Messages& m) {
        return PayloadsOn(m, "station/north/status") == std::vector<std::string>{"online", "offline"};
    }));
    const MqttSubscriber::Messages messages = subscriber.messages();
    EXPECT_EQ(FrameTexts(PayloadsOn(messages, "station/north/frame")),
              (std::vector<std::string>{SixFrames[0], SixFrames[1]}));
    EXPECT_EQ(PayloadsOn(messages, "station/north/PA Temp").size(), 2u);
    for (const ReceivedMessage& message : messages)
        EXPECT_THAT(message.topic, testing::StartsWith("station/north/"));
}

TEST_F(Publishing, TheValuesAndTheStatusAreRetainedForLaterSubscribers)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    MqttSubscriber early(broker.port(), "station/status");
    ASSERT_TRUE(early.waitForSubscriptions(1));
    std::vector<std::string> arguments = Mqtt(broker.port());
    arguments.insert(arguments.end(), {"--log-dir", dir.path().string(), "-"});
    RunningProgram program(Decoder, arguments, environment(), true);
    const std::vector<std::int16_t> first = FramesAudio({"0A2D96"}), second = FramesAudio({"112233"});
    ASSERT_TRUE(program.write(first.data(), first.size() * sizeof(std::int16_t))); // the stream begins
    ASSERT_TRUE(early.waitFor([](const MqttSubscriber::Messages& m) { return !m.empty(); }));
    {
        MqttSubscriber during(broker.port(), "station/status");
        ASSERT_TRUE(during.waitFor([](const MqttSubscriber::Messages& m) { return !m.empty(); }));
        EXPECT_EQ(during.messages().front().payload, "online");
        EXPECT_TRUE(during.messages().front().retain);
    }
    ASSERT_TRUE(program.write(second.data(), second.size() * sizeof(std::int16_t)));
    const ProgramResult& run = program.finish();
    ASSERT_EQ(run.exitCode, 0) << run.err;

    MqttSubscriber later(broker.port(), "station/#");
    ASSERT_TRUE(later.waitFor([](const MqttSubscriber::Messages& m) { return m.size() == 5; }));
    const MqttSubscriber::Messages retained = later.messages();
    for (const ReceivedMessage& message : retained)
        EXPECT_TRUE(message.retain) << message.topic;
    EXPECT_EQ(PayloadsOn(retained, "station/status"), std::vector<std::string>{"offline"});
    EXPECT_TRUE(PayloadsOn(retained, "station/frame").empty()) << "frames are not retained";
    EXPECT_EQ(PayloadsOn(retained, "station/last_frame"),
              std::vector<std::string>{DataTimes(dir.path().string()).back()});
    const std::vector<std::string> lastRecord = Split(DataRecords(dir.path().string()).back(), ',');
    for (std::size_t p = 0; p < ValueTopics.size(); ++p) {
        const std::vector<std::string> value = PayloadsOn(retained, "station/" + ValueTopics[p]);
        ASSERT_EQ(value.size(), 1u) << ValueTopics[p];
        EXPECT_NEAR(std::stod(value[0]), std::stod(lastRecord[7 + p]), std::abs(std::stod(lastRecord[7 + p])) * 5e-4)
            << "the last frame's " << ValueTopics[p];
    }
}

TEST_F(Publishing, AReceiverThatDiesLeavesItsLastWillOffline)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    MqttSubscriber subscriber(broker.port(), "station/status");
    ASSERT_TRUE(subscriber.waitForSubscriptions(1));
    std::vector<std::string> arguments = Mqtt(broker.port());
    arguments.insert(arguments.end(), {"--no-log", "-"});
    RunningProgram program(Decoder, arguments, environment(), true);
    const std::vector<std::int16_t> audio = FramesAudio({"0A2D96"});
    ASSERT_TRUE(program.write(audio.data(), audio.size() * sizeof(std::int16_t))); // the stream begins
    ASSERT_TRUE(subscriber.waitFor([](const MqttSubscriber::Messages& m) { return !m.empty(); }));
    program.sendSignal(SIGKILL);
    EXPECT_EQ(program.finish().signal, SIGKILL);
    ASSERT_TRUE(subscriber.waitFor([](const MqttSubscriber::Messages& m) { return m.size() == 2; }));
    EXPECT_EQ(PayloadsOn(subscriber.messages(), "station/status"), (std::vector<std::string>{"online", "offline"}));
    MqttSubscriber later(broker.port(), "station/status");
    ASSERT_TRUE(later.waitFor([](const MqttSubscriber::Messages& m) { return !m.empty(); }));
    EXPECT_EQ(later.messages().front().payload, "offline") << "the will is retained";
}

// korvale-tone's recording of frames with these values ("23,5,-100"), `gap` before each.
std::string ValuesRecording(const std::string& path, const std::vector<std::string>& frames, const std::string& gap)
{
    std::vector<std::string> arguments{"--gap", gap};
    for (const std::string& values : frames)
        arguments.insert(arguments.end(), {"--values", values});
    arguments.push_back(path);
    const ProgramResult made = RunProgram(Tone, arguments, {});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return path;
}

// Silent and heard around each frame 30 s apart; PA Temp goes into alarm and stays there, RSSI
// goes and comes back. The events arrive as they are printed, each state as it changes, and
// a subscriber that comes after the run finds the last states.
TEST_F(Publishing, TheWatchsEventsArriveInOrderAndItsLastStatesAreRetained)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    MqttSubscriber early(broker.port(), "station/#");
    ASSERT_TRUE(early.waitForSubscriptions(1));
    std::vector<std::string> arguments = Mqtt(broker.port());
    arguments.insert(arguments.end(),
                     {"--json", "--start-time", "2026-06-01T10:00:00Z", "--limit", "PA Temp<60~2", "--limit",
                      "RSSI>-110", "--silence", "20s",
                      ValuesRecording(dir.file("station.wav"), {"23,5,-100", "65,5,-115", "64,5,-100"}, "30s")});
    const ProgramResult run = decode(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(early.waitFor([](const MqttSubscriber::Messages& m) {
        return PayloadsOn(m, "station/status") == std::vector<std::string>{"online", "offline"};
    }));
    const MqttSubscriber::Messages messages = early.messages();
    const std::vector<std::string> printed = Lines(run.out, R"({"type":"event")");
    ASSERT_EQ(printed.size(), 9u) << run.out;
    EXPECT_EQ(PayloadsOn(messages, "station/events"), printed) << "each event once, in order, as printed";
    EXPECT_EQ(PayloadsOn(messages, "station/alarm/PA Temp"), (std::vector<std::string>{"OFF", "ON"}));
    EXPECT_EQ(PayloadsOn(messages, "station/alarm/RSSI"), (std::vector<std::string>{"OFF", "ON", "OFF"}));
    EXPECT_EQ(PayloadsOn(messages, "station/silent"),
              (std::vector<std::string>{"OFF", "ON", "OFF", "ON", "OFF", "ON", "OFF"}));

    const MqttSubscriber::Messages retained = RetainedMessages(broker.port(), "station/#");
    for (const ReceivedMessage& message : retained)
        EXPECT_TRUE(message.retain) << message.topic;
    EXPECT_EQ(PayloadsOn(retained, "station/alarm/PA Temp"), std::vector<std::string>{"ON"});
    EXPECT_EQ(PayloadsOn(retained, "station/alarm/RSSI"), std::vector<std::string>{"OFF"});
    EXPECT_EQ(PayloadsOn(retained, "station/silent"), std::vector<std::string>{"OFF"});
    EXPECT_EQ(PayloadsOn(retained, "station/last_frame"),
              std::vector<std::string>{DataTimes(dir.path().string()).back()});
    EXPECT_TRUE(PayloadsOn(retained, "station/events").empty()) << "events are not retained";
}

// The configs as a subscriber finds them after a run, by topic, each read as JSON.
std::map<std::string, JsonValue> DiscoveryConfigs(std::uint16_t port)
{
    std::map<std::string, JsonValue> configs;
    for (const ReceivedMessage& message : RetainedMessages(port, "homeassistant/#")) {
        std::string error;
        const std::optional<JsonValue> config = ReadJson(message.payload, error);
        EXPECT_TRUE(config) << message.topic << ": " << error;
        configs[message.topic] = config.value_or(JsonValue{});
    }
    return configs;
}

std::vector<std::string> Topics(const std::map<std::string, JsonValue>& configs)
{
    std::vector<std::string> topics;
    for (const auto& [topic, config] : configs)
        topics.push_back(topic);
    return topics;
}

// A run with five parameters, a limit and a silence time announces each entity; the next, with
// three and neither, removes what it no longer has.
TEST_F(Publishing, HomeAssistantFindsAConfigPerEntityAndLosesThoseThatLeftTheTable)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    storeSetting("NumParameters", "5");
    std::vector<std::string> arguments = Mqtt(broker.port());
    arguments.insert(arguments.end(),
                     {"--mqtt-discovery", "--limit", "PA Temp<60", "--silence", "20s", recording({"0A2D96"})});
    ProgramResult run = decode(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::map<std::string, JsonValue> configs = DiscoveryConfigs(broker.port());
    const std::string sensor = "homeassistant/sensor/station/", binary = "homeassistant/binary_sensor/station/";
    EXPECT_EQ(Topics(configs),
              (std::vector<std::string>{binary + "alarm_1/config", binary + "silent/config",
                                        sensor + "last_frame/config", sensor + "parameter_1/config",
                                        sensor + "parameter_2/config", sensor + "parameter_3/config",
                                        sensor + "parameter_4/config", sensor + "parameter_5/config"}));
    for (const auto& [topic, config] : configs)
        EXPECT_EQ(DiscoveryConfigError(config,
                                       topic.find("/binary_sensor/") != std::string::npos ? "binary_sensor" : "sensor"),
                  "")
            << topic;
    const JsonValue& temperature = configs[sensor + "parameter_1/config"];
    ASSERT_EQ(temperature.type, JsonValue::Type::Object);
    EXPECT_EQ(temperature.find("name")->text, "PA Temp");
    EXPECT_EQ(temperature.find("state_topic")->text, "station/PA Temp") << "the retained value's topic";
    EXPECT_EQ(temperature.find("unit_of_measurement")->text,
              "\xC2\xB0"
              "C");
    EXPECT_EQ(temperature.find("device_class")->text, "temperature");
    EXPECT_EQ(temperature.find("availability_topic")->text, "station/status");
    ASSERT_NE(temperature.find("expire_after"), nullptr);
    EXPECT_EQ(temperature.find("expire_after")->number, 20.0);
    const JsonValue& alarm = configs[binary + "alarm_1/config"];
    ASSERT_EQ(alarm.type, JsonValue::Type::Object);
    EXPECT_EQ(alarm.find("state_topic")->text, "station/alarm/PA Temp");
    EXPECT_EQ(alarm.find("device_class")->text, "problem");

    storeSetting("NumParameters", "3");
    arguments = Mqtt(broker.port());
    arguments.insert(arguments.end(), {"--mqtt-discovery", recording({"0A2D96"})});
    run = decode(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    configs = DiscoveryConfigs(broker.port());
    EXPECT_EQ(Topics(configs),
              (std::vector<std::string>{sensor + "last_frame/config", sensor + "parameter_1/config",
                                        sensor + "parameter_2/config", sensor + "parameter_3/config"}))
        << "parameters 4 and 5, the alarm and the silence are cleared";
    ASSERT_EQ(configs[sensor + "parameter_1/config"].type, JsonValue::Type::Object);
    EXPECT_EQ(configs[sensor + "parameter_1/config"].find("expire_after"), nullptr);
}

// The stations of a stereo recording share the run's one connection, its status under the
// prefix; each station's frames, values and discovery configs go under its own level.
TEST_F(Publishing, EachChannelsStationPublishesUnderItsLabelThroughOneConnection)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    MqttSubscriber subscriber(broker.port(), "station/#");
    ASSERT_TRUE(subscriber.waitForSubscriptions(1));
    const std::vector<std::string> left = {SixFrames[0], SixFrames[1], SixFrames[2]}, right = {SixFrames[3]};
    const std::vector<std::int16_t> leftAudio = FramesAudio(left), rightAudio = FramesAudio(right);
    std::vector<std::int16_t> stereo(2 * std::max(leftAudio.size(), rightAudio.size()), 0);
    for (std::size_t i = 0; i < leftAudio.size(); ++i)
        stereo[2 * i] = leftAudio[i];
    for (std::size_t i = 0; i < rightAudio.size(); ++i)
        stereo[2 * i + 1] = rightAudio[i];
    const std::string path = dir.file("stereo.wav");
    ASSERT_TRUE(WriteSoundFile(path, stereo, 2, 11025));
    std::vector<std::string> arguments = Mqtt(broker.port());
    arguments.insert(arguments.end(), {"--mqtt-discovery", "--split-channels", "--label", "north,south", path});
    const ProgramResult run = decode(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(subscriber.waitFor([](const MqttSubscriber::Messages& m) {
        return PayloadsOn(m, "station/status") == std::vector<std::string>{"online", "offline"};
    })) << "one connection";
    const MqttSubscriber::Messages messages = subscriber.messages();
    EXPECT_EQ(FrameTexts(PayloadsOn(messages, "station/north/frame")), left);
    EXPECT_EQ(FrameTexts(PayloadsOn(messages, "station/south/frame")), right);
    EXPECT_EQ(PayloadsOn(messages, "station/frame").size(), 0u);
    std::map<std::string, std::string> availability; // of each value's config, by its state topic
    for (const auto& [topic, config] : DiscoveryConfigs(broker.port()))
        if (const JsonValue* state = config.find("state_topic"); state != nullptr && state->text.ends_with("/PA Temp"))
            availability[state->text] = config.find("availability_topic")->text;
    EXPECT_EQ(availability,
              (std::map<std::string, std::string>{{"station/north/PA Temp", "station/status"},
                                                  {"station/south/PA Temp", "station/status"}}));
}

// The broker is stopped after two frames and started again after two more were decoded: those
// wait in the queue and follow when it is back; decoding and the log never notice.
TEST_F(Publishing, ABrokerStoppedAndStartedAgainMidRunLosesNothing)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    MqttSubscriber subscriber(broker.port(), "station/#", "korvale-test-subscriber"); // a session the broker keeps
    ASSERT_TRUE(subscriber.waitForSubscriptions(1));
    std::vector<std::string> arguments = Mqtt(broker.port());
    arguments.insert(arguments.end(), {"--mqtt-wait", "120", "--log-dir", dir.path().string(), "-"});
    RunningProgram program(Decoder, arguments, environment(), true);
    const auto write = [&](const std::vector<std::string>& frames) {
        const std::vector<std::int16_t> audio = FramesAudio(frames);
        return program.write(audio.data(), audio.size() * sizeof(std::int16_t));
    };
    const auto framesArrived = [](std::size_t count) {
        return [count](const MqttSubscriber::Messages& m) {
            return WithoutRepeats(FrameTexts(PayloadsOn(m, "station/frame"))).size() >= count;
        };
    };

    ASSERT_TRUE(write({"0A2D96", "112233"}));
    ASSERT_TRUE(subscriber.waitFor(framesArrived(2)));
    broker.stop();
    ASSERT_TRUE(write({"445566", "778899"}));
    ASSERT_TRUE(program.waitForOutput(" 778899 PA Temp=", 60000)) << "decoding goes on without the broker";
    ASSERT_TRUE(program.waitForOutput("lost the connection to the MQTT broker", 60000));
    ASSERT_TRUE(broker.start());
    ASSERT_TRUE(subscriber.waitForSubscriptions(2)) << "the test's subscriber is back";
    ASSERT_TRUE(write({"AABBCC", "DDEEFF"}));
    const ProgramResult& run = program.finish();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(subscriber.waitFor(framesArrived(6)));

    const std::vector<std::string> arrived = FrameTexts(PayloadsOn(subscriber.messages(), "station/frame"));
    EXPECT_EQ(WithoutRepeats(arrived), SixFrames) << "in order, with nothing lost";
    for (std::size_t f = 2; f < SixFrames.size(); ++f)
        EXPECT_EQ(std::count(arrived.begin(), arrived.end(), SixFrames[f]), 1)
            << SixFrames[f] << ": sent after the outage, once";
    EXPECT_EQ(Occurrences(run.err, "lost the connection"), 1u) << run.err;
    EXPECT_EQ(
        Occurrences(run.err, "connected to the MQTT broker at 127.0.0.1:" + std::to_string(broker.port()) + " again"),
        1u)
        << run.err;
    EXPECT_EQ(Lines(run.out, " PA Temp=").size(), 6u);
    const std::vector<std::string> records = DataRecords(dir.path().string());
    ASSERT_EQ(records.size(), 6u);
    for (std::size_t f = 0; f < records.size(); ++f)
        EXPECT_EQ(Split(records[f], ',')[1], SixFrames[f]);
}

TEST_F(Publishing, AnUnreachableBrokerIsToldOnceAndTheRunEndsWithStatus3AfterTheWait)
{
    const std::uint16_t nobody = FreeLoopbackPort();
    std::vector<std::string> arguments = Mqtt(nobody);
    arguments.insert(arguments.end(), {"--mqtt-wait", "1", recording(SixFrames)});
    const ProgramResult run = decode(arguments);
    EXPECT_EQ(run.exitCode, 3) << run.err;
    const std::string broker = "MQTT broker at 127.0.0.1:" + std::to_string(nobody);
    EXPECT_EQ(Occurrences(run.err, "cannot reach the " + broker + ": Connection refused"), 1u) << run.err;
    EXPECT_EQ(Occurrences(run.err, "not every frame reached the " + broker), 1u) << run.err;
    EXPECT_EQ(Lines(run.out, " PA Temp=").size(), 6u);
    EXPECT_EQ(DataRecords(dir.path().string()).size(), 6u) << "the log is whole";
}

TEST_F(Publishing, AFullQueueDropsTheOldestFramesAndSaysHowMany)
{
    std::vector<std::string> arguments = Mqtt(FreeLoopbackPort());
    arguments.insert(arguments.end(), {"--mqtt-queue", "2", "--mqtt-wait", "0", recording(SixFrames)});
    const ProgramResult run = decode(arguments);
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(Occurrences(run.err, "the MQTT queue is full (2 frames): the oldest frames are dropped"), 1u) << run.err;
    EXPECT_EQ(Occurrences(run.err, "4 frames dropped from the full queue, 2 frames not acknowledged within 0 s"), 1u)
        << run.err;
    EXPECT_EQ(DataRecords(dir.path().string()).size(), 6u);
}

// What hangs, and what ends the run: the input's end, SIGINT or SIGTERM.
enum class Hang { SilentBroker, NameLookup };
enum class End { InputEnds, Interrupt, Terminate };

struct EndCase {
    const char* name;
    Hang hang;
    bool recording;                // a recording; otherwise a stream on standard input
    std::vector<std::string> wait; // --mqtt-wait, or nothing for its default
    End end;
    std::chrono::seconds bound; // from the end to the program's exit
    const char* reason;         // why the broker was not reached, as told
    const char* unsent;         // the frames counted at the end
};

void PrintTo(const EndCase& end, std::ostream* out) { *out << end.name; }

class PublishingEnd : public Publishing, public ::testing::WithParamInterface<EndCase> {
protected:
    // The program's environment. For the lookup, hanging_lookup's getaddrinfo comes first: it is
    // then loaded before a sanitizer's runtime, which AddressSanitizer must be told to allow.
    // ThreadSanitizer sleeps a second at every exit to catch races there, a second that would
    // count against the program's bound.
    std::vector<std::pair<std::string, std::string>> variables() const
    {
        std::vector<std::pair<std::string, std::string>> variables = environment();
        variables.insert(variables.end(),
                         {{"ASAN_OPTIONS", Variable("ASAN_OPTIONS") + ":verify_asan_link_order=0"},
                          {"TSAN_OPTIONS", Variable("TSAN_OPTIONS") + ":atexit_sleep_ms=0"}});
        if (GetParam().hang == Hang::NameLookup)
            variables.emplace_back("LD_PRELOAD", HangingLookupLibrary);
        return variables;
    }

    static std::string Variable(const char* name)
    {
        const char* value = std::getenv(name);
        return value != nullptr ? value : "";
    }

    std::vector<std::string> arguments() const
    {
        const std::string host = GetParam().hang == Hang::NameLookup ? HangingLookupHost : "127.0.0.1";
        std::vector<std::string> arguments = Mqtt(silent_.port(), "mqtt", host);
        arguments.insert(arguments.end(), GetParam().wait.begin(), GetParam().wait.end());
        arguments.insert(arguments.end(), {"--log-dir", dir.path().string()});
        arguments.push_back(GetParam().recording ? recording({"0A2D96"}) : "-");
        return arguments;
    }

    // Until the program has reached what hangs.
    bool hangReached(RunningProgram& program)
    {
        return GetParam().hang == Hang::NameLookup ? program.waitForOutput(HangingLookupNotice, 60000)
                                                   : silent_.waitForClient(std::chrono::seconds(60));
    }

    SilentListener silent_;
    static constexpr const char* HangingLookupLibrary = KORVALE_HANGING_LOOKUP;
};

// Whatever the network does, the end comes by --mqtt-wait, and within 2 s of SIGINT or
// SIGTERM, and counts the frames that did not reach the broker.
TEST_P(PublishingEnd, ComesWithinItsBoundWhateverTheNetworkDoes)
{
    const EndCase& end = GetParam();
    RunningProgram program(Decoder, arguments(), variables(), true);
    if (!end.recording) {
        const std::vector<std::int16_t> audio = FramesAudio({"0A2D96"});
        ASSERT_TRUE(program.write(audio.data(), audio.size() * sizeof(std::int16_t)));
    }
    ASSERT_TRUE(program.waitForOutput(" 0A2D96 PA Temp=", 60000));
    ASSERT_TRUE(hangReached(program));
    const auto ended = std::chrono::steady_clock::now();
    if (end.end == End::InputEnds)
        program.closeInput();
    else
        program.sendSignal(end.end == End::Interrupt ? SIGINT : SIGTERM);
    const bool exited =
        program.waitForEnd(static_cast<int>(std::chrono::milliseconds(end.bound + std::chrono::seconds(30)).count()));
    const auto took = std::chrono::steady_clock::now() - ended;
    if (!exited)
        program.sendSignal(SIGKILL);
    const ProgramResult& run = program.finish();
    ASSERT_TRUE(exited) << "still running " << end.bound.count() + 30 << " s after the end";
    EXPECT_LT(took, end.bound) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    EXPECT_EQ(run.exitCode, 3) << run.err;
    const std::string broker = "MQTT broker at "
        + (end.hang == Hang::NameLookup ? std::string(HangingLookupHost) : "127.0.0.1") + ":"
        + std::to_string(silent_.port());
    EXPECT_EQ(Occurrences(run.err, "cannot reach the " + broker + ": " + end.reason), 1u) << run.err;
    EXPECT_EQ(Occurrences(run.err, "not every frame reached the " + broker + ": " + end.unsent), 1u) << run.err;
    EXPECT_EQ(DataRecords(dir.path().string()).size(), 1u) << "the log is whole";
}

INSTANTIATE_TEST_SUITE_P(Ends, PublishingEnd,
                         ::testing::Values(EndCase{"ASilentBrokerWithNoWait",
                                                   Hang::SilentBroker,
                                                   false,
                                                   {"--mqtt-wait", "0"},
                                                   End::InputEnds,
                                                   std::chrono::seconds(2),
                                                   "the broker accepted the connection but did not answer",
                                                   "1 frame not acknowledged within 0 s"},
                                           EndCase{"ASilentBrokerAndSigtermDuringTheWait",
                                                   Hang::SilentBroker,
                                                   true,
                                                   {"--mqtt-wait", "60"},
                                                   End::Terminate,
                                                   std::chrono::seconds(2),
                                                   "the broker accepted the connection but did not answer",
                                                   "1 frame not acknowledged when the run was stopped"},
                                           EndCase{"ALookupThatNeverAnswersAndSigint",
                                                   Hang::NameLookup,
                                                   false,
                                                   {},
                                                   End::Interrupt,
                                                   std::chrono::seconds(2),
                                                   "the name lookup of lookup-never-answers.test did not answer",
                                                   "1 frame not acknowledged when the run was stopped"},
                                           EndCase{"ALookupThatNeverAnswersWithAShortWait",
                                                   Hang::NameLookup,
                                                   false,
                                                   {"--mqtt-wait", "1"},
                                                   End::InputEnds,
                                                   std::chrono::seconds(3),
                                                   "the name lookup of lookup-never-answers.test did not answer",
                                                   "1 frame not acknowledged within 1 s"}),
                         [](const auto& test) { return std::string(test.param.name); });

struct UsageCase {
    const char* name;
    std::vector<std::string> options;
    const char* error;
};

void PrintTo(const UsageCase& usage, std::ostream* out) { *out << usage.name; }

class PublishingUsage : public Publishing, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(PublishingUsage, IsRefusedBeforeAnythingIsDecoded)
{
    std::vector<std::string> arguments = GetParam().options;
    arguments.push_back(recording({"0A2D96"}));
    const ProgramResult run = decode(arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(GetParam().error), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Try 'korvale-decode --help'"), std::string::npos);
    EXPECT_EQ(LogFile(dir.path().string()), "") << "no log is begun";
}

INSTANTIATE_TEST_SUITE_P(
    Options, PublishingUsage,
    ::testing::Values(
        UsageCase{"AnotherScheme", {"--mqtt", "http://broker"}, "must start with mqtt:// or mqtts://"},
        UsageCase{"APasswordInTheUrl", {"--mqtt", "mqtt://station:secret@broker"}, "must not hold a user or password"},
        UsageCase{"ABadPort", {"--mqtt", "mqtt://broker:99999"}, "the port must be a whole number from 1 to 65535"},
        UsageCase{
            "AWildcardPrefix", {"--mqtt", "mqtt://broker", "--mqtt-topic", "site/#"}, "must not hold the wildcards"},
        UsageCase{"ATopicWithoutABroker", {"--mqtt-topic", "site"}, "need --mqtt URL"},
        UsageCase{"APasswordFileWithoutAUser",
                  {"--mqtt", "mqtt://broker", "--mqtt-password-file", "/dev/null"},
                  "--mqtt-password-file needs --mqtt-user"},
        UsageCase{"AMissingPasswordFile",
                  {"--mqtt", "mqtt://127.0.0.1:1", "--mqtt-user", "station", "--mqtt-password-file", "/nonexistent/pw"},
                  "cannot read the MQTT password file /nonexistent/pw: No such file or directory"},
        UsageCase{"APasswordFileWithoutALineEnd",
                  {"--mqtt", "mqtt://127.0.0.1:1", "--mqtt-user", "station", "--mqtt-password-file", "/dev/zero"},
                  "cannot read the MQTT password file /dev/zero: its first line is longer than 4096 bytes"}),
    [](const auto& test) { return std::string(test.param.name); });

// A broker that wants a password over TLS, with a certificate from a CA of the test's own; the
// test's subscriber listens on its plain port.
class SecuredPublishing : public Publishing {
protected:
    void SetUp() override
    {
        Publishing::SetUp();
        certificates_ = MakeTestCertificates(dir.path().string(), "localhost");
        ASSERT_EQ(certificates_.failure, "");
        ASSERT_EQ(MakePasswordFile(dir.file("passwords"), "station", Password), "");
        std::ofstream(dir.file("password")) << Password << "\n";
        std::ofstream(dir.file("wrong")) << "not the password\n";
        broker_ = std::make_unique<MosquittoBroker>(std::vector<std::string>{
            "listener " + std::to_string(securePort_) + " 127.0.0.1", "allow_anonymous false",
            "password_file " + dir.file("passwords"), "certfile " + certificates_.serverCertificate,
            "keyfile " + certificates_.serverKey});
        ASSERT_TRUE(broker_->start(securePort_));
    }

    std::vector<std::string> secure(const std::vector<std::string>& login) const
    {
        std::vector<std::string> arguments = Mqtt(securePort_, "mqtts", "localhost");
        arguments.insert(arguments.end(), login.begin(), login.end());
        arguments.insert(arguments.end(), {"--mqtt-wait", "60", recording({"0A2D96", "112233"})});
        return arguments;
    }

    static constexpr const char* Password = "correct horse";
    TestCertificates certificates_;
    std::uint16_t securePort_ = FreeLoopbackPort();
    std::unique_ptr<MosquittoBroker> broker_;
};

TEST_F(SecuredPublishing, ThePasswordFromAFileOrTheEnvironmentLetsTheFramesThroughAVerifiedConnection)
{
    const std::string ca = certificates_.caCertificate;
    struct Login {
        std::vector<std::string> options;
        std::vector<std::pair<std::string, std::string>> environment;
    };
    for (const Login& login :
         {Login{{"--mqtt-user", "station", "--mqtt-password-file", dir.file("password"), "--mqtt-ca", ca}, {}},
          Login{{"--mqtt-user", "station", "--mqtt-ca", ca}, {{"KORVALE_MQTT_PASSWORD", Password}}}}) {
        MqttSubscriber subscriber(broker_->port(), "station/frame");
        ASSERT_TRUE(subscriber.waitForSubscriptions(1));
        std::vector<std::pair<std::string, std::string>> variables = environment();
        variables.insert(variables.end(), login.environment.begin(), login.environment.end());
        ScratchDirectory logs;
        std::vector<std::string> arguments = secure(login.options);
        arguments.insert(arguments.begin(), {"--log-dir", logs.path().string()});
        const ProgramResult run = RunProgram(Decoder, arguments, variables);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        ASSERT_TRUE(subscriber.waitFor([](const MqttSubscriber::Messages& m) { return m.size() == 2; }));
        EXPECT_EQ(FrameTexts(PayloadsOn(subscriber.messages(), "station/frame")),
                  (std::vector<std::string>{"0A2D96", "112233"}));
    }
}

TEST_F(SecuredPublishing, AWrongPasswordGivesOneClearErrorWhileDecodingGoesOn)
{
    const ProgramResult run = decode(secure({"--mqtt-user", "station", "--mqtt-password-file", dir.file("wrong"),
                                             "--mqtt-ca", certificates_.caCertificate}));
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(Occurrences(run.err, "refused the connection (Connection Refused: not authorised.)"), 1u) << run.err;
    EXPECT_EQ(Lines(run.err).size(), 1u) << "nothing more to say: " << run.err;
    EXPECT_EQ(run.err.find("not the password"), std::string::npos);
    EXPECT_EQ(run.out.find("not the password"), std::string::npos);
    EXPECT_EQ(Lines(run.out, " PA Temp=").size(), 2u);
    EXPECT_EQ(DataRecords(dir.path().string()).size(), 2u);
}

TEST_F(SecuredPublishing, ABrokerWhoseCertificateTheSystemDoesNotTrustIsNotTalkedTo)
{
    KORVALE_SKIP_UNDER_EMULATOR("loading the system's CA store for the handshake takes the emulated dial longer than "
                                "the run's 1 s wait for the broker under a loaded suite, so the refusal is not reached "
                                "in time");
    std::vector<std::string> arguments =
        secure({"--mqtt-user", "station", "--mqtt-password-file", dir.file("password")});
    arguments.insert(arguments.end() - 1, {"--mqtt-wait", "1"});
    const ProgramResult run = decode(arguments);
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(Occurrences(run.err, "cannot reach the MQTT broker at localhost:" + std::to_string(securePort_)), 1u)
        << run.err;
    EXPECT_NE(run.err.find("certificate verify failed"), std::string::npos) << run.err;
    EXPECT_EQ(DataRecords(dir.path().string()).size(), 2u);
}

} // namespace
