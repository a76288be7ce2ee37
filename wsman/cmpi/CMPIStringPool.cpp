// Strings made in blocks owned by their container.
#include "wsman/cmpi/CMPIStringPool.h"

#include <new>
#include <optional>
#include <string>
#include <utility>

namespace pelk {

CMPIStringPool::Slot* CMPIStringPool::takeSlot()
{
    if (used_ == kBlockSlots) {
        blocks_.reserve(blocks_.size() + 1);
        blocks_.push_back(std::make_unique_for_overwrite<Slot[]>(kBlockSlots));
        used_ = 0;
    }
    return &blocks_.back()[used_++];
}

CMPIPtr<CMPIString> CMPIStringPool::make(const char* text)
{
    try {
        if (CMPIObject::takeInjectedFailure()) {
            throw std::bad_alloc();
        }
        std::optional<std::string> copy;
        if (text != nullptr) {
            copy.emplace(text);
        }
        Slot* slot = takeSlot();
        CMPIPtr<CMPIString> string(new (slot->bytes) CMPIString(std::move(copy)));
        static_cast<CMPIObject*>(string.get())->inPool_ = true;
        return string;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace pelk
