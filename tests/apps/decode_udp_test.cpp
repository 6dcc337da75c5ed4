// korvale-decode on UDP audio, as gqrx and SDR++ send it: datagrams of 1024 samples of raw
// 16-bit PCM on loopback, sent faster than real time, with datagrams that hold half a sample.

#include "decoder_run.h"

#include "support/file_text.h"
#include "support/required_component.h"
#include "support/run_program.h"
#include "support/scratch_directory.h"
#include "support/tone_signals.h"
#include "support/udp_sender.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int Rate = 48000;
constexpr int Speed = 10; // times real time

// How often `text` occurs in `in`.
std::size_t Occurrences(const std::string& in, const std::string& text)
{
    std::size_t count = 0;
    for (std::size_t at = in.find(text); at != std::string::npos; at = in.find(text, at + 1))
        ++count;
    return count;
}

// The tick of each "key K at tick T" line.
std::vector<long> KeyTicks(const std::string& out)
{
    std::vector<long> ticks;
    for (const std::string& line : Lines(out, " at tick "))
        ticks.push_back(std::stol(line.substr(line.find(" at tick ") + 9)));
    return ticks;
}

// The kind word of each record of the log: Open, Start, Data, Stop, Close.
std::vector<std::string> Kinds(const std::string& directory)
{
    std::vector<std::string> kinds;
    for (const std::string& line : Lines(ReadFileText(LogFile(directory)))) {
        const std::string kind = line.substr(line.find(",UTC,") + 5);
        kinds.push_back(kind.substr(0, kind.find_first_of(" ,\r")));
    }
    return kinds;
}

struct UdpHost {
    const char* name;
    bool six;
    const char* input;   // before the port
    const char* listens; // the address it is told to listen on, before the port
};

void PrintTo(const UdpHost& host, std::ostream* out) { *out << host.name; }

class UdpAudio : public DecoderRun, public ::testing::WithParamInterface<UdpHost> {};

// Two frames sent in a tenth of their time, with a datagram of 3 bytes and one of 2049 between
// them: both frames decoded, their keys and log records on the audio's own timeline (the
// sender's sample count, not the wall clock), the drops told once and counted at the end, and
// SIGTERM ends the run with Stop and Close.
TEST_P(UdpAudio, AtTenTimesRealTimeDecodesOnTheSentTimelineAndEndsOnSigterm)
{
    const UdpHost& host = GetParam();
    if (host.six)
        KORVALE_REQUIRE_COMPONENT(FreePort(true) != 0, "this machine has no IPv6 loopback address ([::1])");
    const std::uint16_t port = FreePort(host.six);
    ASSERT_NE(port, 0);
    std::vector<std::int16_t> samples = MakeTones(Tones(Rate, false), "0A2D96 112233");
    samples.resize(samples.size() + Rate, 0); // a second of silence after the last key
    const std::size_t half = samples.size() / DatagramSamples / 2;
    const std::string input = std::string("udp:") + host.input + std::to_string(port);
    RunningProgram program(Decoder, {"--log-dir", dir.path().string(), "--keys", "-r", std::to_string(Rate), input},
                           environment());
    ASSERT_TRUE(program.waitForOutput("listening on " + std::string(host.listens) + std::to_string(port), 30000));
    const LoopbackSocket sender(host.six);
    SendAudio(sender, port, samples, Rate, Speed, half,
              {std::vector<unsigned char>(3, 0x55), std::vector<unsigned char>(2049, 0)});
    ASSERT_TRUE(program.waitForOutput(" 112233 PA Temp", 30000));
    program.sendSignal(SIGTERM);
    ASSERT_TRUE(program.waitForEnd(30000)) << "SIGTERM did not end the run";
    const ProgramResult& run = program.finish();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Lines(run.out, " PA Temp=").size(), 2u) << run.out;
    EXPECT_EQ(Kinds(dir.path().string()), (std::vector<std::string>{"Open", "Start", "Data", "Data", "Stop", "Close"}));
    const std::vector<long> ticks = KeyTicks(run.out);
    ASSERT_EQ(ticks.size(), 12u) << run.out;
    // 5.6 s of silence and six keys of 200 ms between the frames' first keys, though they were
    // sent 0.68 s apart.
    EXPECT_NEAR(static_cast<double>(ticks[6] - ticks[0]), 6800, 24) << run.out;
    EXPECT_EQ(Occurrences(run.err, "is not a whole number of 16-bit samples and was dropped"), 1u) << run.err;
    EXPECT_NE(run.err.find(input + ": a datagram of 3 bytes"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(input + ": 2 datagrams dropped that were not a whole number of 16-bit samples"),
              std::string::npos)
        << run.err;
}

INSTANTIATE_TEST_SUITE_P(, UdpAudio,
                         ::testing::Values(UdpHost{"PortAlone", false, "", "127.0.0.1:"},
                                           UdpHost{"IPv6Loopback", true, "[::1]:", "[::1]:"}),
                         [](const ::testing::TestParamInfo<UdpHost>& host) { return host.param.name; });

struct RefusedUdp {
    std::string input;
    int exitCode;
    std::vector<std::string> said; // in the message
};

// A port in use, out of range or not a number, a host that is not an address: the value named,
// exit 2 for what is malformed and 1 for what cannot be bound, and nothing written.
TEST_F(DecoderRun, UdpAddressesThatCannotBeListenedOnAreRefusedNamingTheValue)
{
    LoopbackSocket taken(false);
    ASSERT_TRUE(taken.bind(0));
    const std::string inUse = std::to_string(taken.port());
    const std::vector<RefusedUdp> cases = {
        {"udp:", 2, {"udp: needs a port"}},
        {"udp:0", 2, {"\"udp:0\"", "1 to 65535", "not \"0\""}},
        {"udp:65536", 2, {"\"udp:65536\"", "1 to 65535"}},
        {"udp:7355x", 2, {"not \"7355x\""}},
        {"udp:localhost:7355", 2, {"\"udp:localhost:7355\"", "not \"localhost\""}},
        {"udp:1.2.3:7355", 2, {"not \"1.2.3\""}},
        {"udp:::1:7355", 2, {"IPv6 address in brackets"}},
        {"udp:[::1", 2, {"\"udp:[::1\"", "[::1]:7355"}},
        {"udp:" + std::string("127.0.0.1:") + inUse, 1, {"127.0.0.1:" + inUse, "Address already in use"}},
        {"udp:" + inUse, 1, {"\"udp:" + inUse + "\"", "127.0.0.1:" + inUse, "Address already in use"}},
    };
    for (const RefusedUdp& c : cases) {
        ScratchDirectory logs;
        const ProgramResult run = RunProgram(Decoder, {"--log-dir", logs.path().string(), c.input}, environment());
        EXPECT_EQ(run.exitCode, c.exitCode) << c.input << ": " << run.err;
        for (const std::string& text : c.said)
            EXPECT_NE(run.err.find(text), std::string::npos) << c.input << ": " << run.err;
        EXPECT_EQ(run.out, "") << c.input;
        EXPECT_TRUE(std::filesystem::is_empty(logs.path())) << c.input << ": something was written";
    }
    const ProgramResult timed = decode({"--start-time", "2026-06-01T23:59:50Z", "udp:7355"});
    EXPECT_EQ(timed.exitCode, 2) << timed.err;
    EXPECT_NE(timed.err.find("--start-time"), std::string::npos) << timed.err;
}

} // namespace
