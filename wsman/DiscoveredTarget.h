// One managed system as known before and after discovery: host and port, and
// what its identify answer reported.
#pragma once

#include "wsman/CIMString.h"

#include <string>
#include <vector>

namespace pelk {

class DiscoveredTarget {
public:
    explicit DiscoveredTarget(const std::string& hostText) : DiscoveredTarget(hostText, "664") {}
    DiscoveredTarget(const std::string& hostText, const std::string& portText)
        : host(hostText), port(portText) {}

    std::string getProtocolVersion() const { return protocolVersion.str(); }
    std::string getProductVersion() const { return productVersion.str(); }
    std::string getProductVendor() const { return productVendor.str(); }
    std::string getDASHVersion() const { return dashVersion.str(); }

    CCIMString host;
    CCIMString port;
    CCIMString protocolVersion;
    CCIMString productVersion;
    CCIMString productVendor;
    CCIMString dashVersion;
    std::vector<std::string> securityProfiles;
};

}  // namespace pelk
