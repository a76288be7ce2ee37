// The output record of one DHCP client: "show" of the dhcpclient target and
// "enumerate dhcpclient" fill it.
#pragma once

#include "cim/network/ProtocolEndpointInfo.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <string>

namespace vantrel {

class DHCPClient_Dispatcher : public TargetRecord {
public:
    // "Name" is the instance's Name; the record's own name stands only when
    // the instance's Name is present but empty.
    void toJson(Json::Value& out) const override;
    // The other-type row only beside the interface type "Other"; empty values
    // print as nothing after ": ".
    void print(bool verbose) const override;

    std::string recordName;
    std::string name;
    std::string nameFormat;
    std::string protocolIFType;
    std::string otherTypeDescription;
    std::string requestedState;
    std::string enabledState;
    std::string clientState;
    std::string elementName;
};

// The interface type is the plain name of the code: 1 is always "Other".
DHCPClient_Dispatcher makeDHCPClientDispatcher(const pelk::DHCPProtocolEndpointInfo& info,
                                               std::int32_t instanceNumber);

}  // namespace vantrel
