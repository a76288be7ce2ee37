// The "diskinfo" target: one of the maker's disk drives, shown, and its
// erasure by the firmware scheduled or cancelled ("wipedisk enable|disable
// [password]").
#pragma once

#include "commands/system/MakerTargetSteps.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

class CDiskInfoJsonIo : public CMakerInstanceJsonIo {
public:
    using CMakerInstanceJsonIo::CMakerInstanceJsonIo;
    // show, wipedisk.
    int executeThis() override;

private:
    int wipeDisk(const std::vector<std::string>& words);
};

// Reports the outcome of a wipe "enable" for the firmware's return value;
// 0 when the disk is (or already was) scheduled, else -1.
int reportWipeResult(std::uint32_t returnValue, std::int32_t instanceNumber);

// The root's open step of a diskinfo path word and its "enumerate diskinfo".
int openDiskDriveTarget(const TargetStep& step);
int enumerateDiskInfoCommand(TargetType type);

}  // namespace vantrel
