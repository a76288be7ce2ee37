// Looking up a section's failure.
#include "cim/inventory/SystemInventory.h"

namespace pelk {

const SectionFailure* SystemInventory::failureOf(std::size_t section) const
{
    for (const SectionFailure& failure : failures) {
        if (failure.section == section) {
            return &failure;
        }
    }
    return nullptr;
}

}  // namespace pelk
