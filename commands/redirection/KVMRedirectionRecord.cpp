// The kvmredirection records.
#include "commands/redirection/KVMRedirectionRecord.h"

#include "commands/TextOutput.h"
#include "core/OutputResult.h"

#include <iomanip>
#include <iostream>

namespace vantrel {

namespace {

constexpr const char* kKVMRecordNotAvailable = "N/A";

std::string kvmTextOrNotAvailable(const std::optional<std::string>& value)
{
    return value ? *value : std::string(kKVMRecordNotAvailable);
}

// An "Other" protocol gives way to the free text that names it: "Other" with OtherKVMProtocol "X"
// shows "X", and without that text it stays "Other". A missing KVMProtocolText shows "N/A" even
// when OtherKVMProtocol is set, since only the word "Other" leads there.
std::string kvmProtocolShown(const pelk::KVMRedirectionInfo& info)
{
    const std::string text = kvmTextOrNotAvailable(info.KVMProtocolText);
    if (text == "Other" && info.OtherKVMProtocol) {
        return *info.OtherKVMProtocol;
    }
    return text;
}

}  // namespace

// Optional values are turned into display text once, here, so toJson and print read plain strings
// and need no tests of their own.
KVMRedirection_Dispatcher makeKVMRedirectionDispatcher(const pelk::KVMRedirectionInfo& info,
                                                       std::int32_t instanceNumber,
                                                       std::vector<std::string> supportedModes)
{
    KVMRedirection_Dispatcher record;
    record.setIdentity(instanceNumber, "/DASH/v1/KVMRedirectionCollection/KVMRedirection",
                       "#KVMRedirection.v1_0_0.KVMRedirection");
    // The same for each instance, so a reader tells records apart by InstanceNumber, not by Id.
    record.id = "KVMRedirection";
    record.name = kvmTextOrNotAvailable(info.Name);
    record.creationClassName = kvmTextOrNotAvailable(info.CreationClassName);
    record.elementName = kvmTextOrNotAvailable(info.ElementName);
    record.enabledState = kvmTextOrNotAvailable(info.EnabledStateText);
    // The test is for presence, not for the number: a reported 0 shows "0". The field is text so
    // that it can also hold "N/A".
    record.maxCurrentEnabledSAPs =
        info.MaxCurrentEnabledSAPs ? std::to_string(*info.MaxCurrentEnabledSAPs) : kKVMRecordNotAvailable;
    record.sharingMode = kvmTextOrNotAvailable(info.SharingModeText);
    record.kvmProtocol = kvmProtocolShown(info);
    record.operatingStatus = kvmTextOrNotAvailable(info.OperatingStatusText);
    // The flag keeps a list that was given but is empty apart from one that was not given; the
    // vector alone could not tell them apart.
    if (info.RedirectionServiceTypeTexts) {
        record.redirectionServiceType = *info.RedirectionServiceTypeTexts;
        record.redirectionServiceTypePresent = true;
    }
    record.supportedKVMModes = std::move(supportedModes);
    return record;
}

void KVMRedirection_Dispatcher::toJson(Json::Value& out) const
{
    setTextMembers(out, {{"@odata.id", odataId},
                         {"@odata.type", odataType},
                         {"Id", id},
                         {"Name", name},
                         {"CreationClassName", creationClassName},
                         {"ElementName", elementName},
                         {"EnabledState", enabledState},
                         {"MaxCurrentEnabledSAPs", maxCurrentEnabledSAPs}});
    writeStringArray(out, "RedirectionServiceType", redirectionServiceType, redirectionServiceTypePresent);
    // This list has no presence flag: an empty one counts as absent.
    writeStringArray(out, "SupportedKVMModes", supportedKVMModes, !supportedKVMModes.empty());
    setTextMembers(out, {{"SharingMode", sharingMode}, {"KVMProtocol", kvmProtocol}, {"OperatingStatus", operatingStatus}});
    out["InstanceNumber"] = instanceNumber;
}

void KVMRedirection_Dispatcher::print(bool showAll) const
{
    std::cout << "\nKVM Redirection Instance " << instanceNumber << "\n";
    printProperties({{"Name", name},
                     {"Creation Class Name", creationClassName},
                     {"Element Name", elementName},
                     {"Enabled State", enabledState},
                     {"Max Current Enabled SAPs", maxCurrentEnabledSAPs},
                     {"Sharing Mode", sharingMode},
                     {"KVM Protocol", kvmProtocol},
                     {"Operating Status", operatingStatus}},
                    kRecordLabelWidth, showAll);
    // Each type gets a row with the label repeated, so two types print two rows. The width is set
    // again for each label because setw holds for one output only.
    if (redirectionServiceTypePresent) {
        for (const std::string& type : redirectionServiceType) {
            std::cout << std::left << std::setw(kRecordLabelWidth) << "Redirection Service Type" << ": " << type
                      << "\n";
        }
    } else if (showAll) {
        std::cout << std::left << std::setw(kRecordLabelWidth) << "Redirection Service Type" << ": "
                  << kKVMRecordNotAvailable << "\n";
    }
    printListProperty("Supported KVM Modes", kRecordLabelWidth, !supportedKVMModes.empty(), supportedKVMModes,
                      showAll);
}

void KVMStartDetails::toJson(Json::Value& out) const
{
    // Written as the text "true" or "false", not as a JSON boolean, so a caller has to compare
    // strings.
    out["isSuccessful"] = successful_ ? "true" : "false";
    out["HostName"] = target_.hostName;
    out["Port"] = target_.port;
    out["ExecutableName"] = target_.executableName;
}

void KVMStartDetailsCollection::toJson(Json::Value& out) const
{
    // Only a null value drops "Members"; an empty array is not null and would be written as [].
    if (!members_.isNull()) {
        out["Members"] = members_;
    }
}

// The one session is still wrapped in an array: a failed start on host "pc1" gives {"Members":
// [{"isSuccessful": "false", "HostName": "pc1", ...}]}. The collection takes over the array and
// lives until writeJson has returned.
void printKVMStartDetails(const KVMLaunchTarget& target, bool successful)
{
    Json::Value members(Json::arrayValue);
    Json::Value member;
    KVMStartDetails(target, successful).toJson(member);
    members.append(member);
    const KVMStartDetailsCollection collection(std::move(members));
    writeJson(&collection);
}

}  // namespace vantrel
