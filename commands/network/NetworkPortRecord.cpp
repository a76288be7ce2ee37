// The output record of one network port.
#include "commands/network/NetworkPortRecord.h"

#include "commands/TextFieldPrinting.h"

#include <iostream>

namespace vantrel {

// Puts out one network port as JSON or as text from a record that makeNetworkPortDispatcher has
// filled through fillPortRows. The JSON side passes on the Wi-Fi members for any port, while the
// text side ends after the common rows unless the link technology is wireless LAN. A new member
// therefore needs a line in fillPortRows, one in toJson and one in the right half of print.
void NetworkPort_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    setTextMembers(out, {{"Name", name},
                         {"ElementName", elementName},
                         {"DeviceID", deviceId},
                         {"Speed", speed},
                         {"MaximumSpeed", maximumSpeed},
                         {"RequestedSpeed", requestedSpeed},
                         {"LinkTechnology", linkTechnology},
                         {"MACAddress", macAddress},
                         {"EnabledState", enabledState},
                         {"RequestedState", requestedState},
                         {"PortType", portType},
                         {"SSID", ssid},
                         {"AuthenticationMethod", authenticationMethod},
                         {"EncryptionMethod", encryptionMethod},
                         {"NetworkType", networkType},
                         {"FrequencyBand", frequencyBand},
                         {"SignalStrength", signalStrength}});
    // The channel is kept as an optional number, not as text, so the helper gets the optional
    // itself and can see that it is absent; the strings above already carry "N/A" in that case.
    writeOptionalCount(out, "ChannelNumber", channelNumber);
}

void NetworkPort_Dispatcher::print(bool verbose) const
{
    std::cout << "\nNetwork Port Instance " << instanceNumber << "\n";
    printProperties({{"Name", name},
                     {"Element Name", elementName},
                     {"Device ID", deviceId},
                     {"Speed", speed},
                     {"Maximum Speed", maximumSpeed},
                     {"Requested Speed", requestedSpeed},
                     {"Link Technology", linkTechnology},
                     {"MAC Address", macAddress},
                     {"Enabled State", enabledState},
                     {"Requested State", requestedState}},
                    kRecordLabelWidth, verbose);
    // The port type and the Wi-Fi rows belong to wireless LAN ports only.
    if (linkTechnology != "Wireless LAN") {
        // The comparison is exact and works on the filled text. A port without a link technology
        // has "N/A" here, so it also ends after the common rows.
        return;
    }
    // Reached by wireless LAN ports only. The channel is no string and can't join the list below,
    // so it has its own call and appears ahead of Port Type.
    printUintField("Channel Number", kRecordLabelWidth, channelNumber, verbose);
    printProperties({{"Port Type", portType},
                     {"SSID", ssid},
                     {"Authentication Method", authenticationMethod},
                     {"Encryption Method", encryptionMethod},
                     {"Network Type", networkType},
                     {"Frequency Band", frequencyBand},
                     {"Signal Strength", signalStrength}},
                    kRecordLabelWidth, verbose);
}

NetworkPort_Dispatcher makeNetworkPortDispatcher(const pelk::NetworkPortInfo& info, std::int32_t instanceNumber)
{
    NetworkPort_Dispatcher record;
    record.setIdentity(instanceNumber, "/DASH/v1/NetworkPortCollection/NetworkPort",
                       "#NetworkPort.v1_0_0.NetworkPort");
    // The template reads info by member name, so a field renamed in NetworkPortInfo fails to
    // compile there instead of leaving a row empty.
    record.fillPortRows(info);
    return record;
}

}  // namespace vantrel
