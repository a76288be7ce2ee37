// The indication value maps.
#include "cim/services/IndicationValueMaps.h"

#include <array>

namespace pelk {

namespace {

// Turns numeric codes into display texts by using the code as an index into a fixed table per
// property, so an entry's position is its code. Four of the maps share this bounds-checked lookup;
// the protocol map does its own check because its fallback text differs.
template <std::size_t N>
std::string indicationCodeText(const std::array<const char*, N>& named, std::uint16_t code)
{
    return code < named.size() ? named[code] : "";
}

}  // namespace

std::string listenerProtocolText(std::uint16_t code)
{
    static constexpr std::array<const char*, 7> kProtocols = {"",     "Other", "CIM-XML", "SM CLP",
                                                              "WS-Management", "WSDM", "SMTP"};
    return code < kProtocols.size() ? kProtocols[code] : "DMTF Reserved";
}

std::string persistenceTypeText(std::uint16_t code)
{
    // The empty first entry keeps the others at their codes: 2 gives "Permanent", while 0 reads
    // the same as an unlisted 4.
    static constexpr std::array<const char*, 4> kPersistence = {"", "Other", "Permanent", "Transient"};
    return indicationCodeText(kPersistence, code);
}

std::string onFatalErrorPolicyText(std::uint16_t code)
{
    static constexpr std::array<const char*, 5> kPolicies = {"", "Other", "Ignore", "Disable", "Remove"};
    return indicationCodeText(kPolicies, code);
}

std::string subscriptionStateText(std::uint16_t code)
{
    // Code 0 has a text here, so an empty result means a code of 5 or more.
    static constexpr std::array<const char*, 5> kStates = {"Unknown", "Other", "Enabled", "Enabled Degraded",
                                                           "Disabled"};
    return indicationCodeText(kStates, code);
}

std::string repeatNotificationPolicyText(std::uint16_t code)
{
    static constexpr std::array<const char*, 5> kPolicies = {"Unknown", "Other", "None", "Suppress", "Delay"};
    return indicationCodeText(kPolicies, code);
}

}  // namespace pelk
