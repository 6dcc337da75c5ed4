// One libmosquitto client object and what its callbacks have told: the broker's answer to the
// connection, the connection's loss, the acknowledgements, and the errors the library logged
// (the only place where it gives the detail of a TLS failure). The callbacks run on whichever
// thread calls into the library; one thread at a time uses a link, handing it on under a lock.
#pragma once

#include <mosquitto.h>

#include <string>
#include <vector>

namespace platform {

struct MosquittoLink {
    MosquittoLink(); // client is nullptr when the library could not make one
    ~MosquittoLink();
    MosquittoLink(const MosquittoLink&) = delete;
    MosquittoLink& operator=(const MosquittoLink&) = delete;

    mosquitto* client;
    int connack = -1; // the broker's answer to the connection, -1 until it comes
    bool lost = false;
    std::vector<int> acknowledged;   // ids acknowledged since the connection last took them
    std::vector<std::string> errors; // the first few errors the library logged
};

// mosquitto_lib_init, once per process, before anything else of the library (and of OpenSSL,
// which it initialises).
void InitialiseMosquitto();

} // namespace platform
