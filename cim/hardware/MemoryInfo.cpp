// Memory records.
#include "cim/hardware/MemoryInfo.h"

#include "cim/core/DisplayFormatters.h"
#include "cim/core/SnapshotTexts.h"

namespace pelk {

namespace {

// Builds the displayed record of a memory extent from its snapshot. makeMemoryInfo copies the
// snapshot's fields, multiplies the block counts by the block size through memoryBytes and then
// formats the products through bytesText. An absent size stays absent as text. collectMemoryInfo
// does this for each enumerated instance.
std::optional<std::string> bytesText(const std::optional<std::uint64_t>& bytes)
{
    if (!bytes) {
        return std::nullopt;
    }
    return formatBytes(*bytes);
}

}  // namespace

std::optional<std::uint64_t> memoryBytes(const std::optional<std::uint64_t>& blocks,
                                         const std::optional<std::uint64_t>& blockSize)
{
    std::uint64_t bytes = 0;
    // Both presence tests come before the product so that no empty optional is dereferenced.
    // 16777216 blocks of 512 bytes give 8589934592.
    if (!blocks || !blockSize || __builtin_mul_overflow(*blocks, *blockSize, &bytes)) {
        return std::nullopt;
    }
    return bytes;
}

MemoryInfo makeMemoryInfo(const CIM_MemorySnapshot& snapshot)
{
    MemoryInfo info;
    static_cast<CIM_MemorySnapshot&>(info) = snapshot;
    info.TotalMemory = memoryBytes(snapshot.NumberOfBlocks, snapshot.BlockSize);
    info.AvailableMemory = memoryBytes(snapshot.ConsumableBlocks, snapshot.BlockSize);
    info.BlockSizeText = unitText(snapshot.BlockSize, " bytes");
    // Reads the size computed above, so the two memoryBytes calls have to come first.
    info.TotalMemoryText = bytesText(info.TotalMemory);
    info.AvailableMemoryText = bytesText(info.AvailableMemory);
    info.PowerOnHoursText = unitText(snapshot.PowerOnHours, " hours");
    info.TotalPowerOnHoursText = unitText(snapshot.TotalPowerOnHours, " hours");
    return info;
}

std::optional<std::vector<MemoryInfo>> collectMemoryInfo(IClient* client)
{
    return collectClassRecords<CIM_Memory>(
        client, [](const CIMEnumerationCursor& cursor) { return makeMemoryInfo(getMemory(cursor).snapshot()); });
}

}  // namespace pelk
