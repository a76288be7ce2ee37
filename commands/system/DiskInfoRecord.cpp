// The disk information record.
#include "commands/system/DiskInfoRecord.h"

#include "commands/TextOutput.h"

#include <array>
#include <iomanip>
#include <iostream>
#include <sstream>

namespace vantrel {

namespace {

// Turns the data of one disk into a record of finished texts and writes it as JSON or text rows.
// makeDiskInfoDispatcher does the converting: missing values become "N/A", the capacity is scaled
// to a unit and the wipe flags become words. toJson() and print() only output those texts. print()
// decides which rows to hide by comparing with "Unknown" and "N/A", so a change to these words in
// the converters must be made there too.
struct DiskCapacityUnit {
    std::int64_t size;
    const char* name;
};

// Ordered from large to small because diskCapacityText takes the first unit that fits. The 64-bit
// type is needed for the shift by 40, which a 32-bit int cannot hold.
constexpr std::array<DiskCapacityUnit, 3> kDiskCapacityUnits{{
    {std::int64_t{1} << 40, " TB"},
    {std::int64_t{1} << 30, " GB"},
    {std::int64_t{1} << 20, " MB"},
}};

void printDiskRow(const char* label, const std::string& value)
{
    std::cout << padRight(label, kRecordLabelWidth) << ": " << value << "\n";
}

// Divides as double to keep the fraction and always shows four decimals: 1610612736 bytes in GB
// gives "1.5000 GB".
std::string scaled(std::int64_t bytes, std::int64_t unit, const char* name)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(4) << static_cast<double>(bytes) / static_cast<double>(unit) << name;
    return text.str();
}

}  // namespace

std::string diskCapacityText(const std::optional<std::string>& capacity)
{
    if (!capacity) {
        return "N/A";
    }
    // Compares the text itself, so only a plain "0" is "Unknown"; "00" is read as a number and
    // gives "0 Bytes".
    if (*capacity == "0") {
        return "Unknown";
    }
    std::istringstream input(*capacity);
    // As formatted input reads it: no leading number gives 0, a number beyond
    // the range its nearest bound.
    std::int64_t bytes = 0;
    input >> bytes;
    // 500107862016 is below the TB size of 1099511627776 but above the GB size, so it is divided
    // by 1073741824 and gives "465.7617 GB".
    for (const DiskCapacityUnit& unit : kDiskCapacityUnits) {
        if (bytes >= unit.size) {
            return scaled(bytes, unit.size, unit.name);
        }
    }
    // What is left is below 1 MB: 1023 gives "1023 Bytes" and 2048 gives "2.0000 KB". Text without
    // a leading number was read as 0 and lands here as well.
    if (bytes < 1024) {
        return std::to_string(bytes) + " Bytes";
    }
    return scaled(bytes, 1024, " KB");
}

std::string wipeFlagText(const std::optional<std::string>& flag)
{
    if (!flag) {
        return "N/A";
    }
    if (*flag == "0") {
        return "Unknown";
    }
    // Any text other than "0" and "1" counts as "No".
    return *flag == "1" ? "Yes" : "No";
}

void DiskInfo_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    setTextMembers(out, {{"InstanceID", instanceId},
                         {"ElementName", elementName},
                         {"Name", name},
                         {"SystemName", systemName},
                         {"DeviceID", deviceId},
                         {"DiskTypeName", diskTypeName},
                         {"DiskModelNumber", diskModelNumber},
                         {"DiskSerialNumber", diskSerialNumber},
                         {"DiskCapacity", diskCapacity},
                         {"IsDiskWipeSupported", isDiskWipeSupported},
                         {"DiskWipeEnabledState", diskWipeEnabledState}});
}

void DiskInfo_Dispatcher::print(bool verbose) const
{
    std::cout << "\nDisk Information Instance " << instanceNumber << "\n";
    // The identity rows are always shown, "N/A" included.
    for (const auto& [label, value] : {std::pair<const char*, const std::string&>{"Instance ID", instanceId},
                                       {"Element Name", elementName},
                                       {"Name", name},
                                       {"System Name", systemName},
                                       {"Device ID", deviceId},
                                       {"Disk Type Name", diskTypeName},
                                       {"Disk Model Number", diskModelNumber},
                                       {"Disk Serial Number", diskSerialNumber}}) {
        printDiskRow(label, value);
        std::cout << std::flush;
    }
    // A capacity of "N/A" is still shown without verbose; only "Unknown" hides the row. The wipe
    // rows below are hidden for both words.
    if (verbose || diskCapacity != "Unknown") {
        printDiskRow("DiskCapacity", diskCapacity);
    }
    const auto known = [](const std::string& text) { return text != "Unknown" && text != "N/A"; };
    if (verbose || known(isDiskWipeSupported)) {
        printDiskRow("IsDiskWipeSupported", isDiskWipeSupported);
    }
    if (verbose || known(diskWipeEnabledState)) {
        printDiskRow("DiskWipeEnabledState", diskWipeEnabledState);
    }
}

// Missing input does not stop the record: each field gets a text, so print() and toJson() need no
// checks for absent values.
DiskInfo_Dispatcher makeDiskInfoDispatcher(const pelk::DiskDriveInfo& info, std::int32_t instanceNumber)
{
    DiskInfo_Dispatcher record;
    record.setIdentity(instanceNumber, "/DASH/v1/DiskInfoCollection/DiskInfo", "#DiskInfo.v1_0_0.DiskInfo");
    record.instanceId = valueOrNA(info.InstanceID);
    record.elementName = valueOrNA(info.ElementName);
    record.name = valueOrNA(info.Name);
    record.systemName = valueOrNA(info.SystemName);
    record.deviceId = valueOrNA(info.DeviceID);
    record.diskTypeName = valueOrNA(info.DiskTypeName);
    record.diskModelNumber = valueOrNA(info.DiskModelNumber);
    record.diskSerialNumber = valueOrNA(info.DiskSerialNumber);
    record.diskCapacity = diskCapacityText(info.DiskCapacity);
    record.isDiskWipeSupported = wipeFlagText(info.IsDiskWipeSupported);
    record.diskWipeEnabledState = wipeFlagText(info.DiskWipeEnabledState);
    return record;
}

}  // namespace vantrel
