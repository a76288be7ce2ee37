// The output record of one of the maker's disk drives, with the display
// texts of its capacity (units of 1024) and of its two wipe flags.
#pragma once

#include "cim/profiles/MakerRecords.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

class DiskInfo_Dispatcher : public TargetRecord {
public:
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    std::string instanceId;
    std::string elementName;
    std::string name;
    std::string systemName;
    std::string deviceId;
    std::string diskTypeName;
    std::string diskModelNumber;
    std::string diskSerialNumber;
    std::string diskCapacity;
    std::string isDiskWipeSupported;
    std::string diskWipeEnabledState;
};

DiskInfo_Dispatcher makeDiskInfoDispatcher(const pelk::DiskDriveInfo& info, std::int32_t instanceNumber);

// "N/A" when absent, "Unknown" for "0", else the leading number of bytes in
// Bytes, or scaled to KB, MB, GB or TB with four decimals.
std::string diskCapacityText(const std::optional<std::string>& capacity);
// "N/A" when absent, "Unknown" for "0", "Yes" for "1", "No" otherwise.
std::string wipeFlagText(const std::optional<std::string>& flag);

}  // namespace vantrel
