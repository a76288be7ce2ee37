// The output record of one IP interface.
#include "commands/network/IPInterfaceRecord.h"

#include "commands/network/NetworkRecordValues.h"
#include "commands/TextOutput.h"

#include <iostream>

namespace vantrel {

// Turns the endpoint data of one IP interface into text values and puts them out as JSON members
// or as a labelled text block. makeIPInterfaceDispatcher has to run first: it fills every string,
// with "N/A" for what is absent, so toJson and print only read the record and make no checks of
// their own. The two outputs disagree on purpose-built keys: the interface's own name is IPName in
// JSON but Name in the text block.
void IPInterface_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    setTextMembers(out, {{"Name", recordName},
                         {"IPName", ipName},
                         {"NameFormat", nameFormat},
                         {"ProtocolIFType", protocolIFType},
                         {"RequestedState", requestedState},
                         {"EnabledState", enabledState},
                         {"ElementName", elementName},
                         {"IPv4Address", ipv4Address},
                         {"SubnetMask", subnetMask},
                         {"AddressOrigin", addressOrigin},
                         {"IPv6Address", ipv6Address},
                         {"IPv6AddressType", ipv6AddressType},
                         {"IPv6SubnetPrefixLength", ipv6SubnetPrefixLength}});
}

void IPInterface_Dispatcher::print(bool verbose) const
{
    std::cout << "\nIPInterface Instance " << instanceNumber << "\n";
    // recordName is not among these rows. With info.Name "eth0" the text shows eth0 under Name,
    // while the JSON has "IPInterface" under Name and "eth0" under IPName.
    printProperties({{"Name", ipName},
                     {"Element Name", elementName},
                     {"Name Format", nameFormat},
                     {"Protocol IF Type", protocolIFType},
                     {"IPv4 Address", ipv4Address},
                     {"Subnet Mask", subnetMask},
                     {"Address Origin", addressOrigin},
                     {"IPv6 Address", ipv6Address},
                     {"IPv6 Address Type", ipv6AddressType},
                     {"IPv6 Subnet Prefix Length", ipv6SubnetPrefixLength},
                     {"Enabled State", enabledState},
                     {"Requested State", requestedState}},
                    kRecordLabelWidth, verbose);
}

IPInterface_Dispatcher makeIPInterfaceDispatcher(const pelk::IPProtocolEndpointInfo& info,
                                                 std::int32_t instanceNumber)
{
    IPInterface_Dispatcher record;
    // The number given by the caller goes in with the identity, and print later reads it back for
    // its heading.
    record.setIdentity(instanceNumber, "/DASH/v1/IPInterfaceCollection/IPInterface",
                       "#IPInterface.v1_0_0.IPInterface");
    record.recordName = "IPInterface";
    record.ipName = valueOrNA(info.Name);
    record.nameFormat = valueOrNA(info.NameFormat);
    record.protocolIFType = valueOrNA(info.ProtocolIFTypeText);
    record.requestedState = valueOrNA(info.RequestedStateText);
    record.enabledState = valueOrNA(info.EnabledStateText);
    record.elementName = valueOrNA(info.ElementName);
    record.ipv4Address = valueOrNA(info.IPv4Address);
    record.subnetMask = valueOrNA(info.SubnetMask);
    record.addressOrigin = valueOrNA(info.AddressOriginText);
    record.ipv6Address = valueOrNA(info.IPv6Address);
    record.ipv6AddressType = valueOrNA(info.IPv6AddressTypeText);
    // The prefix length is a number in info, not a text, so it takes decimalOrNA: 64 becomes "64",
    // a present 0 becomes "0", and only an absent value becomes "N/A".
    record.ipv6SubnetPrefixLength = decimalOrNA(info.IPv6SubnetPrefixLength);
    return record;
}

}  // namespace vantrel
