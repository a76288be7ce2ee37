// The output record of one boot configuration.
#include "commands/profiles/BootConfigRecord.h"

#include "commands/TextOutput.h"

#include <iomanip>
#include <iostream>

namespace vantrel {

namespace {

// Builds the record of one boot configuration, with its roles and its boot devices in order, and
// writes it as JSON or text. makeBootConfigurationDispatcher turns the optional answers into
// "Yes", "No" or "N/A" and the sources into a JSON array; toJson and print then work from those
// members. Both leave the devices out unless the member is a filled array.
constexpr int kBootConfigLabelWidth = 30;

// The outer test asks whether the answer is known and the inner one what it is, so a known false
// is "No", not "N/A".
std::string yesNoOrNA(const std::optional<bool>& value)
{
    return value ? (*value ? "Yes" : "No") : "N/A";
}

// One number answers both "next" questions, asked with roles 1 and 3: a value of 3 gives "No" for
// IsNextConfiguration and "Yes" for IsNextSingleConfiguration, and 2 gives "No" for both.
std::string roleIs(const std::optional<std::uint16_t>& isNext, std::uint16_t role)
{
    return isNext ? (*isNext == role ? "Yes" : "No") : "N/A";
}

}  // namespace

void BootConfiguration_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    setTextMembers(out, {{"Name", name},
                         {"Id", id},
                         {"InstanceId", instanceId},
                         {"ElementName", elementName},
                         {"IsDefaultConfiguration", isDefault},
                         {"IsCurrentConfiguration", isCurrent},
                         {"IsNextConfiguration", isNext},
                         {"IsNextSingleConfiguration", isNextSingle}});
    if (bootDevices.isArray() && !bootDevices.empty()) {
        out["BootDevices"] = bootDevices;
    }
}

void BootConfiguration_Dispatcher::print(bool verbose) const
{
    std::cout << "\nBoot Config Instance " << instanceNumber << "\n";
    printProperties({{"Element Name", elementName},
                     {"Instance ID", instanceId},
                     {"Is Default Configuration", isDefault},
                     {"Is Current Configuration", isCurrent},
                     {"Is Next Configuration", isNext},
                     {"Is Next Single Configuration", isNextSingle}},
                    kBootConfigLabelWidth, verbose);
    if (!bootDevices.isArray() || bootDevices.empty()) {
        return;
    }
    std::cout << padRight("Boot Device(s)", kBootConfigLabelWidth) << ":\n";
    for (Json::ArrayIndex i = 0; i < bootDevices.size(); ++i) {
        const Json::Value& device = bootDevices[i];
        // setw applies to the next item alone, so the label is joined into one string first;
        // "Device 0" is then padded from 8 to 15 characters.
        std::cout << std::string(8, ' ') << std::left << std::setw(15) << ("Device " + std::to_string(i)) << ": "
                  << device.get("Name", "N/A").asString() << "\n";
    }
    std::cout << std::flush;
}

Json::Value bootDeviceList(const std::vector<pelk::BootSourceInfo>& sources)
{
    Json::Value devices(Json::arrayValue);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        Json::Value device;
        // Counted from 0, like the number in print's "Device 0" label.
        device["Value"] = static_cast<Json::Int>(i);
        const std::string deviceName = pelk::bootDeviceName(sources[i]);
        // A source without a name keeps its place in the array, so later numbers do not shift, and
        // print shows "N/A" for the absent key.
        if (!deviceName.empty()) {
            device["Name"] = deviceName;
        }
        devices.append(device);
    }
    return devices;
}

BootConfiguration_Dispatcher makeBootConfigurationDispatcher(const pelk::BootConfigInfo& info,
                                                             std::int32_t instanceNumber)
{
    BootConfiguration_Dispatcher record;
    record.setIdentity(instanceNumber, "/DASH/v1/BootConfigurationCollection/BootConfiguration",
                       "#BootConfiguration.v1_0_0.BootConfiguration");
    record.name = "Boot Configuration";
    record.id = "BootConfiguration";
    record.instanceId = valueOrNA(info.InstanceID);
    record.elementName = valueOrNA(info.ElementName);
    record.isDefault = yesNoOrNA(info.isDefault);
    record.isCurrent = yesNoOrNA(info.isCurrent);
    record.isNext = roleIs(info.IsNext, 1);
    record.isNextSingle = roleIs(info.IsNext, 3);
    if (info.bootSources) {
        record.bootDevices = bootDeviceList(*info.bootSources);
    }
    return record;
}

}  // namespace vantrel
