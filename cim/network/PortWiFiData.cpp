// The Wi-Fi walks of a port and the Wi-Fi part of its record.
#include "cim/network/PortWiFiData.h"

#include "cim/core/Associations.h"
#include "cim/core/SnapshotTexts.h"

namespace pelk {

namespace {

// Follows CIM associations from a port to its Wi-Fi endpoint settings and to its radio, then
// flattens what was found into one set of display fields. Each constant describes one hop: the
// association class, the target class, and the roles of the starting object and of the target.
// readPortWiFiSnapshots runs the walks and keeps each result as an optional snapshot;
// makeWiFiConnectionInfo works from those snapshots alone, without a client.
const Association kPortWiFiEndpoints{"CIM_PortImplementsEndpoint", "CIM_WiFiEndpoint", "Antecedent", "Dependent"};
const Association kEndpointWiFiSettings{"CIM_ElementSettingData", "CIM_WiFiEndpointSettings", "ManagedElement",
                                        "SettingData"};
const Association kPortRadios{"CIM_ConcreteComponent", "CIM_WiFiRadio", "GroupComponent", "PartComponent"};

// The settings of the first of the port's Wi-Fi endpoints that has any.
std::optional<CIM_WiFiEndpointSettingsSnapshot> portSettings(IClient* client, const COALObject& port)
{
    // An endpoint without settings does not end the search. If the first of three endpoints has
    // none and the second has some, the second's first settings are returned and the third is
    // never examined.
    for (auto endpoints = traverseAssociation(client, port, kPortWiFiEndpoints, {}); !endpoints.isEnd();
         endpoints.next()) {
        const COALObject endpoint = endpoints.get<COALObject>();
        auto settings = traverseAssociation(client, endpoint, kEndpointWiFiSettings, {});
        // The cursor is read only after this test, since an empty walk has no current object to
        // take a snapshot from.
        if (!settings.isEnd()) {
            return getWiFiEndpointSettings(settings).snapshot();
        }
    }
    return std::nullopt;
}

std::optional<CIM_WiFiRadioSnapshot> portRadio(IClient* client, const COALObject& port)
{
    // The radio is one hop from the port, so no endpoint is involved and a port without Wi-Fi
    // settings can still show radio data.
    auto radios = traverseAssociation(client, port, kPortRadios, {});
    if (radios.isEnd()) {
        return std::nullopt;
    }
    return getWiFiRadio(radios).snapshot();
}

}  // namespace

PortWiFiSnapshots readPortWiFiSnapshots(IClient* client, const COALObject& port)
{
    PortWiFiSnapshots wifi;
    // An exception in this walk leaves the function before the radio is looked up, so the caller
    // gets no partial result.
    wifi.settings = portSettings(client, port);
    wifi.radio = portRadio(client, port);
    return wifi;
}

// The number is taken as a percentage already, with no scaling: 70 gives "70%" and 0 gives "0%".
std::string signalStrengthText(std::uint32_t value) { return std::to_string(value) + "%"; }

WiFiConnectionInfo makeWiFiConnectionInfo(const PortWiFiSnapshots& wifi)
{
    WiFiConnectionInfo info;
    if (wifi.settings) {
        const CIM_WiFiEndpointSettingsSnapshot& settings = *wifi.settings;
        info.AuthenticationMethod = settings.AuthenticationMethod;
        info.EncryptionMethod = settings.EncryptionMethod;
        info.SSID = settings.SSID;
        info.BSSType = settings.BSSType;
        info.AuthenticationMethodText = settings.AuthenticationMethodText;
        info.EncryptionMethodText = settings.EncryptionMethodText;
        info.BSSTypeText = settings.BSSTypeText;
    }
    if (wifi.radio) {
        const CIM_WiFiRadioSnapshot& radio = *wifi.radio;
        info.Channel = radio.Channel;
        info.SignalStrength = radio.SignalStrength;
        info.Frequency = radio.Frequency;
        // The unit string brings its own leading space, which is what separates number and unit in
        // "5180 MHz".
        info.FrequencyText = unitText(radio.Frequency, " MHz");
        info.SignalStrengthText = mapValue(radio.SignalStrength, signalStrengthText);
    }
    return info;
}

}  // namespace pelk
