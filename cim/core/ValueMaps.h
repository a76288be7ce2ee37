// Display texts of the integer codes of CIM properties and method results.
// Each map is a pure function; a code without a text gives the empty string.
#pragma once

#include <cstdint>
#include <string>

namespace pelk {

std::string enabledStateText(std::uint16_t value);
std::string requestedStateText(std::uint16_t value);
std::string enabledDefaultText(std::uint16_t value);
std::string availableRequestedStateText(std::uint16_t value);
std::string transitioningToStateText(std::uint16_t value);
std::string operationalStatusText(std::uint16_t value);
std::string healthStateText(std::uint16_t value);
std::string communicationStatusText(std::uint16_t value);
std::string detailedStatusText(std::uint16_t value);
std::string operatingStatusText(std::uint16_t value);
std::string primaryStatusText(std::uint16_t value);
std::string requestedStateSupportedText(std::uint16_t value);
std::string passwordRuleText(std::uint16_t value);
std::string passwordEncodingText(std::uint32_t value);
std::string roleCharacteristicsText(std::uint16_t value);
std::string requestStateChangeResultText(std::uint32_t value);
std::string createAccountResultText(std::uint32_t value);
std::string assignRolesResultText(std::uint32_t value);
// UserPasswordEncryptionAlgorithm of CIM_Account.
std::string passwordEncryptionAlgorithmText(std::uint16_t value);

}  // namespace pelk
