// The output record of one Wi-Fi port.
#include "commands/network/WiFiPortRecord.h"

#include "commands/TextFieldPrinting.h"

#include <iostream>

namespace vantrel {

// Puts out one Wi-Fi port as JSON or as text from a record that makeWiFiPortDispatcher has filled.
// The members match those of the network port record, but print has no test of the link
// technology: the wireless rows appear for every port shown here, even if that text is "N/A". Rows
// are filled by fillPortRows, so a change to its values reaches both kinds of record.
void WiFiPort_Dispatcher::toJson(Json::Value& out) const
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
                         {"PortType", portType}});
    // These six are assigned directly, so their keys are in the object whatever the strings hold,
    // even when empty. The network port record passes the same members through setTextMembers.
    out["SSID"] = ssid;
    out["AuthenticationMethod"] = authenticationMethod;
    out["EncryptionMethod"] = encryptionMethod;
    out["NetworkType"] = networkType;
    out["FrequencyBand"] = frequencyBand;
    out["SignalStrength"] = signalStrength;
    writeOptionalCount(out, "ChannelNumber", channelNumber);
}

void WiFiPort_Dispatcher::print(bool verbose) const
{
    std::cout << "\nWiFi Port Instance " << instanceNumber << "\n";
    // The order differs from the network port block: the wireless rows come before the MAC address
    // and the two states.
    printProperties({{"Name", name},
                     {"Element Name", elementName},
                     {"DeviceID", deviceId},
                     {"Speed", speed},
                     {"Maximum Speed", maximumSpeed},
                     {"Requested Speed", requestedSpeed},
                     {"Link Technology", linkTechnology},
                     {"Port Type", portType},
                     {"SSID", ssid},
                     {"Authentication Method", authenticationMethod},
                     {"Encryption Method", encryptionMethod},
                     {"Network Type", networkType},
                     {"Frequency Band", frequencyBand},
                     {"Signal Strength", signalStrength},
                     {"MAC Address", macAddress},
                     {"Enabled State", enabledState},
                     {"Requested State", requestedState}},
                    kRecordLabelWidth, verbose);
    // The channel is an optional number, so it can't be part of the string rows above and is
    // printed last.
    printUintField("Channel Number", kRecordLabelWidth, channelNumber, verbose);
}

WiFiPort_Dispatcher makeWiFiPortDispatcher(const pelk::WiFiPortInfo& info, std::int32_t instanceNumber)
{
    WiFiPort_Dispatcher record;
    record.setIdentity(instanceNumber, "/DASH/v1/WiFiCollection/WiFiPort", "#WiFiPort.v1_0_0.WiFiPort");
    // The template accepts WiFiPortInfo because it only needs the member names it reads, such as
    // SpeedText, SSID and Channel. Absent texts become "N/A", while an absent channel stays an
    // empty optional.
    record.fillPortRows(info);
    return record;
}

}  // namespace vantrel
