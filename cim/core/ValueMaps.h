// Display texts of the integer codes of CIM properties and method results.
// Each map is a pure function; a code without a text gives the empty string.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelk {

// The text of each code, in order, through one of the maps.
template <class Map>
std::vector<std::string> mapTexts(const std::vector<std::uint16_t>& codes, Map map)
{
    std::vector<std::string> texts;
    texts.reserve(codes.size());
    for (std::uint16_t code : codes) {
        texts.push_back(map(code));
    }
    return texts;
}

std::string enabledStateText(std::uint16_t value);
// ChangeableType of every setting-data class.
std::string changeableTypeToString(std::uint16_t value);
std::string requestedStateText(std::uint16_t value);
std::string enabledDefaultText(std::uint16_t value);
std::string availableRequestedStateText(std::uint16_t value);
std::string transitioningToStateText(std::uint16_t value);
std::string operationalStatusText(std::uint16_t value);
std::string healthStateText(std::uint16_t value);
// CIM_Log.LogState, shared by the record log and the view's log arrays.
std::string logStateText(std::uint16_t value);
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
