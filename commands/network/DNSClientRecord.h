// The output record of one DNS client: "show" of the dnsclient target and
// "enumerate dnsclient" fill it.
#pragma once

#include "cim/network/ProtocolEndpointInfo.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

class DNSClient_Dispatcher : public TargetRecord {
public:
    // The four flags go under lower-case keys; "DomainName" is written even
    // when empty; an empty list is "N/A".
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    std::string name;
    std::string nameFormat;
    std::string hostname;
    std::string protocolIFType;
    std::string otherTypeDescription;
    std::string requestedState;
    std::string enabledState;
    std::string elementName;
    std::string domainName;
    std::string appendPrimarySuffixes;
    std::string appendParentSuffixes;
    std::string useSuffixWhenRegistering;
    std::string registerThisConnectionsAddress;
    std::vector<std::string> dnsSuffixesToAppend;
    std::vector<std::string> dhcpOptionsToUse;
};

DNSClient_Dispatcher makeDNSClientDispatcher(const pelk::DNSProtocolEndpointInfo& info, std::int32_t instanceNumber);

}  // namespace vantrel
