// The output record of one Ethernet port.
#include "commands/network/EthernetPortRecord.h"

#include "commands/TextOutput.h"

#include <iostream>

namespace vantrel {

namespace {

// Builds the record of an Ethernet port from its information and renders it as JSON or as a text
// block with aligned labels. makeEthernetPortDispatcher fills the record once, and toJson and
// print only read it. Texts carry "N/A" for an absent value, while the three lists stay optional
// up to the output step. Rows with nothing to tell are dropped from the text block unless
// `verbose` is set; toJson has no such switch.
constexpr int kEthernetPortLabelWidth = 29;

// Unlike the shared rows, a value is printed as it is (also an empty one), and
// only the exact "Unknown" and "N/A" are held back without `verbose`.
void printEthernetPortRow(const std::string& label, const std::string& value, bool verbose)
{
    // For example, a speed of "Unknown" gives no row without `verbose`, whereas an empty speed
    // gives the padded label and ": " with nothing after it.
    if (!verbose && (value == "Unknown" || value == "N/A")) {
        return;
    }
    std::cout << padRight(label, kEthernetPortLabelWidth) << ": " << value << "\n";
}

}  // namespace

void EthernetPort_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    setTextMembers(out, {{"Name", name},
                         {"ElementName", elementName},
                         {"DeviceID", deviceId},
                         {"Speed", speed},
                         {"MaximumSpeed", maximumSpeed},
                         {"RequestedSpeed", requestedSpeed},
                         {"LinkTechnology", linkTechnology},
                         {"PortType", portType},
                         {"MACAddress", macAddress},
                         {"EnabledState", enabledState},
                         {"RequestedState", requestedState}});
    // The key is singular although it holds a list; the text block labels the same data "Network
    // Addresses".
    writeOptionalList(out, "NetworkAddress", networkAddresses);
    writeOptionalList(out, "Capabilities", capabilities);
    writeOptionalList(out, "EnabledCapabilities", enabledCapabilities);
}

void EthernetPort_Dispatcher::print(bool verbose) const
{
    std::cout << "\nEthernet Port Instance " << instanceNumber << "\n";
    const std::vector<LabelValue> rows{{"Name", name},
                                       {"Element Name", elementName},
                                       {"Device ID", deviceId},
                                       {"Speed", speed},
                                       {"Maximum Speed", maximumSpeed},
                                       {"Requested Speed", requestedSpeed},
                                       {"Link Technology", linkTechnology},
                                       {"Port Type", portType},
                                       {"MAC Address", macAddress},
                                       {"Enabled State", enabledState},
                                       {"Requested State", requestedState}};
    // The rows appear in the order of the array above, so moving an entry there moves it on the
    // screen.
    for (const auto& [label, value] : rows) {
        printEthernetPortRow(label, value, verbose);
    }
    // Stands in for an unset list, so that value_or always has something to return. Presence is
    // passed separately through has_value(), because an absent list and a present one without
    // entries give the same empty vector.
    const std::vector<std::string> none;
    printListProperty("Network Addresses", kEthernetPortLabelWidth, networkAddresses.has_value(),
                      networkAddresses.value_or(none), verbose);
    printListProperty("Capabilities", kEthernetPortLabelWidth, capabilities.has_value(), capabilities.value_or(none),
                      verbose);
    printListProperty("Enabled Capabilities", kEthernetPortLabelWidth, enabledCapabilities.has_value(),
                      enabledCapabilities.value_or(none), verbose);
}

EthernetPort_Dispatcher makeEthernetPortDispatcher(const pelk::EthernetPortInfo& info, std::int32_t instanceNumber)
{
    EthernetPort_Dispatcher record;
    // Supplies the instance number that print shows in its heading, together with the resource
    // path and the type name.
    record.setIdentity(instanceNumber, "/DASH/v1/EthernetPortCollection/EthernetPort",
                       "#EthernetPort.v1_0_0.EthernetPort");
    record.name = valueOrNA(info.Name);
    record.elementName = valueOrNA(info.ElementName);
    record.deviceId = valueOrNA(info.DeviceID);
    record.speed = valueOrNA(info.SpeedText);
    record.maximumSpeed = valueOrNA(info.MaxSpeedText);
    record.requestedSpeed = valueOrNA(info.RequestedSpeedText);
    record.linkTechnology = valueOrNA(info.LinkTechnologyText);
    record.portType = valueOrNA(info.PortTypeText);
    // The permanent address becomes the MAC address of the record; the network addresses go into
    // their own list below.
    record.macAddress = valueOrNA(info.PermanentAddress);
    record.enabledState = valueOrNA(info.EnabledStateText);
    record.requestedState = valueOrNA(info.RequestedStateText);
    // The lists are copied as optionals, so an absent list reaches both output methods as absent
    // and not as an empty one.
    record.networkAddresses = info.NetworkAddresses;
    record.capabilities = info.CapabilitiesTexts;
    record.enabledCapabilities = info.EnabledCapabilitiesTexts;
    return record;
}

}  // namespace vantrel
