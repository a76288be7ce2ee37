/*
 * Implements the C interface over one InitData handle, which holds the settings, the running relay
 * client and the alert server. The setters fill the settings, then vesk_client_init runs the
 * client on the calling thread and returns when it ends, so vesk_client_deinit is meant for
 * another thread. The alert server has its own init and deinit and its own mutex. A null handle is
 * ignored or answered with a failure value.
 */
#include "platform/vesk/VeskApi.h"

#include "platform/vesk/AlertServer.h"
#include "platform/vesk/DeviceListFile.h"
#include "platform/vesk/RelayClient.h"
#include "platform/vesk/RelaySettings.h"
#include "platform/vesk/VeskLog.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace {

std::string text(const char* value) { return value != nullptr ? value : ""; }

}  // namespace

struct InitData {
    platform::vesk::SettingsStore settings;
    std::atomic<std::uint16_t> localPort{0};
    std::string deviceList;

    // Guards the running client's pointer against a deinit from another thread.
    std::mutex runMutex;
    // Points to a local of vesk_client_init, so it is set and cleared under `runMutex`.
    platform::vesk::RelayClient* running = nullptr;
    // Never reset: after vesk_client_deinit, a later vesk_client_init in a supported mode returns
    // 0 without running.
    bool stopped = false;

    // The alert server, shared with a vesk_server_init that is starting it
    // while another thread may stop it.
    std::mutex alertMutex;
    std::shared_ptr<platform::vesk::AlertServer> alerts;
};

InitData* InitData_new() { return new InitData(); }

// vesk_client_init must have returned first, because its client refers to the settings in here.
void InitData_delete(InitData* data) { delete data; }

bool InitData_set_endpoint(InitData* data, const char* target, const char* relayHost, const char* relayPort) {
    if (data == nullptr) return false;
    // All three change under one lock, so a snapshot cannot mix an old target with a new relay.
    data->settings.update([&](platform::vesk::RelaySettings& settings) {
        settings.target = text(target);
        settings.relayHost = text(relayHost);
        settings.relayPort = text(relayPort);
    });
    return true;
}

bool InitData_set_cert_file(InitData* data, const char* certFile, const char* keyFile, const char* caFile) {
    if (data == nullptr) return false;
    data->settings.update([&](platform::vesk::RelaySettings& settings) {
        settings.certFile = text(certFile);
        settings.keyFile = text(keyFile);
        settings.caFile = text(caFile);
    });
    return true;
}

bool InitData_set_filter(InitData* data, vesk_filter_fn filter, void* context) {
    if (data == nullptr) return false;
    // A filter call already under way uses the old pair without the lock, so the old context must
    // stay valid until that call ends.
    data->settings.update([&](platform::vesk::RelaySettings& settings) {
        settings.filter = filter;
        settings.filterContext = context;
    });
    return true;
}

const char* Endpoint_get_host(const Endpoint_t* endpoint) {
    return endpoint != nullptr ? endpoint->host.c_str() : nullptr;
}

const char* Endpoint_get_port(const Endpoint_t* endpoint) {
    return endpoint != nullptr ? endpoint->port.c_str() : nullptr;
}

bool Endpoint_set_host(Endpoint_t* endpoint, const char* host) {
    if (endpoint == nullptr || host == nullptr) return false;
    endpoint->host = host;
    return true;
}

bool Endpoint_set_port(Endpoint_t* endpoint, const char* port) {
    if (endpoint == nullptr || port == nullptr) return false;
    endpoint->port = port;
    return true;
}

int vesk_server_init(InitData* data) {
    if (data == nullptr) return -1;
    auto server = std::make_shared<platform::vesk::AlertServer>(data->settings);
    {
        std::lock_guard lock(data->alertMutex);
        if (data->alerts) {
            platform::vesk::log(platform::vesk::kLogError, "the alert server is already running");
            return -1;
        }
        // Registered before start(), so a deinit meanwhile can find and stop it; the local pointer
        // keeps it alive.
        data->alerts = server;
    }
    return server->start() ? 0 : -1;
}

void vesk_server_deinit(InitData* data) {
    if (data == nullptr) return;
    std::shared_ptr<platform::vesk::AlertServer> server;
    {
        std::lock_guard lock(data->alertMutex);
        server = std::move(data->alerts);
    }
    if (server) server->stop();
}

int vesk_client_init(InitData* data, int mode, const char* /*output*/, const char* localPort) {
    if (data == nullptr) return -1;
    if (mode != kVeskModeForward && mode != kVeskModeSocks5) {
        platform::vesk::log(platform::vesk::kLogError, "client mode " + std::to_string(mode) + " is not supported");
        return -1;
    }
    auto listener = mode == kVeskModeForward ? platform::vesk::ListenerKind::Forward
                                             : platform::vesk::ListenerKind::Socks5;
    platform::vesk::RelayClient client(data->settings, listener);
    {
        std::lock_guard lock(data->runMutex);
        // Checked and registered under one lock: a deinit either came before and is seen here, or
        // comes later and finds `running`.
        if (data->stopped) return 0;
        data->running = &client;
    }
    int result = client.run(text(localPort), data->localPort);
    // Waits for a deinit that is inside stop(), so the client is not destroyed under it.
    std::lock_guard lock(data->runMutex);
    data->running = nullptr;
    return result;
}

std::uint16_t vesk_client_localport(InitData* data) { return data != nullptr ? data->localPort.load() : 0; }

void vesk_client_deinit(InitData* data) {
    if (data == nullptr) return;
    std::lock_guard lock(data->runMutex);
    data->stopped = true;
    if (data->running != nullptr) data->running->stop();
}

bool vesk_client_devlist_get(InitData* data, const char** list, std::size_t* length) {
    if (data == nullptr || list == nullptr || length == nullptr) return false;
    // Kept in the handle because the caller gets a pointer into it, valid until the next call or
    // the handle's deletion.
    data->deviceList = platform::vesk::readDeviceList();
    *list = data->deviceList.c_str();
    *length = data->deviceList.size();
    return true;
}
