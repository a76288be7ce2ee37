// The output record of one Wi-Fi port: the network port's members, with the
// Wi-Fi members always in the JSON and the Wi-Fi rows always in the text.
// "enumerate wifiport" and the target's "show" both fill it.
#pragma once

#include "cim/network/WiFiPortInfo.h"
#include "commands/network/NetworkPortRecord.h"

namespace vantrel {

class WiFiPort_Dispatcher : public NetworkPort_Dispatcher {
public:
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;
};

WiFiPort_Dispatcher makeWiFiPortDispatcher(const pelk::WiFiPortInfo& info, std::int32_t instanceNumber);

}  // namespace vantrel
