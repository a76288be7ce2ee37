// The keys of a Wi-Fi endpoint's settings (WEP keys, the pre-shared key and
// its passphrase). They are read apart from the settings' record and held as
// secrets, so that no record that is shown, copied or logged can carry them.
#pragma once

#include "cim/network/classes/CIM_WiFiEndpointSettings.h"
#include "platform/Secret.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pelk {

struct WiFiEndpointKeys {
    std::optional<std::vector<platform::Secret>> Keys;
    std::optional<std::uint8_t> KeyIndex;
    // The bytes of the pre-shared key.
    std::optional<platform::Secret> PSKValue;
    std::optional<platform::Secret> PSKPassPhrase;
};

// Reads the held instance only; a property that is missing or cannot be
// converted stays absent.
WiFiEndpointKeys readWiFiEndpointKeys(const CIM_WiFiEndpointSettings& settings);

}  // namespace pelk
