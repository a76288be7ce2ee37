// The RFB client's relay road: whether the relay knows the target, the relay
// client that serves the local port, and the rewrite of every relay endpoint
// to the target's SSH port.
#include "viewer/rfb/QRfbClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <exception>
#include <memory>
#include <string>

#include "platform/TextCase.h"
#include "viewer/rfb/RelayLog.h"
#include "viewer/rfb/RfbLog.h"

namespace lumikon {
namespace {

constexpr const char* kRelayEndpointPort = "22";

// The endpoint filter: every endpoint the relay offers goes to the target's
// SSH port, whatever it named.
struct RewriteRelayEndpoint {
    std::string host;
    std::string port;
    bool operator()(Endpoint_t* endpoint) const {
        Endpoint_set_host(endpoint, host.c_str());
        Endpoint_set_port(endpoint, port.c_str());
        return true;
    }
};

// A client of the relay library with the viewer's log callback registered.
std::unique_ptr<VESK::Client> makeRelayClient(const std::string& target, const VeskRelaySettings& settings) {
    vesk_setlogger(relayLog);
    auto client = std::make_unique<VESK::Client>();
    client->setEndpoint(target, settings.relayServer, settings.relayPort);
    client->setCertFiles(settings.relayCertFile, settings.relayKeyFile, settings.relayCAFile);
    return client;
}

std::string fetchRelayDeviceList(VESK::Client& client) {
    const char* text = nullptr;
    std::size_t length = 0;
    if (!vesk_client_devlist_get(client.handle(), &text, &length) || text == nullptr) return {};
    return std::string(text, length);
}

bool listsDevice(const std::string& listText, const std::string& host) {
    const QJsonArray devices = QJsonDocument::fromJson(QByteArray::fromStdString(listText)).array();
    for (const QJsonValue& device : devices) {
        if (platform::equalsIgnoringCase(device.toString().toStdString(), host)) return true;
    }
    return false;
}

}  // namespace

bool QRfbClient::checkVESKDeviceList() {
    // A client of its own for the list; it is shut down on every return.
    std::unique_ptr<VESK::Client> probe = makeRelayClient(sshConf.host, relaySettings);
    const std::string list = fetchRelayDeviceList(*probe);
    if (list.empty()) {
        rfbLogInfo(QStringLiteral("VESK Device List is empty"));
        return false;
    }
    rfbLogInfo(QString::asprintf("VESK Device List: %s", list.c_str()));
    if (listsDevice(list, sshConf.host)) return true;
    rfbLogInfo(QStringLiteral("Target not registered with VESK"));
    return false;
}

void QRfbClient::initVESK() {
    rfbLogInfo(QStringLiteral("Initializing VESK Client"));
    relayClient.reset();
    relayClient = makeRelayClient(sshConf.host, relaySettings);
    relayClient->setFilter(RewriteRelayEndpoint{sshConf.host, kRelayEndpointPort});
}

void QRfbClient::relayClientThread(VESK::Client& client, const std::string& localPort) {
    // An exception leaving the thread would end the viewer; the relay is
    // merely gone, as when the library returns.
    try {
        vesk_client_init(client.handle(), kVeskModeForward, "", localPort.c_str());
    } catch (const std::exception& error) {
        relayLog(1, (std::string("relay thread: ") + error.what()).c_str());
    }
}

}  // namespace lumikon
