// The output record of one DNS client.
#include "commands/network/DNSClientRecord.h"

#include "commands/TextFieldPrinting.h"
#include "commands/TextOutput.h"
#include "core/OutputResult.h"

#include <iostream>

namespace vantrel {

namespace {

// Turns the information on a DNS client into a record of display texts and writes that record as
// JSON or as a text block. makeDNSClientDispatcher comes first: it sets the identity and copies
// the values, with "N/A" standing for an absent text. toJson and print then only read the record,
// so both start from the same values, but print leaves rows out by its own rules for `verbose` and
// for particular labels.
constexpr int kDNSClientLabelWidth = 34;
// The options list keeps the narrower column of the other records.
constexpr int kDNSOptionsLabelWidth = 28;

void printDNSRow(const std::string& label, const std::string& value, bool verbose)
{
    // Only the exact text "N/A" is held back, so an empty value or "Unknown" still gives a row
    // without `verbose`.
    if (value == "N/A" && !verbose) {
        return;
    }
    std::cout << padRight(label, kDNSClientLabelWidth) << ": " << value << "\n";
}

}  // namespace

void DNSClient_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    setTextMembers(out, {{"Name", name},
                         {"NameFormat", nameFormat},
                         {"Hostname", hostname},
                         {"ProtocolIFType", protocolIFType},
                         {"OtherTypeDescription", otherTypeDescription},
                         {"RequestedState", requestedState},
                         {"EnabledState", enabledState},
                         {"ElementName", elementName}});
    out["DomainName"] = domainName;
    setTextMembers(out, {{"appendPrimarySuffixes", appendPrimarySuffixes},
                         {"appendParentSuffixes", appendParentSuffixes},
                         {"useSuffixWhenRegistering", useSuffixWhenRegistering},
                         {"registerThisConnectionsAddress", registerThisConnectionsAddress}});
    // An empty vector doubles as the sign of absence: the last argument is false for no entries
    // and true from one entry on.
    writeStringArray(out, "DNSSuffixesToAppend", dnsSuffixesToAppend, !dnsSuffixesToAppend.empty());
    writeStringArray(out, "DHCPOptionsToUse", dhcpOptionsToUse, !dhcpOptionsToUse.empty());
}

void DNSClient_Dispatcher::print(bool verbose) const
{
    std::cout << "\nDNSClient Instance " << instanceNumber << "\n";
    const LabelValue rows[] = {{"Name", name},
                               {"Element Name", elementName},
                               {"Name Format", nameFormat},
                               {"Hostname", hostname},
                               {"Protocol IF Type", protocolIFType},
                               {"Other Type Description", otherTypeDescription},
                               {"Requested State", requestedState},
                               {"Enabled State", enabledState},
                               {"Append Primary Suffixes", appendPrimarySuffixes},
                               {"Append Parent Suffixes", appendParentSuffixes}};
    for (const auto& [label, value] : rows) {
        // This test comes before the `verbose` test in printDNSRow, so `verbose` cannot bring the
        // row back: with any interface type but "Other" it is skipped either way.
        if (label == "Other Type Description" && protocolIFType != "Other") {
            continue;
        }
        // Enabled State has a stricter rule than the rows around it: it needs `verbose`, and "N/A"
        // is left out even then.
        if (label == "Enabled State") {
            if (verbose && value != "N/A") {
                printField(label, kDNSClientLabelWidth, value, true);
            }
            continue;
        }
        printDNSRow(label, value, verbose);
    }
    if (!dnsSuffixesToAppend.empty()) {
        printFieldList("DNS Suffixes To Append", kDNSClientLabelWidth, dnsSuffixesToAppend);
    } else if (verbose) {
        printDNSRow("DNS Suffixes To Append", "N/A", verbose);
    }
    // An empty domain name differs from "N/A" and so goes to printField. The else branch sees
    // nothing but "N/A", which printDNSRow shows only with `verbose`.
    if (domainName != "N/A") {
        printField("Domain Name", kDNSClientLabelWidth, domainName, verbose);
    } else {
        printDNSRow("Domain Name", domainName, verbose);
    }
    printDNSRow("Use Suffix When Registering", useSuffixWhenRegistering, verbose);
    // With its trailing space the label is 34 characters long, exactly kDNSClientLabelWidth.
    printDNSRow("Register This Connections Address ", registerThisConnectionsAddress, verbose);
    printListProperty("DHCP Options To Use", kDNSOptionsLabelWidth, !dhcpOptionsToUse.empty(), dhcpOptionsToUse,
                      verbose);
}

DNSClient_Dispatcher makeDNSClientDispatcher(const pelk::DNSProtocolEndpointInfo& info, std::int32_t instanceNumber)
{
    DNSClient_Dispatcher record;
    // print puts the instance number in its heading, so the identity has to be set before the
    // record is handed out.
    record.setIdentity(instanceNumber, "/DASH/v1/DNSClientCollection/DNSClient", "#DNSClient.v1_0_0.DNSClient");
    record.name = valueOrNA(info.Name);
    record.nameFormat = valueOrNA(info.NameFormat);
    record.hostname = valueOrNA(info.Hostname);
    record.protocolIFType = valueOrNA(info.ProtocolIFTypeText);
    record.otherTypeDescription = valueOrNA(info.OtherTypeDescription);
    record.requestedState = valueOrNA(info.RequestedStateText);
    record.enabledState = valueOrNA(info.EnabledStateText);
    record.elementName = valueOrNA(info.ElementName);
    record.domainName = valueOrNA(info.DomainName);
    record.appendPrimarySuffixes = valueOrNA(info.AppendPrimarySuffixesText);
    record.appendParentSuffixes = valueOrNA(info.AppendParentSuffixesText);
    record.useSuffixWhenRegistering = valueOrNA(info.UseSuffixWhenRegisteringText);
    record.registerThisConnectionsAddress = valueOrNA(info.RegisterThisConnectionsAddressText);
    // value_or folds a missing list into an empty one; from here on the two cannot be told apart,
    // and both output methods treat them alike.
    record.dnsSuffixesToAppend = info.DNSSuffixesToAppend.value_or(std::vector<std::string>{});
    record.dhcpOptionsToUse = info.DHCPOptionsToUseTexts.value_or(std::vector<std::string>{});
    return record;
}

}  // namespace vantrel
