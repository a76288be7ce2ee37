// Strings made in blocks owned by their container.
#include "wsman/cmpi/CMPIStringPool.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <utility>

namespace pelk {

// Builds strings in place in raw blocks, chained from the newest back to the oldest. Slots are
// handed out in order and not reused, and the destructor frees blocks without ending the strings
// in them, so those must be released first.
CMPIStringPool::~CMPIStringPool()
{
    while (last_ != nullptr) {
        Block* previous = last_->previous;
        ::operator delete(last_);
        last_ = previous;
    }
}

CMPIStringPool::Slot* CMPIStringPool::takeSlot()
{
    if (last_ == nullptr || used_ == last_->slots) {
        // An expected count of 12 gives 12 slots, 0 gives 4 and 1000 gives 64.
        const size_t slots = std::clamp(expected_, kFewestSlots, kBlockSlots);
        auto* block = static_cast<Block*>(::operator new(sizeof(Block) + slots * sizeof(Slot)));
        block->previous = last_;
        block->slots = slots;
        last_ = block;
        used_ = 0;
    }
    // Counting down sizes a later block for what remains: of 100 expected, 64 then 36.
    expected_ = expected_ > 0 ? expected_ - 1 : 0;
    return &slotsOf(last_)[used_++];
}

CMPIPtr<CMPIString> CMPIStringPool::make(const char* text)
{
    try {
        if (CMPIObject::takeInjectedFailure()) {
            throw std::bad_alloc();
        }
        Slot* slot = takeSlot();
        CMPIPtr<CMPIString> string(new (slot->bytes) CMPIString(text));
        static_cast<CMPIObject*>(string.get())->inPool_ = true;
        return string;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace pelk
