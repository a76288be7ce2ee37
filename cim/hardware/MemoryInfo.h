// The record a memory extent is shown by: its snapshot with the sizes its
// blocks make (in bytes and as scaled text), the block size text and the
// hour texts.
#pragma once

#include "cim/hardware/classes/CIM_Memory.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

struct MemoryInfo : CIM_MemorySnapshot {
    // NumberOfBlocks and ConsumableBlocks times BlockSize; absent when a
    // factor is absent or the product does not fit 64 bits (a wrapped size
    // would be shown as a plausible, wrong figure).
    std::optional<std::uint64_t> TotalMemory;
    std::optional<std::uint64_t> AvailableMemory;
    // "<n> bytes"; absent with BlockSize.
    std::optional<std::string> BlockSizeText;
    // The sizes scaled by 1024 ("8.000 GB"); absent with them.
    std::optional<std::string> TotalMemoryText;
    std::optional<std::string> AvailableMemoryText;
    // "<n> hours"; absent with their counts.
    std::optional<std::string> PowerOnHoursText;
    std::optional<std::string> TotalPowerOnHoursText;
};

// blocks × blockSize in bytes; absent when either is absent or on overflow.
std::optional<std::uint64_t> memoryBytes(const std::optional<std::uint64_t>& blocks,
                                         const std::optional<std::uint64_t>& blockSize);

MemoryInfo makeMemoryInfo(const CIM_MemorySnapshot& snapshot);

// One record per memory instance, in enumeration order; nothing when the
// enumeration gives no result. Errors while it is walked pass.
std::optional<std::vector<MemoryInfo>> collectMemoryInfo(IClient* client);

}  // namespace pelk
