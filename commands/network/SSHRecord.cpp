// The output record of one SSH endpoint.
#include "commands/network/SSHRecord.h"

#include "commands/TextFieldPrinting.h"
#include "commands/network/NetworkRecordValues.h"
#include "commands/TextOutput.h"

#include <iostream>

namespace vantrel {

namespace {

// Puts out one SSH endpoint as JSON or as text, with this label width for every text row so that
// the values line up. makeSSHDispatcher fills the record in two parts, first the fields shared by
// endpoint records and then those SSH adds; toJson writes them in the same two parts. Single
// values are turned into text while the record is filled, but lists and counts stay optional until
// they are put out, so absence is handled at that point.
constexpr int kSSHLabelWidth = 46;

// Passes presence and content separately, since value_or alone would make an absent list look like
// an empty one: absent gives false with no items, present but empty gives true with no items.
void printSSHList(const char* label, const OptionalList& list, bool verbose)
{
    printListProperty(label, kSSHLabelWidth, list.has_value(), list.value_or(std::vector<std::string>{}), verbose);
}

}  // namespace

void SSH_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    // Takes the record itself, as the shared fields are members of its base class; the SSH members
    // follow below.
    writeEndpointRecordFields(out, *this);
    setTextMembers(out, {{"OtherEnabledSSHVersion", otherEnabledSSHVersion},
                         {"SSHVersion", sshVersion},
                         {"OtherSSHVersion", otherSSHVersion},
                         {"KeepAlive", keepAlive},
                         {"ForwardX11", forwardX11},
                         {"Compression", compression}});
    // Plain assignment creates the key whatever the string holds, which the text helper above is
    // not relied on to do for these two.
    out["SystemCreationClassName"] = systemCreationClassName;
    out["CreationClassName"] = creationClassName;
    // The lists go out as optionals, so the helper decides what an absent one looks like. The
    // third key is OtherEncryptionAlgorithm, in the singular, though its text label is plural.
    writeOptionalList(out, "EnabledSSHVersions", enabledSSHVersions);
    writeOptionalList(out, "EnabledEncryptionAlgorithms", enabledEncryptionAlgorithms);
    writeOptionalList(out, "OtherEncryptionAlgorithm", otherEncryptionAlgorithm);
}

void SSH_Dispatcher::print(bool verbose) const
{
    std::cout << "\nSSH Instance " << instanceNumber << "\n";
    // Generation and idle timeout are still numbers in the record and become text only here: an
    // idle timeout of 0 prints as "0", an absent one as "N/A". Some inherited fields that the
    // Telnet block shows, such as elementName and installDate, have no row here.
    printProperties({{"System Creation Class Name", systemCreationClassName},
                     {"Creation Class Name", creationClassName},
                     {"System Name", systemName},
                     {"Name", name},
                     {"Instance ID", instanceId},
                     {"Caption", caption},
                     {"Description", description},
                     {"Generation", decimalOrNA(generation)},
                     {"Status", status},
                     {"Health State", healthState},
                     {"Communication Status", communicationStatus},
                     {"Detailed Status", detailedStatus},
                     {"Operating Status", operatingStatus},
                     {"Primary Status", primaryStatus},
                     {"Enabled State", enabledState},
                     {"Time Of Last State Change", timeOfLastStateChange},
                     {"Transitioning To State", transitioningToState},
                     {"Name Format", nameFormat},
                     {"Protocol Type", protocolType},
                     {"Protocol IF Type", protocolIFType},
                     {"Other Type Description", otherTypeDescription},
                     {"Broadcast Reset Supported", broadcastResetSupported},
                     {"Other Enabled SSH Version", otherEnabledSSHVersion},
                     {"Other SSH Version", otherSSHVersion},
                     {"Idle Timeout", decimalOrNA(idleTimeout)},
                     {"Keep Alive", keepAlive},
                     {"ForwardX11", forwardX11},
                     {"Compression", compression}},
                    kSSHLabelWidth, verbose);
    printSSHList("Operational Status", operationalStatus, verbose);
    printSSHList("Status Descriptions", statusDescriptions, verbose);
    printSSHList("Available Requested States", availableRequestedStates, verbose);
    printSSHList("Enabled SSH Versions", enabledSSHVersions, verbose);
    // A single text, printed apart from the large block so that it stands right after the list of
    // enabled versions.
    printFieldIfAvailable("SSH Version", kSSHLabelWidth, sshVersion, verbose);
    printSSHList("Enabled Encryption Algorithms", enabledEncryptionAlgorithms, verbose);
    printSSHList("Other Encryption Algorithms", otherEncryptionAlgorithm, verbose);
}

SSH_Dispatcher makeSSHDispatcher(const pelk::SSHProtocolEndpointInfo& info, std::int32_t instanceNumber)
{
    SSH_Dispatcher record;
    record.setIdentity(instanceNumber, "/DASH/v1/SSHCollection/SSH", "#SSH.v1_0_0.SSH");
    // Fills the inherited part from info; the assignments below cover only the members that
    // SSH_Dispatcher declares.
    fillEndpointRecordFields(record, info);
    record.otherEnabledSSHVersion = valueOrNA(info.OtherEnabledSSHVersion);
    record.sshVersion = valueOrNA(info.SSHVersionText);
    record.otherSSHVersion = valueOrNA(info.OtherSSHVersion);
    record.keepAlive = valueOrNA(info.KeepAliveText);
    record.forwardX11 = valueOrNA(info.ForwardX11Text);
    record.compression = valueOrNA(info.CompressionText);
    record.systemCreationClassName = valueOrNA(info.SystemCreationClassName);
    record.creationClassName = valueOrNA(info.CreationClassName);
    // The three lists are copied without an "N/A" text, because printSSHList and writeOptionalList
    // need to see whether the endpoint had a list at all.
    record.enabledSSHVersions = info.EnabledSSHVersionsTexts;
    record.enabledEncryptionAlgorithms = info.EnabledEncryptionAlgorithmsTexts;
    record.otherEncryptionAlgorithm = info.OtherEnabledEncryptionAlgorithm;
    return record;
}

}  // namespace vantrel
