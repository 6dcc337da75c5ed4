#include "platform/net/mosquitto/mosquitto_link.h"

#include <openssl/crypto.h>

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
    // A dial left behind (mosquitto_dial.h) may still be setting up TLS when the program ends:
    // OpenSSL's own clean-up at exit would free what that thread is using under it, so the
    // library is told, before its first use, to leave its state to the end of the process.
    std::call_once(once, [] {
        OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
        mosquitto_lib_init();
    });
}

} // namespace platform
