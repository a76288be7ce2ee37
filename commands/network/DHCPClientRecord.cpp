// The output record of one DHCP client.
#include "commands/network/DHCPClientRecord.h"

#include "cim/core/ProtocolEndpointValueMaps.h"
#include "commands/TextOutput.h"

#include <iostream>

namespace vantrel {

namespace {

// Carries the data of one DHCP client from the endpoint information to JSON or text. The make
// function settles each value as text, with "N/A" for an absent interface type, and the text
// output later compares against these very words to decide which rows to show. The width is the
// label column: "Other Type Description" has 22 characters and gets 6 blanks before the colon.
constexpr int kDHCPClientLabelWidth = 28;

}  // namespace

// Applies none of the row rules of print, so the other type description is passed on whatever the
// interface type is.
void DHCPClient_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    setTextMembers(out, {{"Name", recordName},
                         {"ElementName", elementName},
                         {"Name", name},
                         {"NameFormat", nameFormat},
                         {"ProtocolIFType", protocolIFType},
                         {"OtherTypeDescription", otherTypeDescription},
                         {"RequestedState", requestedState},
                         {"EnabledState", enabledState},
                         {"ClientState", clientState}});
}

void DHCPClient_Dispatcher::print(bool verbose) const
{
    std::cout << "\nDHCPClient Instance " << instanceNumber << "\n";
    const LabelValue rows[] = {{"Name", name},
                               {"Element Name", elementName},
                               {"Name Format", nameFormat},
                               {"Protocol IF Type", protocolIFType},
                               {"Other Type Description", otherTypeDescription},
                               {"Requested State", requestedState},
                               {"Enabled State", enabledState},
                               {"Client State", clientState}};
    for (const auto& [label, value] : rows) {
        // The description explains the type "Other" and is dropped for the rest, even in verbose
        // output. The comparison uses the exact text, so a change in the type names would affect
        // it.
        if (label == "Other Type Description" && protocolIFType != "Other") {
            continue;
        }
        // A client with nothing but a name thus prints its heading and one row, unless verbose is
        // set.
        if (value == "N/A" && !verbose) {
            continue;
        }
        std::cout << padRight(label, kDHCPClientLabelWidth) << ": " << value << "\n";
    }
}

DHCPClient_Dispatcher makeDHCPClientDispatcher(const pelk::DHCPProtocolEndpointInfo& info,
                                               std::int32_t instanceNumber)
{
    DHCPClient_Dispatcher record;
    record.setIdentity(instanceNumber, "/DASH/v1/DHCPClientCollection/DHCPClient", "#DHCPClient.v1_0_0.DHCPClient");
    record.recordName = "DHCPClient";
    record.name = valueOrNA(info.Name);
    record.nameFormat = valueOrNA(info.NameFormat);
    // The code is turned into its name here, because print tests the name and not the number.
    record.protocolIFType = info.ProtocolIFType ? pelk::protocolIfTypeName(*info.ProtocolIFType) : "N/A";
    record.otherTypeDescription = valueOrNA(info.OtherTypeDescription);
    record.requestedState = valueOrNA(info.RequestedStateText);
    record.enabledState = valueOrNA(info.EnabledStateText);
    record.clientState = valueOrNA(info.ClientStateText);
    record.elementName = valueOrNA(info.ElementName);
    return record;
}

}  // namespace vantrel
