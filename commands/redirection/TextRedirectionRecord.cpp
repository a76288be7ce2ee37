// The textredirection records.
#include "commands/redirection/TextRedirectionRecord.h"

#include "commands/TextFieldPrinting.h"

#include <iomanip>
#include <iostream>

#include "platform/SecureMemory.h"

namespace vantrel {

namespace {

// Turns what was read from an access point into a record for JSON or text output, and start
// details into a JSON list with one member. Missing values become "N/A" when the record is made;
// JSON then writes them as they are, while the text block leaves them out unless forced. The port
// is kept as a number with a flag beside it, and becomes text only on output. The start details
// hold a password and wipe it when they are destroyed.
constexpr const char* kTextRedirectionNotAvailable = "N/A";

// Only an absent value is replaced. One that is present but empty stays empty, and its line is
// still printed.
std::string textOrNotAvailable(const std::optional<std::string>& value)
{
    return value ? *value : std::string(kTextRedirectionNotAvailable);
}

void printTextRedirectionLine(const char* label, const std::string& value, bool force)
{
    // The test is on the text itself, so a line is hidden whether "N/A" was filled in here or came
    // from the system.
    if (value == kTextRedirectionNotAvailable && !force) {
        return;
    }
    std::cout << std::left << std::setw(kRecordLabelWidth) << label << ": " << value << "\n";
}

}  // namespace

TextRedirection_Dispatcher makeTextRedirectionDispatcher(const pelk::TextRedirectionInfo& info,
                                                         std::int32_t instanceNumber)
{
    TextRedirection_Dispatcher record;
    record.setIdentity(instanceNumber, "/DASH/v1/TextRedirectionCollection/TextRedirection",
                       "#TextRedirection.v1_0_0.TextRedirection");
    record.name = textOrNotAvailable(info.Name);
    record.elementName = textOrNotAvailable(info.ElementName);
    record.enabledState = textOrNotAvailable(info.EnabledStateText);
    record.requestedState = textOrNotAvailable(info.RequestedStateText);
    record.protocolType = textOrNotAvailable(info.ProtocolType);
    record.terminationSequence = textOrNotAvailable(info.SessionTerminateSequence);
    record.textFlowType = textOrNotAvailable(info.TextFlowTypeText);
    record.otherTextFlowType = textOrNotAvailable(info.OtherTextFlowType);
    record.otherTypeDescription = textOrNotAvailable(info.OtherTypeDescription);
    // Without a port the number stays -1 and the flag false; both outputs test the flag, so -1 is
    // not shown.
    if (info.PortNumber) {
        record.portNumber = static_cast<std::int32_t>(*info.PortNumber);
        record.portPresent = true;
    }
    return record;
}

void TextRedirection_Dispatcher::toJson(Json::Value& out) const
{
    setTextMembers(out, {{"@odata.context", odataContext},
                         {"@odata.etag", odataEtag},
                         {"@odata.id", odataId},
                         {"@odata.type", odataType},
                         {"Name", name},
                         {"ElementName", elementName},
                         {"EnabledState", enabledState},
                         {"RequestedState", requestedState},
                         {"ProtocolType", protocolType}});
    // The JSON type depends on the flag: a port of 23 is written as the number 23, a missing one
    // as the string "N/A".
    out["PortNumber"] = portPresent ? Json::Value(portNumber) : Json::Value(kTextRedirectionNotAvailable);
    out["TerminationSequence"] = terminationSequence;
    setTextMembers(out, {{"TextFlowType", textFlowType}, {"OtherTextFlowType", otherTextFlowType}});
    out["OtherTypeDescription"] = otherTypeDescription;
    out["InstanceNumber"] = instanceNumber;
}

void TextRedirection_Dispatcher::print(bool force) const
{
    std::cout << "\nText Redirection Instance " << instanceNumber << "\n";
    printTextRedirectionLine("Name", name, force);
    printTextRedirectionLine("Element Name", elementName, force);
    printTextRedirectionLine("Enabled State", enabledState, force);
    printTextRedirectionLine("Requested State", requestedState, force);
    printTextRedirectionLine("Protocol Type", protocolType, force);
    printTextRedirectionLine("Port Number",
                             portPresent ? std::to_string(portNumber) : std::string(kTextRedirectionNotAvailable),
                             force);
    // An empty sequence is left out even with force, unlike the other fields, and "N/A" appears
    // only with force.
    if (!terminationSequence.empty() && (terminationSequence != kTextRedirectionNotAvailable || force)) {
        printField("Termination Sequence", kRecordLabelWidth, terminationSequence, force);
    }
    printTextRedirectionLine("Text Flow Type", textFlowType, force);
    printTextRedirectionLine("Other Text Flow Type", otherTextFlowType, force);
    printTextRedirectionLine("Other Type Description", otherTypeDescription, force);
}

TCRStartDetails::~TCRStartDetails()
{
    // This body runs before the string member frees its buffer, so the password's characters are
    // overwritten while the memory still belongs to it.
    if (!password.empty()) {
        platform::secureZero(password.data(), password.size());
    }
}

void TCRStartDetails::toJson(Json::Value& out) const
{
    out["HostName"] = hostName;
    // Text here, unlike PortNumber in the access point's record, so a reader gets "23" or "N/A" as
    // a string.
    out["Port"] = port;
    out["Username"] = username;
    out["Password"] = password;
    out["Message"] = message;
    out["Protocol"] = protocol;
    out["OtherTypeDescription"] = otherTypeDescription;
}

// The details are turned into JSON at once, so the collection keeps no reference to them and may
// outlive them.
TCRStartDetailsCollection::TCRStartDetailsCollection(const TCRStartDetails& details)
    : members_(Json::arrayValue)
{
    Json::Value member;
    details.toJson(member);
    members_.append(member);
}

}  // namespace vantrel
