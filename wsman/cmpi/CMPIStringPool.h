// Room for the strings of one container, made in blocks: a reader that makes
// one string per property of an instance of thousands of properties then
// pays one allocation per block instead of one per string. Blocks stay small,
// so that they fit the room a freed reply leaves in the heap as single
// strings do; an instance of a dozen properties, told how many it makes,
// gets one block of that size. The container releases its strings (each
// then ends in place) before its pool goes.
#pragma once

#include "wsman/cmpi/CMPIString.h"

#include <cstddef>

namespace pelk {

class CMPIStringPool {
public:
    CMPIStringPool() = default;
    // A copy of a container copies its strings out of the pool: the copy's
    // pool starts empty.
    CMPIStringPool(const CMPIStringPool&) {}
    CMPIStringPool& operator=(const CMPIStringPool&) = delete;
    ~CMPIStringPool();

    // A new string in the pool holding a copy of `text` (none when null).
    // Released as any string, it ends without freeing its room. Null when
    // memory runs out.
    CMPIPtr<CMPIString> make(const char* text);

    // The container will make about `count` more strings: the next block is
    // sized for them (within the usual bound). A hint only.
    void expect(size_t count) { expected_ = count; }

private:
    static constexpr size_t kBlockSlots = 64;
    static constexpr size_t kFewestSlots = 4;

    struct alignas(CMPIString) Slot {
        std::byte bytes[sizeof(CMPIString)];
    };
    // A block's header; its slots follow it in the same allocation.
    struct alignas(Slot) Block {
        Block* previous;
        size_t slots;
    };

    // A free slot, from a new block when the last is full.
    Slot* takeSlot();
    static Slot* slotsOf(Block* block) { return reinterpret_cast<Slot*>(block + 1); }

    Block* last_ = nullptr;
    size_t used_ = 0;  // slots taken in the last block
    size_t expected_ = 0;
};

}  // namespace pelk
