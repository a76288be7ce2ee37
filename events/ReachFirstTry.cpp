#include "events/ReachFirstTry.h"

#include "platform/net/TcpReach.h"
#include "wsman/soap/WsManDebug.h"
#include "wsman/transport/TransportLog.h"

#include <arpa/inet.h>

namespace vantrel {

namespace {

// The wait of the presence ping: the time-out in whole seconds, none below 0.
std::chrono::milliseconds pingWait(std::int32_t timeout) { return std::chrono::seconds(timeout < 0 ? 0 : timeout); }

// The transport's connect limit: its time-out, or 30 s without one.
std::chrono::milliseconds connectLimit(std::int32_t timeout) { return std::chrono::seconds(timeout > 0 ? timeout : 30); }

}  // namespace

bool mayReachFirst(const std::string& proxy) {
    return proxy.empty() && pelk::wsmanLogLevel() < 2 && pelk::transportLogLevel() <= 0 && !pelk::wsmanDebugOn();
}

int reachThenIdentify(platform::net::RmcpPingHub& pings, const pelk::IdentifyArgs& args, pelk::IdentifyInfo& info,
                      pelk::CMPIStatus& status, bool& retryable) {
    in_addr address{};
    if (inet_pton(AF_INET, args.host.c_str(), &address) != 1) return pelk::wsmanIdentify(&args, &info, &status, &retryable);
    const std::uint32_t host = ntohl(address.s_addr);
    const auto port = static_cast<std::uint16_t>(args.port);
    bool received = false;
    (void)pings.ping(host, port, pingWait(args.settings.timeout), received);
    info = pelk::IdentifyInfo{};
    status = pelk::CMPIStatus{};
    platform::net::OwnedSocket connected = platform::net::connectIPv4Within(host, port, connectLimit(args.settings.timeout));
    if (!connected) {
        // Asleep, perhaps: the case in which an Identify may be tried again.
        retryable = true;
        return -1;
    }
    retryable = false;
    return pelk::wsmanIdentifyConnected(std::move(connected), &args, &info, &status, &retryable);
}

}  // namespace vantrel
