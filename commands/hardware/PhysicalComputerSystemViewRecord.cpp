// The output record of one physical computer system view.
#include "commands/hardware/PhysicalComputerSystemViewRecord.h"

#include "commands/TextFieldPrinting.h"
#include "commands/TextOutput.h"

#include <iostream>
#include <vector>

namespace vantrel {

namespace {

// Copies one view's values into a record, then renders that record as JSON or as a text block.
// makePhysicalComputerSystemViewDispatcher settles absent texts as "N/A" while filling, but leaves
// numbers and lists optional, so toJson and print each decide how absence looks. The record must
// be filled, identity included, before either is called. Both are const and read the same members,
// so their order does not matter. The width here is shared by the rows and the lists, which keeps
// one label column through the whole block.
constexpr int kViewLabelWidth = 46;

// The number as a JSON integer of its full width, "N/A" when absent.
void writeNumber(Json::Value& out, const char* key, const OptionalNumber& number)
{
    // The test is on presence, not on the value: a stored 0 is written as 0, and only an empty
    // optional gives "N/A". A reader of the JSON must therefore accept either an integer or a
    // string under the same key. Both branches are spelled as Json::Value because the conditional
    // needs one common type, and the cast picks the 64-bit unsigned constructor explicitly.
    out[key] = number ? Json::Value(static_cast<Json::UInt64>(*number)) : Json::Value("N/A");
}

// The same as a signed JSON integer, for the small counts and indexes the
// record has always written signed; their 8- and 16-bit values fit.
void writeSignedNumber(Json::Value& out, const char* key, const OptionalNumber& number)
{
    // The stored value is unsigned 64-bit, so this cast is only right for values up to
    // 9223372036854775807; a larger one would come out negative. A count of 4 reads the same
    // either way and differs only in the integer type held by the Json::Value.
    out[key] = number ? Json::Value(static_cast<Json::Int64>(*number)) : Json::Value("N/A");
}

// Turns a number into row text so that it can stand in the same table as the string members. A
// present 0 gives "0", an empty optional gives "N/A".
std::string numberText(const OptionalNumber& number) { return number ? std::to_string(*number) : "N/A"; }

// Folds three states into text: true gives "Yes", false gives "No", and an absent value gives
// "N/A", so a reader can tell "not supported" from "not reported".
std::string yesNoText(const std::optional<bool>& value)
{
    // This asks whether a value is present, not whether it is true; an optional holding false goes
    // on to the last line and becomes "No".
    if (!value) {
        return "N/A";
    }
    return *value ? "Yes" : "No";
}

// Brings a narrower optional number to the record's 64-bit type without losing absence: a 16-bit
// 2400 becomes a 64-bit 2400, and empty stays empty. It is meant for unsigned sources, since a
// signed -1 would wrap to 18446744073709551615.
template <class T>
OptionalNumber widen(const std::optional<T>& value)
{
    // Naming OptionalNumber in the first branch gives the conditional a type that std::nullopt can
    // convert to; a bare *value would not compile beside it.
    return value ? OptionalNumber(*value) : std::nullopt;
}

// Writes each number of a list in decimal, keeping order and duplicates, so {3, 1, 3} becomes
// {"3", "1", "3"}. This lets a numeric property share the string-list type, and the output code,
// of the other lists.
template <class T>
OptionalList decimalList(const std::optional<std::vector<T>>& values)
{
    // Absent and empty are kept apart: an absent list returns here as nullopt, while a present
    // list with no elements falls through and returns a present, empty list.
    if (!values) {
        return std::nullopt;
    }
    std::vector<std::string> texts;
    texts.reserve(values->size());
    for (T value : *values) {
        // std::to_string promotes small integer types to int, so even an 8-bit 65 becomes "65" and
        // not the character "A".
        texts.push_back(std::to_string(value));
    }
    return texts;
}

// Passes presence as its own argument, because value_or turns an absent list into an empty vector
// and the two could not be told apart afterwards.
void printViewList(const char* label, const OptionalList& list, bool verbose)
{
    printListProperty(label, kViewLabelWidth, list.has_value(), list.value_or(std::vector<std::string>{}), verbose);
}

}  // namespace

// Builds the JSON form in groups by member type, since each type treats absence differently.
// Json::Value keeps object members sorted by key, so the order of the writes does not set the
// order in the output. The keys are what consumers of the JSON look up; the labels in printRows
// and printLists are separate strings and can change without touching them.
void PhysicalComputerSystemView_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    // These members already hold "N/A" where the view had no value, so no presence test is needed
    // here. That relies on the record having been filled by
    // makePhysicalComputerSystemViewDispatcher; a default-constructed record would supply empty
    // strings.
    setTextMembers(out, {{"Name", name},
                         {"InstanceID", instanceId},
                         {"EnabledState", enabledState},
                         {"RequestedState", requestedState},
                         {"HealthState", healthState},
                         {"FRUInfoSupported", fruInfoSupported},
                         {"Tag", tag},
                         {"Manufacturer", manufacturer},
                         {"Model", model},
                         {"SKU", sku},
                         {"SerialNumber", serialNumber},
                         {"Version", version},
                         {"PartNumber", partNumber},
                         {"PowerUtilizationMode", powerUtilizationMode},
                         {"ProcessorFamily", processorFamily},
                         {"CurrentBIOSVersionString", currentBIOSVersionString},
                         {"CurrentManagementFirmwareElementName", currentManagementFirmwareElementName},
                         {"CurrentManagementFirmwareVersionString", currentManagementFirmwareVersionString},
                         {"OSType", osType},
                         {"OSVersion", osVersion},
                         {"OSEnabledState", osEnabledState}});
    // Goes through the unsigned writer because the limit may use all 64 bits; writeSignedNumber
    // would turn its upper half negative.
    writeNumber(out, "PowerAllocationLimit", powerAllocationLimit);
    // The pairs hold references to the members, so the table copies no list. An entry has to name
    // a member of exactly type OptionalList: a value that needed converting would be a temporary
    // with nothing to keep it alive until the loop below.
    const std::pair<const char*, const OptionalList&> lists[] = {
        {"OperationalStatus", operationalStatus},
        {"PowerUtilizationModesSupported", powerUtilizationModesSupported},
        {"NumericSensorElementName", numericSensorElementName},
        {"NumericSensorEnabledState", numericSensorEnabledState},
        {"NumericSensorHealthState", numericSensorHealthState},
        {"NumericSensorCurrentState", numericSensorCurrentState},
        {"NumericSensorPrimaryStatus", numericSensorPrimaryStatus},
        {"NumericSensorBaseUnits", numericSensorBaseUnits},
        {"NumericSensorUnitModifier", numericSensorUnitModifier},
        {"NumericSensorRateUnits", numericSensorRateUnits},
        {"NumericSensorCurrentReading", numericSensorCurrentReading},
        {"NumericSensorSensorType", numericSensorSensorType},
        {"NumericSensorOtherSensorTypeDescription", numericSensorOtherSensorTypeDescription},
        {"NumericSensorUpperThresholdNonCritical", numericSensorUpperThresholdNonCritical},
        {"NumericSensorUpperThresholdCritical", numericSensorUpperThresholdCritical},
        {"NumericSensorUpperThresholdFatal", numericSensorUpperThresholdFatal},
        {"NumericSensorContext", numericSensorContext},
        {"NumericSensorLowerThresholdCritical", numericSensorLowerThresholdCritical},
        {"NumericSensorLowerThresholdFatal", numericSensorLowerThresholdFatal},
        {"NumericSensorLowerThresholdNonCritical", numericSensorLowerThresholdNonCritical},
        {"LogInstanceID", logInstanceId},
        {"LogMaxNumberOfRecords", logMaxNumberOfRecords},
        {"LogCurrentNumberOfRecords", logCurrentNumberOfRecords},
        {"LogOverWritePolicy", logOverWritePolicy},
        {"LogState", logState},
        {"StructuredBootString", structuredBootString},
        {"PersistentBootConfigOrder", persistentBootConfigOrder},
        {"Dedicated", dedicated},
        {"IdentifyingDescriptions", identifyingDescriptions},
        {"OtherDedicatedDescriptions", otherDedicatedDescriptions},
        {"OtherIdentifyingInfo", otherIdentifyingInfo}};
    // The optional itself is handed on, not its contents, so absence is still visible to
    // writeOptionalList.
    for (const auto& [key, list] : lists) {
        writeOptionalList(out, key, list);
    }
    // The same reference table for numbers, again with members of exactly type OptionalNumber.
    // Adding a number to the JSON takes one entry here, provided that unsigned output is wanted;
    // the signed ones are written after the loop.
    const std::pair<const char*, const OptionalNumber&> numbers[] = {
        {"MemoryBlockSize", memoryBlockSize},
        {"MemoryNumberOfBlocks", memoryNumberOfBlocks},
        {"MemoryConsumableBlocks", memoryConsumableBlocks},
        {"ProcessorCurrentClockSpeed", processorCurrentClockSpeed},
        {"ProcessorMaxClockSpeed", processorMaxClockSpeed},
        {"CurrentBIOSMajorVersion", currentBIOSMajorVersion},
        {"CurrentBIOSMinorVersion", currentBIOSMinorVersion},
        {"CurrentBIOSRevisionNumber", currentBIOSRevisionNumber},
        {"CurrentBIOSBuildNumber", currentBIOSBuildNumber},
        {"CurrentManagementFirmwareMajorVersion", currentManagementFirmwareMajorVersion},
        {"CurrentManagementFirmwareMinorVersion", currentManagementFirmwareMinorVersion},
        {"CurrentManagementFirmwareRevisionNumber", currentManagementFirmwareRevisionNumber},
        {"CurrentManagementFirmwareBuildNumber", currentManagementFirmwareBuildNumber}};
    for (const auto& [key, number] : numbers) {
        writeNumber(out, key, number);
    }
    // These four stay out of the table above because its loop writes unsigned integers. Moving
    // them there would print the same digits but change the integer type stored in the
    // Json::Value.
    writeSignedNumber(out, "OneTimeBootSource", oneTimeBootSource);
    writeSignedNumber(out, "NumberOfProcessors", numberOfProcessors);
    writeSignedNumber(out, "NumberOfProcessorCores", numberOfProcessorCores);
    writeSignedNumber(out, "NumberOfProcessorThreads", numberOfProcessorThreads);
}

// Writes the text form to standard output: the heading, then the single values, then the lists.
// The calls print directly, so their order is the order on screen.
void PhysicalComputerSystemView_Dispatcher::print(bool verbose) const
{
    // The leading newline sets each block apart from the one before it when several instances are
    // printed in a row.
    std::cout << "\nPhysical Computer System View Instance " << instanceNumber << "\n";
    printRows(verbose);
    printLists(verbose);
}

// Prints the single values as one table, with each number turned into text by numberText first.
// Two members are left out on purpose of layout: healthState is printed among the lists by
// printLists, and name appears only in the JSON.
void PhysicalComputerSystemView_Dispatcher::printRows(bool verbose) const
{
    // Rows come out in the order given here, which differs from the JSON grouping. The supported
    // power modes are reduced to a presence mark: a present list gives "See Vector" even when it
    // has no elements, and an absent one gives "N/A".
    printProperties({{"Instance ID", instanceId},
                     {"FRU Info Supported", fruInfoSupported},
                     {"Tag", tag},
                     {"Manufacturer", manufacturer},
                     {"Model", model},
                     {"SKU", sku},
                     {"Serial Number", serialNumber},
                     {"Version", version},
                     {"Part Number", partNumber},
                     {"Number Of Processors", numberText(numberOfProcessors)},
                     {"Number Of Processor Cores", numberText(numberOfProcessorCores)},
                     {"Number Of Processor Threads", numberText(numberOfProcessorThreads)},
                     {"Processor Family", processorFamily},
                     {"Processor Current Clock Speed", numberText(processorCurrentClockSpeed)},
                     {"Processor Max Clock Speed", numberText(processorMaxClockSpeed)},
                     {"Memory Block Size", numberText(memoryBlockSize)},
                     {"Memory Number Of Blocks", numberText(memoryNumberOfBlocks)},
                     {"Memory Consumable Blocks", numberText(memoryConsumableBlocks)},
                     {"Current BIOS Major Version", numberText(currentBIOSMajorVersion)},
                     {"Current BIOS Minor Version", numberText(currentBIOSMinorVersion)},
                     {"Current BIOS Revision Number", numberText(currentBIOSRevisionNumber)},
                     {"Current BIOS Build Number", numberText(currentBIOSBuildNumber)},
                     {"Current BIOS Version String", currentBIOSVersionString},
                     {"Current Management Firmware Major Version", numberText(currentManagementFirmwareMajorVersion)},
                     {"Current Management Firmware Minor Version", numberText(currentManagementFirmwareMinorVersion)},
                     {"Current Management Firmware Revision Number",
                      numberText(currentManagementFirmwareRevisionNumber)},
                     {"Current Management Firmware Build Number", numberText(currentManagementFirmwareBuildNumber)},
                     {"Current Management Firmware Element Name", currentManagementFirmwareElementName},
                     {"Current Management Firmware Version String", currentManagementFirmwareVersionString},
                     {"OS Type", osType},
                     {"OS Enabled State", osEnabledState},
                     {"OS Version", osVersion},
                     {"Enabled State", enabledState},
                     {"Requested State", requestedState},
                     // The modes themselves are only in the JSON record.
                     {"Power Utilization Modes Supported", powerUtilizationModesSupported ? "See Vector" : "N/A"},
                     {"Power Utilization Mode", powerUtilizationMode},
                     {"Power Allocation Limit", numberText(powerAllocationLimit)},
                     {"One Time Boot Source", numberText(oneTimeBootSource)}},
                    kViewLabelWidth, verbose);
}

// Prints the list members in a fixed order, with the one single text, the health state, in their
// midst. powerUtilizationModesSupported is not printed here because printRows already gives it a
// row.
void PhysicalComputerSystemView_Dispatcher::printLists(bool verbose) const
{
    printViewList("Other Identifying Info", otherIdentifyingInfo, verbose);
    printViewList("Identifying Descriptions", identifyingDescriptions, verbose);
    printViewList("Dedicated", dedicated, verbose);
    printViewList("Other Dedicated Descriptions", otherDedicatedDescriptions, verbose);
    printViewList("Operational Status", operationalStatus, verbose);
    // Health state is a plain text, so it needs the single-field printer. It stands here rather
    // than in printRows to follow the operational status; the shared width keeps it aligned with
    // the lists around it.
    printFieldIfAvailable("Health State", kViewLabelWidth, healthState, verbose);
    // Array order is print order. It is not the order of the table in toJson: the sensor context
    // comes third here, and the fatal upper threshold precedes the critical one. The entries are
    // references to members, as in toJson.
    const std::pair<const char*, const OptionalList&> lists[] = {
        {"Numeric Sensor ElementName", numericSensorElementName},
        {"Numeric Sensor Enabled State", numericSensorEnabledState},
        {"Numeric Sensor Context", numericSensorContext},
        {"Numeric Sensor Health State", numericSensorHealthState},
        {"Numeric Sensor Current State", numericSensorCurrentState},
        {"Numeric Sensor Primary Status", numericSensorPrimaryStatus},
        {"Numeric Sensor Base Units", numericSensorBaseUnits},
        {"Numeric Sensor Unit Modifier", numericSensorUnitModifier},
        {"Numeric Sensor Rate Units", numericSensorRateUnits},
        {"Numeric Sensor Current Reading", numericSensorCurrentReading},
        {"Numeric Sensor Sensor Type", numericSensorSensorType},
        {"Numeric Sensor Other Sensor Type Description", numericSensorOtherSensorTypeDescription},
        {"Numeric Sensor Upper Threshold Non Critical", numericSensorUpperThresholdNonCritical},
        {"Numeric Sensor Upper Threshold Fatal", numericSensorUpperThresholdFatal},
        {"Numeric Sensor Upper Threshold Critical", numericSensorUpperThresholdCritical},
        {"Numeric Sensor Lower Threshold Critical", numericSensorLowerThresholdCritical},
        {"Numeric Sensor Lower Threshold Fatal", numericSensorLowerThresholdFatal},
        {"Numeric Sensor Lower Threshold Non Critical", numericSensorLowerThresholdNonCritical},
        {"Log Instance ID", logInstanceId},
        {"Log Max Number Of Records", logMaxNumberOfRecords},
        {"Log Current Number Of Records", logCurrentNumberOfRecords},
        {"Log OverWrite Policy", logOverWritePolicy},
        {"Log State", logState},
        {"Structured Boot String", structuredBootString},
        {"Persistent Boot Config Order", persistentBootConfigOrder}};
    for (const auto& [label, list] : lists) {
        printViewList(label, list, verbose);
    }
}

// Fills a record by three routes: texts through valueOrNA, numbers as optionals, lists as optional
// lists of strings. The instance number comes from the caller because it is the position of the
// view in the listing or the opened target, not a property in info. A new property needs a member,
// a line here, and an entry in toJson and in one of the print methods.
PhysicalComputerSystemView_Dispatcher makePhysicalComputerSystemViewDispatcher(
    const pelk::PhysicalComputerSystemViewInfo& info, std::int32_t instanceNumber)
{
    PhysicalComputerSystemView_Dispatcher record;
    // The identity has to be set before the record is output, since toJson begins with
    // writeIdentity and the text heading shows the instance number.
    record.setIdentity(instanceNumber, "/DASH/v1/PhysicalComputerSystemViewCollection/PhysicalComputerSystemView",
                       "#PhysicalComputerSystemView.v1_0_0.PhysicalComputerSystemView");
    // A fixed text, the same for every view, and not read from info.
    record.name = "PhysicalComputerSystemView";
    record.instanceId = valueOrNA(info.InstanceID);
    record.enabledState = valueOrNA(info.EnabledStateText);
    record.requestedState = valueOrNA(info.RequestedStateText);
    record.healthState = valueOrNA(info.HealthStateText);
    // The record keeps this flag as text, so the choice between "Yes", "No" and "N/A" is made once
    // here and both output forms agree.
    record.fruInfoSupported = yesNoText(info.FRUInfoSupported);
    record.tag = valueOrNA(info.Tag);
    record.manufacturer = valueOrNA(info.Manufacturer);
    record.model = valueOrNA(info.Model);
    record.sku = valueOrNA(info.SKU);
    record.serialNumber = valueOrNA(info.SerialNumber);
    record.version = valueOrNA(info.Version);
    record.partNumber = valueOrNA(info.PartNumber);
    record.powerUtilizationMode = valueOrNA(info.PowerUtilizationModeText);
    record.processorFamily = valueOrNA(info.ProcessorFamilyText);
    record.currentBIOSVersionString = valueOrNA(info.CurrentBIOSVersionString);
    record.currentManagementFirmwareElementName = valueOrNA(info.CurrentManagementFirmwareElementName);
    record.currentManagementFirmwareVersionString = valueOrNA(info.CurrentManagementFirmwareVersionString);
    record.osType = valueOrNA(info.OSTypeText);
    record.osVersion = valueOrNA(info.OSVersion);
    record.osEnabledState = valueOrNA(info.OSEnabledStateText);
    // The power limit and the three memory values are assigned without widen, as they are declared
    // 64-bit already. An empty optional stays empty and becomes "N/A" only on output.
    record.powerAllocationLimit = info.PowerAllocationLimit;
    record.memoryBlockSize = info.MemoryBlockSize;
    record.memoryNumberOfBlocks = info.MemoryNumberOfBlocks;
    record.memoryConsumableBlocks = info.MemoryConsumableBlocks;
    // From here to the processor counts the sources are narrower types. widen changes the type
    // only: an absent clock speed stays absent instead of turning into 0.
    record.processorCurrentClockSpeed = widen(info.ProcessorCurrentClockSpeed);
    record.processorMaxClockSpeed = widen(info.ProcessorMaxClockSpeed);
    record.currentBIOSMajorVersion = widen(info.CurrentBIOSMajorVersion);
    record.currentBIOSMinorVersion = widen(info.CurrentBIOSMinorVersion);
    record.currentBIOSRevisionNumber = widen(info.CurrentBIOSRevisionNumber);
    record.currentBIOSBuildNumber = widen(info.CurrentBIOSBuildNumber);
    record.currentManagementFirmwareMajorVersion = widen(info.CurrentManagementFirmwareMajorVersion);
    record.currentManagementFirmwareMinorVersion = widen(info.CurrentManagementFirmwareMinorVersion);
    record.currentManagementFirmwareRevisionNumber = widen(info.CurrentManagementFirmwareRevisionNumber);
    record.currentManagementFirmwareBuildNumber = widen(info.CurrentManagementFirmwareBuildNumber);
    // These four are the ones toJson writes as signed integers; their small source types are what
    // keeps that cast within range.
    record.oneTimeBootSource = widen(info.OneTimeBootSource);
    record.numberOfProcessors = widen(info.NumberOfProcessors);
    record.numberOfProcessorCores = widen(info.NumberOfProcessorCores);
    record.numberOfProcessorThreads = widen(info.NumberOfProcessorThreads);
    // The lists are copied with their absence intact. Where info offers a Texts field, that is the
    // one taken, so the output shows the text of a code and not its number.
    record.operationalStatus = info.OperationalStatusTexts;
    record.powerUtilizationModesSupported = info.PowerUtilizationModesSupportedTexts;
    record.numericSensorElementName = info.NumericSensorElementName;
    record.numericSensorEnabledState = info.NumericSensorEnabledStateTexts;
    record.numericSensorHealthState = info.NumericSensorHealthStateTexts;
    record.numericSensorCurrentState = info.NumericSensorCurrentState;
    record.numericSensorPrimaryStatus = info.NumericSensorPrimaryStatusTexts;
    record.numericSensorBaseUnits = info.NumericSensorBaseUnitsTexts;
    record.numericSensorUnitModifier = info.NumericSensorUnitModifierTexts;
    record.numericSensorRateUnits = info.NumericSensorRateUnitsTexts;
    record.numericSensorCurrentReading = info.NumericSensorCurrentReadingTexts;
    record.numericSensorSensorType = info.NumericSensorSensorTypeTexts;
    record.numericSensorOtherSensorTypeDescription = info.NumericSensorOtherSensorTypeDescription;
    record.numericSensorUpperThresholdNonCritical = info.NumericSensorUpperThresholdNonCriticalTexts;
    record.numericSensorUpperThresholdCritical = info.NumericSensorUpperThresholdCriticalTexts;
    record.numericSensorUpperThresholdFatal = info.NumericSensorUpperThresholdFatalTexts;
    record.numericSensorContext = info.NumericSensorContext;
    record.numericSensorLowerThresholdCritical = info.NumericSensorLowerThresholdCriticalTexts;
    record.numericSensorLowerThresholdFatal = info.NumericSensorLowerThresholdFatalTexts;
    record.numericSensorLowerThresholdNonCritical = info.NumericSensorLowerThresholdNonCriticalTexts;
    record.logInstanceId = info.LogInstanceID;
    record.logMaxNumberOfRecords = info.LogMaxNumberOfRecordsTexts;
    record.logCurrentNumberOfRecords = info.LogCurrentNumberOfRecordsTexts;
    record.logOverWritePolicy = info.LogOverWritePolicyTexts;
    record.logState = info.LogStateTexts;
    record.structuredBootString = info.StructuredBootString;
    // The one list that arrives as numbers, hence the conversion. Sequence carries the meaning of
    // a boot order, and decimalList preserves it: {2, 0, 1} gives {"2", "0", "1"}.
    record.persistentBootConfigOrder = decimalList(info.PersistentBootConfigOrder);
    record.dedicated = info.DedicatedTexts;
    record.identifyingDescriptions = info.IdentifyingDescriptions;
    record.otherDedicatedDescriptions = info.OtherDedicatedDescriptions;
    record.otherIdentifyingInfo = info.OtherIdentifyingInfo;
    // The record owns its strings and lists, so it can be kept after info is gone.
    return record;
}

}  // namespace vantrel
