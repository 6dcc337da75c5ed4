#include "platform/net/mosquitto/mosquitto_link.h"

#include <mutex>

namespace platform {

namespace {

constexpr std::size_t KeptErrors = 4; // a TLS failure logs two at most; a long connection's are not all kept

MosquittoLink& Of(void* link) { return *static_cast<MosquittoLink*>(link); }

void OnConnect(mosquitto*, void* link, int code) { Of(link).connack = code; }
void OnDisconnect(mosquitto*, void* link, int) { Of(link).lost = true; }
void OnPublish(mosquitto*, void* link, int id) { Of(link).acknowledged.push_back(id); }

void OnLog(mosquitto*, void* link, int level, const char* text)
{
    std::vector<std::string>& errors = Of(link).errors;
    if (level == MOSQ_LOG_ERR && text != nullptr && errors.size() < KeptErrors)
        errors.emplace_back(text);
}

} // namespace

MosquittoLink::MosquittoLink() : client(mosquitto_new(nullptr, true, this))
{
    if (client == nullptr)
        return;
    mosquitto_connect_callback_set(client, OnConnect);
    mosquitto_disconnect_callback_set(client, OnDisconnect);
    mosquitto_publish_callback_set(client, OnPublish);
    mosquitto_log_callback_set(client, OnLog);
}

MosquittoLink::~MosquittoLink()
{
    if (client != nullptr)
        mosquitto_destroy(client);
}

void InitialiseMosquitto()
{
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

} // namespace platform
