// One try of a pair in a range scan, made cheap for the host that is not
// there: the presence ping goes through the scan's shared ping socket, then
// a plain TCP connect asks whether the host takes connections, and only one
// that does gets the Identify, on that very connection. What the host sees
// and what the try reports are those of a ping and an Identify made in turn.
// Only for a scan that traces nothing and uses no proxy.
#pragma once

#include "platform/net/RmcpPingHub.h"
#include "wsman/ClientConnect.h"

namespace vantrel {

// Whether a scan with the current log settings and `proxy` may try its pairs
// this way: nothing of the ping, the connect or the request is traced or
// logged, and the host is reached directly.
bool mayReachFirst(const std::string& proxy);

// As the ping and Identify of one attempt: 0 with `info` filled, else -1
// with `retryable` telling whether the host took no connection. `status` is
// set only when the Identify was sent. The host must be a dotted IPv4
// address.
int reachThenIdentify(platform::net::RmcpPingHub& pings, const pelk::IdentifyArgs& args, pelk::IdentifyInfo& info,
                      pelk::CMPIStatus& status, bool& retryable);

}  // namespace vantrel
