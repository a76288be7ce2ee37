// Display texts of the codes of listener destinations and indication
// subscriptions. A code outside its map gives an empty text.
#pragma once

#include <cstdint>
#include <string>

namespace pelk {

// Protocol of CIM_ListenerDestination: 0 empty, 7 and above "DMTF Reserved".
std::string listenerProtocolText(std::uint16_t code);
std::string persistenceTypeText(std::uint16_t code);
std::string onFatalErrorPolicyText(std::uint16_t code);
std::string subscriptionStateText(std::uint16_t code);
std::string repeatNotificationPolicyText(std::uint16_t code);

}  // namespace pelk
