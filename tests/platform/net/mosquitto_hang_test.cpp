// The system's broker client where the network hangs: a name lookup that does not answer, a
// broker that accepts the connection and says nothing, in plain text or TLS.
#include "platform/net/broker_client.h"

#include "support/hanging_lookup.h"
#include "support/silent_listener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stop_token>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using platform::BrokerSession;
using platform::ConnectOutcome;
using platform::ConnectResult;

constexpr auto Slack = 2s; // what a client that gives up may take beyond the moment it should

enum class Hang { NameLookup, SilentBroker, SilentTlsBroker };
enum class GivingUp { AtTheLimit, WhenStopped };

struct HangCase {
    const char* name;
    Hang hang;
    GivingUp givingUp;
    const char* reason; // what the error must say
};

void PrintTo(const HangCase& hang, std::ostream* out) { *out << hang.name; }

class HangingNetwork : public ::testing::TestWithParam<HangCase> {
protected:
    BrokerSession session() const
    {
        BrokerSession session;
        session.address.host = GetParam().hang == Hang::NameLookup ? HangingLookupHost : "127.0.0.1";
        session.address.port = listener_.port();
        session.address.tls = GetParam().hang == Hang::SilentTlsBroker;
        return session;
    }

    // Until the client has reached what hangs.
    bool hangReached()
    {
        return GetParam().hang == Hang::NameLookup ? WaitForHangingLookups(lookupsBefore_ + 1)
                                                   : listener_.waitForClient();
    }

    SilentListener listener_;
    const int lookupsBefore_ = HangingLookupsBegun();
    std::unique_ptr<platform::BrokerClient> client_ = platform::SystemBrokerClient();
};

// Whatever hangs, connecting gives up by its limit, or at once when stopped.
TEST_P(HangingNetwork, ConnectingGivesUpWithWhatItWaitedFor)
{
    ASSERT_NE(listener_.port(), 0);
    const bool stopping = GetParam().givingUp == GivingUp::WhenStopped;
    std::stop_source stop;
    Clock::time_point givenUp = Clock::now() + (stopping ? 1min : 1s); // when the client should give up
    bool reached = false;
    std::thread stopper([&] {
        reached = hangReached();
        if (stopping) {
            givenUp = Clock::now();
            stop.request_stop();
        }
    });
    const ConnectResult result = client_->connect(session(), stopping ? 1min : 1s, stop.get_token());
    const auto returned = Clock::now();
    stopper.join();
    EXPECT_TRUE(reached);
    EXPECT_LT(returned - givenUp, Slack);
    EXPECT_EQ(result.outcome, ConnectOutcome::Unreachable);
    EXPECT_NE(result.error.find(GetParam().reason), std::string::npos) << result.error;
}

constexpr const char* LookupSilence = "the name lookup of lookup-never-answers.test did not answer";
constexpr const char* BrokerSilence = "the broker accepted the connection but did not answer the MQTT handshake";
constexpr const char* TlsBrokerSilence =
    "the broker accepted the connection but did not answer the TLS and MQTT handshakes";

INSTANTIATE_TEST_SUITE_P(
    Stages, HangingNetwork,
    ::testing::Values(
        HangCase{"NameLookupAtTheLimit", Hang::NameLookup, GivingUp::AtTheLimit, LookupSilence},
        HangCase{"NameLookupWhenStopped", Hang::NameLookup, GivingUp::WhenStopped, LookupSilence},
        HangCase{"SilentBrokerAtTheLimit", Hang::SilentBroker, GivingUp::AtTheLimit, BrokerSilence},
        HangCase{"SilentBrokerWhenStopped", Hang::SilentBroker, GivingUp::WhenStopped, BrokerSilence},
        HangCase{"SilentTlsBrokerAtTheLimit", Hang::SilentTlsBroker, GivingUp::AtTheLimit, TlsBrokerSilence},
        HangCase{"SilentTlsBrokerWhenStopped", Hang::SilentTlsBroker, GivingUp::WhenStopped, TlsBrokerSilence}),
    [](const auto& test) { return std::string(test.param.name); });

// At most one lookup at a time: the next attempt waits for the one that has not answered.
TEST(HangingLookup, IsTakenUpByTheNextAttemptInsteadOfBegunAgain)
{
    const int before = HangingLookupsBegun();
    const std::unique_ptr<platform::BrokerClient> client = platform::SystemBrokerClient();
    BrokerSession session;
    session.address.host = HangingLookupHost;
    EXPECT_EQ(client->connect(session, 100ms, {}).outcome, ConnectOutcome::Unreachable);
    EXPECT_EQ(client->connect(session, 100ms, {}).outcome, ConnectOutcome::Unreachable);
    EXPECT_EQ(HangingLookupsBegun(), before + 1);
}

} // namespace
