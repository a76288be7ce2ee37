// The output record of one PCI device.
#include "commands/hardware/PCIDeviceRecord.h"

#include "commands/TextFieldPrinting.h"
#include "commands/hardware/DeviceRows.h"
#include "commands/TextOutput.h"
#include "core/OutputResult.h"

#include <cstdio>
#include <initializer_list>
#include <iostream>
#include <optional>
#include <utility>

namespace vantrel {

namespace {

// Turns one PCI device's property set into a record of display texts, and writes that record as
// JSON members or as a labelled text block. makePCIDeviceDispatcher sets the identity, then runs
// four fill helpers that write separate groups of fields. Formatting and the replacement of absent
// values happen there, so toJson and print only lay out finished texts. Base addresses are the
// exception: they are held both as texts for JSON and as numbers for the text block, and the two
// lists must stay in step.
constexpr int kPCILabelWidth = 30;
const std::string kNotAvailable = "N/A";

// A number in plain unsigned decimal; "N/A" when absent.
template <class T>
std::string numberText(const std::optional<T>& value)
{
    // The cast sends every field width through the same 64-bit overload, so a one-byte 255 comes
    // out as the digits "255" and a large 64-bit counter is not cut short.
    return value ? std::to_string(static_cast<std::uint64_t>(*value)) : kNotAvailable;
}

// Keeps three outcomes apart: absent gives "N/A", and a present flag gives "True" or "False".
std::string trueFalseText(const std::optional<bool>& value)
{
    // The optional has to be tested before it is read. Testing the optional alone would also
    // answer a different question, since one that holds false still counts as present.
    if (!value) {
        return kNotAvailable;
    }
    return *value ? "True" : "False";
}

// The display form comes from the date type itself; only absence is handled here.
std::string dateTimeText(const std::optional<pelk::CCIMDateTime>& value)
{
    return value ? value->toDisplayString() : kNotAvailable;
}

// Device and vendor IDs go through here for hexadecimal text. A present 0 is still an ID and gives
// "0x0000", not "N/A".
std::string idText(const std::optional<std::uint16_t>& value)
{
    return value ? pciIdText(*value) : kNotAvailable;
}

// Folds an absent list into an empty one. From here on the two cases cannot be told apart, and
// both outputs treat them alike.
std::vector<std::string> pciList(const std::optional<std::vector<std::string>>& list)
{
    return list.value_or(std::vector<std::string>{});
}

// The last argument says whether there is a list to write. It is derived from emptiness because
// pciList has already dropped the difference between absent and empty.
void writeList(Json::Value& out, const char* key, const std::vector<std::string>& list)
{
    writeStringArray(out, key, list, !list.empty());
}

// Passes the same presence test as writeList, so JSON and text agree on which lists count as
// missing.
void printPCIList(const char* label, const std::vector<std::string>& list, bool verbose)
{
    printListProperty(label, kPCILabelWidth, !list.empty(), list, verbose);
}

// Prints from the numbers rather than from the text list, on one line with comma separators. The
// values appear in decimal: 4096 and 8192 give "4096, 8192".
void printBaseAddresses(const std::vector<std::uint32_t>& values, bool verbose)
{
    // An empty list leaves no row at all in the normal listing. In verbose mode it falls through
    // and gets a row with "N/A".
    if (values.empty() && !verbose) {
        return;
    }
    std::cout << padRight("Base Address", kPCILabelWidth) << ": ";
    // The loop below does not run for an empty list, so this is the only value the row then gets.
    if (values.empty()) {
        std::cout << kNotAvailable;
    }
    // The separator goes before each element but the first, which leaves no trailing comma.
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::cout << (i > 0 ? ", " : "") << values[i];
    }
    std::cout << "\n";
}

}  // namespace

// The digits are padded with zeros to four places, so 171 gives "0x00ab". It sits outside the
// unnamed namespace because the header declares it for other callers.
std::string pciIdText(std::uint16_t value)
{
    // The longest result is "0x" plus four digits plus the terminating null, 7 bytes in all,
    // because a 16-bit value cannot need more than four hexadecimal digits.
    char text[8];
    std::snprintf(text, sizeof text, "0x%04x", static_cast<unsigned>(value));
    return text;
}

// Writes the members in three groups: descriptive and state texts, then the texts that must appear
// even when empty, then the lists. A new field has to be added here and in print, as neither
// derives its rows from the other.
void PCIDevice_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    setTextMembers(out, {{"Name", name},
                         {"ElementName", elementName},
                         {"DeviceID", deviceId},
                         {"TransitioningToState", transitioningToState},
                         {"SystemName", systemName},
                         {"CommunicationStatus", communicationStatus},
                         {"ProtocolSupported", protocolSupported},
                         {"AllocationState", allocationState},
                         {"Availability", availability},
                         {"Caption", caption},
                         {"DetailedStatus", detailedStatus},
                         {"Description", description},
                         {"ErrorDescription", errorDescription},
                         {"EnabledDefault", enabledDefault},
                         {"HealthState", healthState},
                         {"InstanceID", instanceId},
                         {"LocationIndicator", locationIndicator},
                         {"OperatingStatus", operatingStatus},
                         {"OtherEnabledState", otherEnabledState},
                         {"PrimaryStatus", primaryStatus},
                         {"ProtocolDescription", protocolDescription},
                         {"Status", status},
                         {"StatusInfo", statusInfo},
                         {"EnabledState", enabledState},
                         {"RequestedState", requestedState}});
    // These are written even when empty: a code without a text shows as "".
    for (const auto& [key, text] : std::initializer_list<std::pair<const char*, const std::string&>>{
             {"BusNumber", busNumber},
             {"DeviceNumber", deviceNumber},
             {"FunctionNumber", functionNumber},
             {"SubsystemID", subsystemId},
             {"SubsystemVendorID", subsystemVendorId},
             {"MinimumGrantTime", minimumGrantTime},
             {"MaximumLatency", maximumLatency},
             {"CommandRegister", commandRegister},
             {"DeviceSelectTiming", deviceSelectTiming},
             {"ClassCode", classCode},
             {"CacheLineSize", cacheLineSize},
             {"LatencyTimer", latencyTimer},
             {"InterruptPin", interruptPin},
             {"ExpansionROMBaseAddress", expansionRomBaseAddress},
             {"SelfTestEnabled", selfTestEnabled},
             {"PCIDeviceID", pciDeviceId},
             {"VendorID", vendorId},
             {"RevisionID", revisionId},
             {"CreationClassName", creationClassName},
             {"ErrorCleared", errorCleared},
             {"Generation", generation},
             {"InstallDate", installDate},
             {"LastErrorCode", lastErrorCode},
             {"MaxNumberControlled", maxNumberControlled},
             {"MaxQuiesceTime", maxQuiesceTime},
             {"PowerManagementSupported", powerManagementSupported},
             {"PowerOnHours", powerOnHours},
             {"SystemCreationClassName", systemCreationClassName},
             {"TimeOfLastReset", timeOfLastReset},
             {"TimeOfLastStateChange", timeOfLastStateChange},
             {"TotalPowerOnHours", totalPowerOnHours}}) {
        // The pairs hold references to this record's own strings, so no text is copied before this
        // assignment.
        out[key] = text;
    }
    // An empty vector is passed on as a missing list, not as a list with no elements.
    writeList(out, "AvailableRequestedStates", availableRequestedStates);
    writeList(out, "Capabilities", capabilities);
    writeList(out, "CapabilityDescriptions", capabilityDescriptions);
    // Uses the text copies of the addresses, so in JSON they are decimal strings and not numbers.
    writeList(out, "BaseAddress", baseAddress);
    writeList(out, "AdditionalAvailability", additionalAvailability);
    writeList(out, "IdentifyingDescriptions", identifyingDescriptions);
    writeList(out, "OperationalStatus", operationalStatus);
    writeList(out, "OtherIdentifyingInfo", otherIdentifyingInfo);
    writeList(out, "PowerManagementCapabilities", powerManagementCapabilities);
    writeList(out, "StatusDescriptions", statusDescriptions);
}

// The order of the calls is the order of the rows on the screen. Each helper receives the verbose
// flag, as the decision to show a missing value is made row by row.
void PCIDevice_Dispatcher::print(bool verbose) const
{
    std::cout << "\nPCI Device Instance " << instanceNumber << "\n";
    // The device rows are split over two calls so that the conditional requested state can stand
    // between them, directly after the enabled state.
    printDeviceRows({{"System Name", systemName},
                     {"Device ID", deviceId},
                     {"Element Name", elementName},
                     {"Enabled State", enabledState}},
                    kPCILabelWidth, verbose);
    // The requested state shows only on request, and never as "N/A".
    if (verbose && requestedState != kNotAvailable) {
        // The condition above has already settled that the row is wanted, hence the constant true
        // in place of the verbose flag.
        printField("Requested State", kPCILabelWidth, requestedState, true);
    }
    // The labels are for reading and differ from the JSON keys, which have no spaces, so renaming
    // one does not change the other.
    printDeviceRows({{"Transitioning To State", transitioningToState},
                     {"Bus Number", busNumber},
                     {"Device Number", deviceNumber},
                     {"Function Number", functionNumber},
                     {"Subsystem ID", subsystemId},
                     {"Subsystem Vendor ID", subsystemVendorId},
                     {"Minimum Grant Time", minimumGrantTime},
                     {"Maximum Latency", maximumLatency},
                     {"Command Register", commandRegister},
                     {"Device Select Timing", deviceSelectTiming},
                     {"Class Code", classCode},
                     {"Cache Line Size", cacheLineSize},
                     {"Latency Timer", latencyTimer},
                     {"Interrupt Pin", interruptPin},
                     {"Expansion ROM Base Address", expansionRomBaseAddress},
                     {"Self Test Enabled", selfTestEnabled},
                     {"PCI Device ID", pciDeviceId},
                     {"Vendor ID", vendorId},
                     {"Revision ID", revisionId},
                     {"Allocation State", allocationState},
                     {"Availability", availability},
                     {"Caption", caption},
                     {"Communication Status", communicationStatus},
                     {"Creation Class Name", creationClassName},
                     {"Description", description},
                     {"Detailed Status", detailedStatus},
                     {"Enabled Default", enabledDefault},
                     {"Error Cleared", errorCleared},
                     {"Error Description", errorDescription},
                     {"Generation", generation},
                     {"Health State", healthState},
                     {"Install Date", installDate},
                     {"Instance ID", instanceId},
                     {"Last Error Code", lastErrorCode},
                     {"Location Indicator", locationIndicator},
                     {"Max Number Controlled", maxNumberControlled},
                     {"Max Quiesce Time", maxQuiesceTime},
                     {"Name", name},
                     {"Operating Status", operatingStatus},
                     {"Other Enabled State", otherEnabledState},
                     {"Power Management Supported", powerManagementSupported},
                     {"Power On Hours", powerOnHours},
                     {"Primary Status", primaryStatus},
                     {"Protocol Description", protocolDescription},
                     {"Protocol Supported", protocolSupported},
                     {"Status", status},
                     {"Status Info", statusInfo},
                     {"System Creation Class Name", systemCreationClassName},
                     {"Time Of Last Reset", timeOfLastReset},
                     {"Time Of Last State Change", timeOfLastStateChange},
                     {"Total Power On Hours", totalPowerOnHours}},
                    kPCILabelWidth, verbose);
    printPCIList("Available Requested States", availableRequestedStates, verbose);
    printPCIList("Capabilities", capabilities, verbose);
    // Takes the numeric list, while the lists around it are printed from their texts.
    printBaseAddresses(baseAddressValues, verbose);
    printPCIList("Additional Availability", additionalAvailability, verbose);
    printPCIList("Identifying Descriptions", identifyingDescriptions, verbose);
    printPCIList("Operational Status", operationalStatus, verbose);
    printPCIList("Other Identifying Info", otherIdentifyingInfo, verbose);
    printPCIList("Power Management Capabilities", powerManagementCapabilities, verbose);
    printPCIList("Status Descriptions", statusDescriptions, verbose);
    printPCIList("Capability Descriptions", capabilityDescriptions, verbose);
    std::cout << "\n";
}

namespace {

// Takes the text form that the property set carries for each coded value, so no code is translated
// in this place. requestedState must get its missing-value text here, because print tests for it.
void fillStates(PCIDevice_Dispatcher& record, const pelk::PCIDeviceInfo& info)
{
    record.enabledState = valueOrNA(info.EnabledStateText);
    record.requestedState = valueOrNA(info.RequestedStateText);
    record.transitioningToState = valueOrNA(info.TransitioningToStateText);
    record.enabledDefault = valueOrNA(info.EnabledDefaultText);
    record.healthState = valueOrNA(info.HealthStateText);
    record.communicationStatus = valueOrNA(info.CommunicationStatusText);
    record.detailedStatus = valueOrNA(info.DetailedStatusText);
    record.operatingStatus = valueOrNA(info.OperatingStatusText);
    record.primaryStatus = valueOrNA(info.PrimaryStatusText);
    record.availability = valueOrNA(info.AvailabilityText);
    record.statusInfo = valueOrNA(info.StatusInfoText);
    record.locationIndicator = valueOrNA(info.LocationIndicatorText);
    record.protocolSupported = valueOrNA(info.ProtocolSupportedText);
    record.deviceSelectTiming = valueOrNA(info.DeviceSelectTimingText);
}

// These properties are strings already and need no formatting, only a replacement when they are
// absent.
void fillStrings(PCIDevice_Dispatcher& record, const pelk::PCIDeviceInfo& info)
{
    record.name = valueOrNA(info.Name);
    record.elementName = valueOrNA(info.ElementName);
    record.systemName = valueOrNA(info.SystemName);
    record.deviceId = valueOrNA(info.DeviceID);
    record.caption = valueOrNA(info.Caption);
    record.description = valueOrNA(info.Description);
    record.instanceId = valueOrNA(info.InstanceID);
    record.status = valueOrNA(info.Status);
    record.allocationState = valueOrNA(info.AllocationState);
    record.creationClassName = valueOrNA(info.CreationClassName);
    record.systemCreationClassName = valueOrNA(info.SystemCreationClassName);
    record.errorDescription = valueOrNA(info.ErrorDescription);
    record.otherEnabledState = valueOrNA(info.OtherEnabledState);
    record.protocolDescription = valueOrNA(info.ProtocolDescription);
}

// Picks the format by kind of value: decimal for counts and registers, hexadecimal for the device
// and vendor IDs, words for flags and display text for dates.
void fillNumbers(PCIDevice_Dispatcher& record, const pelk::PCIDeviceInfo& info)
{
    record.busNumber = numberText(info.BusNumber);
    record.deviceNumber = numberText(info.DeviceNumber);
    record.functionNumber = numberText(info.FunctionNumber);
    // The subsystem IDs are written in decimal, unlike the two IDs further down: 4660 reads "4660"
    // here but would read "0x1234" as a vendor ID.
    record.subsystemId = numberText(info.SubsystemID);
    record.subsystemVendorId = numberText(info.SubsystemVendorID);
    record.minimumGrantTime = numberText(info.MinGrantTime);
    record.maximumLatency = numberText(info.MaxLatency);
    record.commandRegister = numberText(info.CommandRegister);
    record.classCode = numberText(info.ClassCode);
    record.cacheLineSize = numberText(info.CacheLineSize);
    record.latencyTimer = numberText(info.LatencyTimer);
    record.interruptPin = numberText(info.InterruptPin);
    record.revisionId = numberText(info.RevisionID);
    // The address is also decimal text, in line with the base addresses.
    record.expansionRomBaseAddress = numberText(info.ExpansionROMBaseAddress);
    record.lastErrorCode = numberText(info.LastErrorCode);
    record.maxNumberControlled = numberText(info.MaxNumberControlled);
    record.maxQuiesceTime = numberText(info.MaxQuiesceTime);
    record.powerOnHours = numberText(info.PowerOnHours);
    record.totalPowerOnHours = numberText(info.TotalPowerOnHours);
    record.generation = numberText(info.Generation);
    // idText is used for this field and the vendor ID only; the other numeric fields go through
    // numberText.
    record.pciDeviceId = idText(info.PCIDeviceID);
    record.vendorId = idText(info.VendorID);
    // An absent flag must not read as "False", which would state something the device never
    // reported.
    record.selfTestEnabled = trueFalseText(info.SelfTestEnabled);
    record.errorCleared = trueFalseText(info.ErrorCleared);
    record.powerManagementSupported = trueFalseText(info.PowerManagementSupported);
    record.installDate = dateTimeText(info.InstallDate);
    record.timeOfLastReset = dateTimeText(info.TimeOfLastReset);
    record.timeOfLastStateChange = dateTimeText(info.TimeOfLastStateChange);
}

// Lists of coded values are taken in their text form, and lists of free text as they are. Absent
// ones become empty vectors.
void fillLists(PCIDevice_Dispatcher& record, const pelk::PCIDeviceInfo& info)
{
    record.availableRequestedStates = pciList(info.AvailableRequestedStatesTexts);
    record.capabilities = pciList(info.CapabilitiesTexts);
    record.capabilityDescriptions = pciList(info.CapabilityDescriptions);
    record.additionalAvailability = pciList(info.AdditionalAvailabilityTexts);
    record.identifyingDescriptions = pciList(info.IdentifyingDescriptions);
    record.operationalStatus = pciList(info.OperationalStatusTexts);
    record.otherIdentifyingInfo = pciList(info.OtherIdentifyingInfo);
    record.powerManagementCapabilities = pciList(info.PowerManagementCapabilitiesTexts);
    record.statusDescriptions = pciList(info.StatusDescriptions);
    // An absent property gives an empty vector, so the loop below adds nothing and both forms of
    // the list stay empty.
    record.baseAddressValues = info.BaseAddress.value_or(std::vector<std::uint32_t>{});
    // Appends without clearing first, so it relies on a fresh record; a second run on the same
    // record would double the texts but not the numbers. The order is kept, so entry i of both
    // lists is the same address.
    for (std::uint32_t address : record.baseAddressValues) {
        record.baseAddress.push_back(std::to_string(address));
    }
}

}  // namespace

// Used for a single shown device as well as for each enumerated one, which keeps the two outputs
// alike. The instance number is the caller's and is not checked here.
PCIDevice_Dispatcher makePCIDeviceDispatcher(const pelk::PCIDeviceInfo& info, std::int32_t instanceNumber)
{
    PCIDevice_Dispatcher record;
    // The number given here is the one print puts in the block's heading.
    record.setIdentity(instanceNumber, "/DASH/v1/PCIDeviceCollection/PCIDevice", "#PCIDevice.v1_0_0.PCIDevice");
    // The four helpers write different fields and read only info, so their order among themselves
    // does not matter.
    fillStates(record, info);
    fillStrings(record, info);
    fillNumbers(record, info);
    fillLists(record, info);
    return record;
}

}  // namespace vantrel
