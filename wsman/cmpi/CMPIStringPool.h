// Room for the strings of one container, made in blocks: a reader that makes
// one string per property of an instance of thousands of properties then
// pays one allocation per block instead of one per string. Blocks stay small,
// so that they fit the room a freed reply leaves in the heap as single
// strings do. The container releases its strings (each then ends in place)
// before its pool goes.
#pragma once

#include "wsman/cmpi/CMPIString.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace pelk {

class CMPIStringPool {
public:
    CMPIStringPool() = default;
    // A copy of a container copies its strings out of the pool: the copy's
    // pool starts empty.
    CMPIStringPool(const CMPIStringPool&) {}
    CMPIStringPool& operator=(const CMPIStringPool&) = delete;

    // A new string in the pool holding a copy of `text` (none when null).
    // Released as any string, it ends without freeing its room. Null when
    // memory runs out.
    CMPIPtr<CMPIString> make(const char* text);

private:
    static constexpr size_t kBlockSlots = 64;

    struct alignas(CMPIString) Slot {
        std::byte bytes[sizeof(CMPIString)];
    };

    // A free slot, from a new block when the last is full.
    Slot* takeSlot();

    std::vector<std::unique_ptr<Slot[]>> blocks_;
    size_t used_ = kBlockSlots;  // slots taken in the last block
};

}  // namespace pelk
