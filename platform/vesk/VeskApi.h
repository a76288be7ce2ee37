// The cloud relay client library: a settings handle, a blocking client that
// serves a local port (SOCKS5, or a plain forward to the target) and carries
// each connection through the relay server (TLS with a client certificate,
// then HTTP CONNECT), an alert server that takes connections the relay server
// hands over, and the device list.
#pragma once

#include <cstddef>
#include <cstdint>

// Settings and state of one relay client; made by InitData_new, freed by InitData_delete.
struct InitData;
// One connection request offered to the filter: the device's host and port.
struct Endpoint_t;

// Level 1: error, level 2: information. `text` is one line with its line end.
using vesk_log_fn = void (*)(std::uint8_t level, const char* text);
// Answers whether the library may open a relay connection for `endpoint`.
using vesk_filter_fn = bool (*)(void* context, Endpoint_t* endpoint);

// The process-wide log callback; nullptr drops the library's log lines.
void vesk_setlogger(vesk_log_fn logger);

InitData* InitData_new();
// Frees the handle and stops its alert server; a client still running on it
// must have returned from vesk_client_init first, and vesk_server_init too.
void InitData_delete(InitData* data);

// Target device, relay server host and port. Taken by the next relay connection.
bool InitData_set_endpoint(InitData* data, const char* target, const char* relayHost,
                           const char* relayPort);
// PEM client certificate and key presented to the relay server, and the CA that
// the relay server's certificate must chain to.
bool InitData_set_cert_file(InitData* data, const char* certFile, const char* keyFile,
                            const char* caFile);
// Called on the relay thread for every CONNECT before anything is sent; a
// null filter allows every endpoint. The filter may change the endpoint
// (Endpoint_set_host, Endpoint_set_port): the relay connection goes where it
// points afterwards.
bool InitData_set_filter(InitData* data, vesk_filter_fn filter, void* context);

const char* Endpoint_get_host(const Endpoint_t* endpoint);
const char* Endpoint_get_port(const Endpoint_t* endpoint);
bool Endpoint_set_host(Endpoint_t* endpoint, const char* host);
bool Endpoint_set_port(Endpoint_t* endpoint, const char* port);

// The modes of vesk_client_init.
constexpr int kVeskModeForward = 0;
constexpr int kVeskModeSocks5 = 1;

// Starts the alert server: registers the target of InitData_set_endpoint as an
// alert endpoint at the relay server and returns. Each alert the relay server
// hands over for that endpoint (naming the endpoint and a port) is offered to
// the filter, and its bytes are carried to the host and port the filter
// leaves, on threads of the library. Returns 0 once the relay server has taken
// the registration; -1 when it could not be made (the reason is logged), and
// nothing then runs. A lost registration is made again while the server runs.
int vesk_server_init(InitData* data);
// Stops the alert server and its alert connections and waits for them. Any
// thread; a vesk_server_init that is still starting returns -1.
void vesk_server_deinit(InitData* data);

// Checks the relay server, opens the listener on 127.0.0.1 at `localPort`
// (empty or "0": any free port) and serves it on the calling thread until
// vesk_client_deinit. Mode 1 serves SOCKS5: each request names its endpoint.
// Mode 0 forwards: each connection's endpoint is the target of
// InitData_set_endpoint at the listener's port, as the filter leaves it.
// Returns 0 after a deinit, -1 when the client could not come up (the reason
// is logged); the local port then stays 0.
int vesk_client_init(InitData* data, int mode, const char* output, const char* localPort);
// The listener's port, 0 while it is not open.
std::uint16_t vesk_client_localport(InitData* data);
// Stops the listener and every open relay connection; a blocked
// vesk_client_init returns. Any thread; a later vesk_client_init returns at once.
void vesk_client_deinit(InitData* data);
// The device list as JSON text, owned by the handle until the next call or
// InitData_delete. An empty text when the list file is missing.
bool vesk_client_devlist_get(InitData* data, const char** text, std::size_t* length);
