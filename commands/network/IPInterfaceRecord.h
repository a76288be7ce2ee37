// The output record of one IP interface: "show" of the ipinterface target
// and "enumerate ipinterface" fill it.
#pragma once

#include "cim/network/ProtocolEndpointInfo.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <string>

namespace vantrel {

class IPInterface_Dispatcher : public TargetRecord {
public:
    // "Name" is the record's own name, "IPName" the interface's Name.
    void toJson(Json::Value& out) const override;
    // The interface's Name under the label "Name".
    void print(bool verbose) const override;

    std::string recordName;
    std::string ipName;
    std::string nameFormat;
    std::string protocolIFType;
    std::string requestedState;
    std::string enabledState;
    std::string elementName;
    std::string ipv4Address;
    std::string subnetMask;
    std::string addressOrigin;
    std::string ipv6Address;
    std::string ipv6AddressType;
    std::string ipv6SubnetPrefixLength;
};

IPInterface_Dispatcher makeIPInterfaceDispatcher(const pelk::IPProtocolEndpointInfo& info,
                                                 std::int32_t instanceNumber);

}  // namespace vantrel
