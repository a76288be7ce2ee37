// The output record of one IP network connection.
#include "commands/network/IPConfigurationRecord.h"

#include "commands/TextFieldPrinting.h"
#include "commands/network/NetworkRecordValues.h"
#include "commands/TextOutput.h"

#include <iostream>

namespace vantrel {

namespace {

// Builds the record of one IP network connection and renders it as JSON or as labelled text rows.
// makeIPConfigurationDispatcher copies what it takes from the connection information and leaves
// the remaining optional members unset; toJson and print read the finished record and change
// nothing in it. Texts hold "N/A" when their source is absent, while counts and lists stay
// optional, so their absence is dealt with at output. A new property therefore needs a member, a
// line in the factory and one in each output method that should show it.
constexpr int kIPConfigurationLabelWidth = 46;

// Passes presence and content separately: has_value() tells an absent list from one present
// without entries, although value_or yields an empty vector for both. The fallback also means an
// unset optional is never dereferenced.
void printIPConfigurationList(const char* label, const OptionalList& list, bool verbose)
{
    printListProperty(label, kIPConfigurationLabelWidth, list.has_value(),
                      list.value_or(std::vector<std::string>{}), verbose);
}

}  // namespace

// Adds the members by kind: mostly texts first, then counts, then lists. Json::Value keeps object
// members sorted by key, so reordering these calls does not reorder the output; the spelling of
// the keys is what readers of the JSON depend on.
void IPConfiguration_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    setTextMembers(out, {{"InstanceID", instanceId},
                         {"InstallDate", installDate},
                         {"strName", strName},
                         {"Status", status},
                         {"CommunicationStatus", communicationStatus},
                         {"EnabledState", enabledState},
                         {"TimeOfLastStateChange", timeOfLastStateChange},
                         {"OtherEnabledState", otherEnabledState},
                         {"TransitioningToState", transitioningToState},
                         {"ID", id},
                         {"Caption", caption},
                         {"Description", description},
                         {"DetailedStatus", detailedStatus},
                         {"ElementName", elementName},
                         {"EnabledDefault", enabledDefault},
                         {"HealthState", healthState}});
    // Kept out of the groups around it so that an empty status also turns into "N/A": "" is
    // written as "N/A", while "Unknown" is written unchanged.
    out["OperatingStatus"] = operatingStatus.empty() ? std::string("N/A") : operatingStatus;
    setTextMembers(out, {{"PrimaryStatus", primaryStatus},
                         {"RequestedState", requestedState},
                         {"ProtocolIFType", protocolIFType},
                         {"AddressOrigin", addressOrigin},
                         {"DomainName", domainName},
                         {"RequestedHostname", requestedHostname},
                         {"UseSuffixWhenRegistering", useSuffixWhenRegistering},
                         {"RegisterThisConnectionsAddress", registerThisConnectionsAddress},
                         {"RequestedIPv4Address", requestedIPv4Address},
                         {"ClientIdentifier", clientIdentifier},
                         {"VendorClassIdentifier", vendorClassIdentifier}});
    // The optional separates a missing count from a real 0, which is a present value.
    writeOptionalCount(out, "Generation", generation);
    writeOptionalCount(out, "RequestedLeaseTime", requestedLeaseTime);
    writeOptionalList(out, "OperationalStatus", operationalStatus);
    writeOptionalList(out, "StatusDescriptions", statusDescriptions);
    writeOptionalList(out, "AvailableRequestedStates", availableRequestedStates);
    writeOptionalList(out, "IPAddresses", ipAddresses);
    writeOptionalList(out, "IPv6SubnetPrefixLengths", ipv6SubnetPrefixLengths);
    writeOptionalList(out, "SubnetMasks", subnetMasks);
    writeOptionalList(out, "GatewayAddresses", gatewayAddresses);
    writeOptionalList(out, "DNSServerAddresses", dnsServerAddresses);
    writeOptionalList(out, "DHCPOptionsToUse", dhcpOptionsToUse);
    writeOptionalList(out, "RequestedOptions", requestedOptions);
    writeOptionalList(out, "RequiredOptions", requiredOptions);
    // Assigned without the test for empty that OperatingStatus gets, so an empty class name is
    // written as an empty string.
    out["CreationClassName"] = creationClassName;
}

// Prints a heading, then the texts in one batch, then counts and lists. Unlike in toJson, the
// order of the calls is the order the user sees. InstallDate and OtherEnabledState have no row
// here and appear in the JSON only.
void IPConfiguration_Dispatcher::print(bool verbose) const
{
    std::cout << "\nIP Configuration Instance " << instanceNumber << "\n";
    printProperties({{"ID", id},
                     {"Caption", caption},
                     {"Creation Class Name", creationClassName},
                     {"Description", description},
                     {"Element Name", elementName},
                     {"Enabled Default", enabledDefault},
                     {"Health State", healthState},
                     {"Primary Status", primaryStatus},
                     {"Requested State", requestedState},
                     {"Instance ID", instanceId},
                     {"Name", strName},
                     {"Status", status},
                     {"Communication Status", communicationStatus},
                     {"Detailed Status", detailedStatus},
                     {"Operating Status", operatingStatus},
                     {"Enabled State", enabledState},
                     {"Time Of Last State Change", timeOfLastStateChange},
                     {"Transitioning To State", transitioningToState},
                     {"Protocol IF Type", protocolIFType},
                     {"Address Origin", addressOrigin},
                     {"Domain Name", domainName},
                     {"Requested Hostname", requestedHostname},
                     {"Use Suffix When Registering", useSuffixWhenRegistering},
                     {"Register This Connections Address", registerThisConnectionsAddress},
                     {"Requested IPv4 Address", requestedIPv4Address},
                     {"Client Identifier", clientIdentifier},
                     {"Vendor Class Identifier", vendorClassIdentifier}},
                    kIPConfigurationLabelWidth, verbose);
    printUintField("Generation", kIPConfigurationLabelWidth, generation, verbose);
    printIPConfigurationList("Operational Status", operationalStatus, verbose);
    printIPConfigurationList("Status Descriptions", statusDescriptions, verbose);
    printIPConfigurationList("Available Requested States", availableRequestedStates, verbose);
    printIPConfigurationList("IP Addresses", ipAddresses, verbose);
    printIPConfigurationList("Subnet Masks", subnetMasks, verbose);
    printIPConfigurationList("Gateway Addresses", gatewayAddresses, verbose);
    printIPConfigurationList("DNS Server Addresses", dnsServerAddresses, verbose);
    printIPConfigurationList("DHCP Options To Use", dhcpOptionsToUse, verbose);
    // Stands between the lists of DHCP options, apart from Generation, the other count, which
    // follows the texts.
    printUintField("Requested Lease Time", kIPConfigurationLabelWidth, requestedLeaseTime, verbose);
    printIPConfigurationList("Requested Options", requestedOptions, verbose);
    printIPConfigurationList("Required Options", requiredOptions, verbose);
    // The value is a constant and is not read from ipv6SubnetPrefixLengths, which the factory
    // leaves unset; a source for that list would need a change here too. The label has 26
    // characters, so filling the column of 46 takes 20 spaces before the colon.
    if (verbose) {
        std::cout << padRight("IPv6 Subnet Prefix Lengths", kIPConfigurationLabelWidth) << ": N/A\n";
    }
}

// Starts from a default record, in which the optionals are empty, and fills it from `info`. The
// requested lease time and nine of the eleven lists, among them the IP addresses and subnet masks,
// get no value here and so reach toJson and print as absent.
IPConfiguration_Dispatcher makeIPConfigurationDispatcher(const pelk::IPNetworkConnectionInfo& info,
                                                         std::int32_t instanceNumber)
{
    IPConfiguration_Dispatcher record;
    record.setIdentity(instanceNumber, "/DASH/v1/IPConfigurationCollection/IPConfiguration",
                       "#IPConfiguration.v1_0_0.IPConfiguration");
    record.instanceId = valueOrNA(info.InstanceID);
    // Timestamps take cimDateTimeOrNA, as TimeOfLastStateChange does below; valueOrNA serves the
    // other texts.
    record.installDate = cimDateTimeOrNA(info.InstallDate);
    record.strName = valueOrNA(info.Name);
    record.status = valueOrNA(info.Status);
    // Here and in the similar lines below, the "Text" member supplies a coded property already in
    // words, so the record keeps no numeric code to go back to.
    record.communicationStatus = valueOrNA(info.CommunicationStatusText);
    record.enabledState = valueOrNA(info.EnabledStateText);
    record.timeOfLastStateChange = cimDateTimeOrNA(info.TimeOfLastStateChange);
    record.otherEnabledState = valueOrNA(info.OtherEnabledState);
    record.transitioningToState = valueOrNA(info.TransitioningToStateText);
    record.id = valueOrNA(info.ID);
    record.caption = valueOrNA(info.Caption);
    record.description = valueOrNA(info.Description);
    record.detailedStatus = valueOrNA(info.DetailedStatusText);
    record.elementName = valueOrNA(info.ElementName);
    record.enabledDefault = valueOrNA(info.EnabledDefaultText);
    record.healthState = valueOrNA(info.HealthStateText);
    record.operatingStatus = valueOrNA(info.OperatingStatusText);
    record.primaryStatus = valueOrNA(info.PrimaryStatusText);
    record.requestedState = valueOrNA(info.RequestedStateText);
    record.protocolIFType = valueOrNA(info.ProtocolIFTypeText);
    record.addressOrigin = valueOrNA(info.AddressOriginText);
    record.domainName = valueOrNA(info.DomainName);
    record.requestedHostname = valueOrNA(info.RequestedHostname);
    record.useSuffixWhenRegistering = valueOrNA(info.UseSuffixWhenRegisteringText);
    record.registerThisConnectionsAddress = valueOrNA(info.RegisterThisConnectionsAddressText);
    record.requestedIPv4Address = valueOrNA(info.RequestedIPv4Address);
    record.clientIdentifier = valueOrNA(info.ClientIdentifier);
    record.vendorClassIdentifier = valueOrNA(info.VendorClassIdentifier);
    record.creationClassName = valueOrNA(info.CreationClassName);
    // Copied as an optional and not turned into text, so both the absence and the full number
    // survive until output.
    record.generation = info.Generation;
    record.operationalStatus = info.OperationalStatusTexts;
    record.availableRequestedStates = info.AvailableRequestedStatesTexts;
    return record;
}

}  // namespace vantrel
