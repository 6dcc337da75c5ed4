// The system's broker client against a real mosquitto on a loopback port.
#include "platform/net/broker_client.h"
#include "platform/net/publisher.h"

#include "support/mosquitto_broker.h"
#include "support/mqtt_subscriber.h"
#include "support/test_certificates.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::BrokerSession;
using platform::ConnectOutcome;
using platform::ConnectResult;

constexpr auto ConnectLimit = std::chrono::milliseconds(10000);

class MosquittoClient : public ::testing::Test {
protected:
    static void SetUpTestSuite() { std::signal(SIGPIPE, SIG_IGN); } // a broker gone mid-write is an error, not the end

    BrokerSession Session(std::uint16_t port) const
    {
        BrokerSession session;
        session.address.host = "127.0.0.1";
        session.address.port = port;
        session.will = {"test/status", "offline", true};
        return session;
    }

    ConnectResult connect(const BrokerSession& session) { return client_->connect(session, ConnectLimit, {}); }

    // Publishes and services the connection until the broker has acknowledged it.
    static bool PublishAcknowledged(platform::BrokerConnection& connection, const platform::BrokerMessage& message)
    {
        const std::optional<int> id = connection.publish(message);
        std::vector<int> acknowledged;
        std::string error;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (id && std::find(acknowledged.begin(), acknowledged.end(), *id) == acknowledged.end())
            if (!connection.service(100ms, acknowledged, error) || std::chrono::steady_clock::now() > deadline)
                return false;
        return id.has_value();
    }

    std::unique_ptr<platform::BrokerClient> client_ = platform::SystemBrokerClient();
};

TEST_F(MosquittoClient, PublishesAtLeastOnceWithTheBrokersAcknowledgementAndKeepsRetainedMessages)
{
    ASSERT_TRUE(platform::MissingBrokerClient().empty());
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    MqttSubscriber live(broker.port(), "test/#");
    ASSERT_TRUE(live.waitForSubscriptions(1));
    ConnectResult result = connect(Session(broker.port()));
    ASSERT_EQ(result.outcome, ConnectOutcome::Connected) << result.error;
    ASSERT_TRUE(PublishAcknowledged(*result.connection, {"test/value", "21.5", true}));
    ASSERT_TRUE(PublishAcknowledged(*result.connection, {"test/frame", "{\"frame\":1}", false}));
    ASSERT_TRUE(live.waitFor([](const MqttSubscriber::Messages& m) { return m.size() == 2; }));
    EXPECT_EQ(live.messages()[0].payload, "21.5");
    EXPECT_EQ(live.messages()[1].payload, "{\"frame\":1}");

    MqttSubscriber later(broker.port(), "test/#");
    ASSERT_TRUE(later.waitFor([](const MqttSubscriber::Messages& m) { return !m.empty(); }));
    EXPECT_EQ(later.messages()[0].topic, "test/value") << "only the retained message is there for a later subscriber";
    EXPECT_TRUE(later.messages()[0].retain);
    result.connection->disconnect();
}

// A publisher whose thread waits for the broker a long step at a time hands a new batch over at
// once, and finishes at once: the wait on the socket is woken, not run out.
TEST_F(MosquittoClient, APublisherWaitingForTheBrokerSendsANewBatchAtOnce)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    MqttSubscriber live(broker.port(), "test/#");
    ASSERT_TRUE(live.waitForSubscriptions(1));
    platform::PublisherSettings settings;
    settings.session = Session(broker.port());
    settings.greeting = {"test/status", "online", true};
    settings.farewell = {"test/status", "offline", true};
    settings.serviceStep = std::chrono::hours(1);
    platform::Publisher publisher(*client_, settings, {});
    ASSERT_TRUE(live.waitFor([](const MqttSubscriber::Messages& m) { return m.size() == 1; }));
    publisher.publish({{"test/frame", "1", false}});
    EXPECT_TRUE(live.waitFor([](const MqttSubscriber::Messages& m) { return m.size() == 2; }, 10s));
    const auto started = std::chrono::steady_clock::now();
    const platform::PublisherSummary summary = publisher.finish(10s);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_TRUE(summary.delivered);
    ASSERT_TRUE(live.waitFor([](const MqttSubscriber::Messages& m) { return m.size() == 3; }));
    EXPECT_EQ(live.messages()[1].payload, "1");
    EXPECT_EQ(live.messages()[2].payload, "offline");
}

TEST_F(MosquittoClient, AConnectionDroppedWithoutAGoodbyeMakesTheBrokerPublishTheWill)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    MqttSubscriber subscriber(broker.port(), "test/status");
    ASSERT_TRUE(subscriber.waitForSubscriptions(1));
    ConnectResult result = connect(Session(broker.port()));
    ASSERT_EQ(result.outcome, ConnectOutcome::Connected) << result.error;
    result.connection.reset();
    ASSERT_TRUE(subscriber.waitFor([](const MqttSubscriber::Messages& m) { return !m.empty(); }));
    EXPECT_EQ(subscriber.messages()[0].payload, "offline");
}

TEST_F(MosquittoClient, ABrokerThatGoesAwayEndsTheConnectionWithAReason)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.start());
    ConnectResult result = connect(Session(broker.port()));
    ASSERT_EQ(result.outcome, ConnectOutcome::Connected) << result.error;
    broker.stop();
    std::vector<int> acknowledged;
    std::string error;
    bool alive = true;
    for (int step = 0; alive && step < 200; ++step)
        alive = result.connection->service(100ms, acknowledged, error);
    EXPECT_FALSE(alive);
    EXPECT_FALSE(error.empty());
}

TEST_F(MosquittoClient, NoBrokerOnThePortIsUnreachable)
{
    const ConnectResult result = connect(Session(FreeLoopbackPort()));
    EXPECT_EQ(result.outcome, ConnectOutcome::Unreachable);
    EXPECT_NE(result.error.find("refused"), std::string::npos) << result.error;
}

// A broker with a password file and TLS on a second listener; the plain one lets the test's
// subscriber in.
class SecuredBroker : public MosquittoClient {
protected:
    void SetUp() override
    {
        certificates_ = MakeTestCertificates(directory_.path().string(), "localhost");
        ASSERT_EQ(certificates_.failure, "");
        ASSERT_EQ(MakePasswordFile(directory_.file("passwords"), "station", "s3cret pass"), "");
        broker_ = std::make_unique<MosquittoBroker>(std::vector<std::string>{
            "listener " + std::to_string(securePort_) + " 127.0.0.1", "allow_anonymous false",
            "password_file " + directory_.file("passwords"), "certfile " + certificates_.serverCertificate,
            "keyfile " + certificates_.serverKey});
        ASSERT_TRUE(broker_->start(securePort_));
    }

    BrokerSession secureSession(const std::string& password) const
    {
        BrokerSession session = Session(securePort_);
        session.address.host = "localhost";
        session.address.tls = true;
        session.address.caFile = certificates_.caCertificate;
        session.login = {"station", password};
        return session;
    }

    ScratchDirectory directory_;
    TestCertificates certificates_;
    std::uint16_t securePort_ = FreeLoopbackPort();
    std::unique_ptr<MosquittoBroker> broker_;
};

TEST_F(SecuredBroker, TheRightPasswordOverAVerifiedConnectionIsLetIn)
{
    MqttSubscriber subscriber(broker_->port(), "test/#");
    ASSERT_TRUE(subscriber.waitForSubscriptions(1));
    ConnectResult result = connect(secureSession("s3cret pass"));
    ASSERT_EQ(result.outcome, ConnectOutcome::Connected) << result.error;
    ASSERT_TRUE(PublishAcknowledged(*result.connection, {"test/value", "7", false}));
    ASSERT_TRUE(subscriber.waitFor([](const MqttSubscriber::Messages& m) { return !m.empty(); }));
    EXPECT_EQ(subscriber.messages()[0].payload, "7");
}

TEST_F(SecuredBroker, AWrongPasswordIsRefusedForGoodWithoutShowingIt)
{
    const ConnectResult result = connect(secureSession("wrong horse"));
    EXPECT_EQ(result.outcome, ConnectOutcome::Refused);
    EXPECT_NE(result.error.find("not authorised"), std::string::npos) << result.error;
    EXPECT_EQ(result.error.find("wrong horse"), std::string::npos);
}

TEST_F(SecuredBroker, NoPasswordIsRefused)
{
    BrokerSession session = secureSession("");
    session.login = {};
    EXPECT_EQ(connect(session).outcome, ConnectOutcome::Refused);
}

struct TlsFailure {
    const char* name;
    const char* host;   // the name the client connects to
    bool privateCa;     // whether it trusts the test's CA
    bool plainPort;     // the broker's plain-text port instead of its TLS port
    bool nobodyListens; // a port nothing listens on
    const char* reason; // what the error must say
};

void PrintTo(const TlsFailure& failure, std::ostream* out) { *out << failure.name; }

class FailedTls : public SecuredBroker, public ::testing::WithParamInterface<TlsFailure> {};

// Nothing is sent to a broker whose certificate does not check out, whatever it answers; each
// failure is told as what it is.
TEST_P(FailedTls, IsNotConnectedToAndToldAsWhatItIs)
{
    BrokerSession session = secureSession("s3cret pass");
    session.address.host = GetParam().host;
    if (!GetParam().privateCa)
        session.address.caFile.clear();
    if (GetParam().plainPort)
        session.address.port = broker_->port();
    if (GetParam().nobodyListens)
        session.address.port = FreeLoopbackPort();
    const ConnectResult result = connect(session);
    EXPECT_EQ(result.outcome, ConnectOutcome::Unreachable);
    EXPECT_NE(result.error.find(GetParam().reason), std::string::npos) << result.error;
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, FailedTls,
    ::testing::Values(
        TlsFailure{
            "SignedByACaTheSystemDoesNotTrust", "localhost", false, false, false,
            "TLS: the broker's certificate does not verify against the system's CA store (certificate verify failed)"},
        TlsFailure{"IssuedForAnotherName", "127.0.0.1", true, false, false,
                   "TLS: the broker's certificate is not for the host name 127.0.0.1"},
        TlsFailure{"APlainTextServerOnTheTlsPort", "localhost", true, true, false,
                   "TLS: the server does not answer in TLS"},
        TlsFailure{"NothingListensOnTheTlsPort", "localhost", true, false, true, "Connection refused"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(MosquittoClient, AnUnreadableCaFileIsSaidSo)
{
    BrokerSession session = Session(FreeLoopbackPort());
    session.address.tls = true;
    session.address.caFile = "/nonexistent/ca.crt";
    const ConnectResult result = connect(session);
    EXPECT_EQ(result.outcome, ConnectOutcome::Unreachable);
    EXPECT_NE(result.error.find("/nonexistent/ca.crt"), std::string::npos) << result.error;
}

} // namespace
