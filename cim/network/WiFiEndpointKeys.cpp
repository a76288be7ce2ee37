// Reading the Wi-Fi keys into secrets.
#include "cim/network/WiFiEndpointKeys.h"

#include "platform/SecureMemory.h"

#include <string>
#include <utility>

namespace pelk {

// Reads each key property on its own, so a missing one leaves the others unaffected, and puts the
// key material into Secrets.
WiFiEndpointKeys readWiFiEndpointKeys(const CIM_WiFiEndpointSettings& settings)
{
    WiFiEndpointKeys keys;
    if (auto texts = settings.readStringArrayProperty("Keys")) {
        // Created before the loop so that an empty array stays distinct from a missing one.
        keys.Keys.emplace();
        for (std::string& text : *texts) {
            keys.Keys->emplace_back(std::move(text));
        }
    }
    keys.KeyIndex = settings.readUint8Property("KeyIndex");
    if (auto bytes = settings.readUint8ArrayProperty("PSKValue")) {
        keys.PSKValue.emplace(std::string(bytes->begin(), bytes->end()));
        // The string took a copy, so these bytes still hold the key until they are overwritten
        // here.
        platform::secureZero(bytes->data(), bytes->size());
    }
    if (auto passphrase = settings.readStringProperty("PSKPassPhrase")) {
        keys.PSKPassPhrase.emplace(std::move(*passphrase));
    }
    return keys;
}

}  // namespace pelk
