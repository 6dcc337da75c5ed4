#include "platform/net/mosquitto/mosquitto_dial.h"

#include <cerrno>
#include <system_error>
#include <thread>

namespace platform {

namespace {

constexpr int KeepAliveSeconds = 30;

} // namespace

std::shared_ptr<MosquittoDial> MosquittoDial::Start(std::shared_ptr<MosquittoLink> link, const BrokerAddress& address,
                                                    std::string& error)
{
    std::shared_ptr<MosquittoDial> dial(new MosquittoDial(std::move(link)));
    try {
        std::thread([dial, host = address.host, port = address.port] { dial->run(host, port); }).detach();
    } catch (const std::system_error& failure) {
        error = std::string("cannot start a thread to connect: ") + failure.what();
        return nullptr;
    }
    return dial;
}

void MosquittoDial::run(const std::string& host, int port)
{
    errno = 0;
    const int result = mosquitto_connect_async(link_->client, host.c_str(), port, KeepAliveSeconds);
    const int errorNumber = errno;
    {
        const std::lock_guard lock(mutex_);
        result_ = result;
        errorNumber_ = errorNumber;
        done_ = true;
    }
    doneChanged_.notify_all();
}

bool MosquittoDial::wait(std::chrono::steady_clock::time_point deadline, const std::stop_token& stop)
{
    std::unique_lock lock(mutex_);
    return doneChanged_.wait_until(lock, stop, deadline, [this] { return done_; });
}

} // namespace platform
