// The indicator LED handle and its capability lookup.
#include "cim/hardware/IndicatorLEDHandle.h"

#include "cim/core/Associations.h"

#include <stdexcept>

namespace pelk {

namespace {

// Holds one LED in a heap record beside a mutex and the capability object kept by the first
// getCapabilities call that finds one. The other two constructors delegate to the default one, so
// every handle starts with a record of its own. clone copies the LED alone, so the copy looks its
// capabilities up again.
const Association kLEDCapabilities{"CIM_ElementCapabilities", "CIM_IndicatorLEDCapabilities", "ManagedElement",
                                   "Capabilities"};

}  // namespace

IndicatorLEDHandle::IndicatorLEDHandle() : record_(std::make_unique<Record>()) {}

IndicatorLEDHandle::IndicatorLEDHandle(std::unique_ptr<CIM_IndicatorLED> led) : IndicatorLEDHandle()
{
    record_->led = std::move(led);
}

IndicatorLEDHandle::IndicatorLEDHandle(IndicatorLEDHandle&& other) noexcept : IndicatorLEDHandle()
{
    if (other.record_) {
        // The source keeps its own record and mutex with both pointers null, so its empty() turns
        // true and getCapabilities on it throws.
        record_->led = std::move(other.record_->led);
        record_->capabilities = std::move(other.record_->capabilities);
    }
}

IndicatorLEDHandle::~IndicatorLEDHandle() = default;

IndicatorLEDHandle IndicatorLEDHandle::clone() const
{
    if (empty()) {
        return IndicatorLEDHandle();
    }
    return IndicatorLEDHandle(std::make_unique<CIM_IndicatorLED>(*get()));
}

const CIM_IndicatorLEDCapabilities* IndicatorLEDHandle::getCapabilities()
{
    // Read before the lock is taken: after construction the led pointer changes only when the
    // handle is moved from.
    if (empty()) {
        throw std::logic_error("IndicatorLEDHandle holds no LED");
    }
    std::lock_guard<std::mutex> lock(record_->mutex);
    if (!record_->capabilities) {
        const CIM_IndicatorLED& led = *record_->led;
        CIMEnumerationCursor cursor = traverseAssociation(led.getClient(), led, kLEDCapabilities, {});
        if (!cursor.isEnd()) {
            record_->capabilities =
                std::make_unique<CIM_IndicatorLEDCapabilities>(getIndicatorLEDCapabilities(cursor));
        }
    }
    return record_->capabilities.get();
}

IndicatorLEDHandle takeIndicatorLED(const CIMEnumerationCursor& cursor)
{
    return IndicatorLEDHandle(std::make_unique<CIM_IndicatorLED>(cursor.get<CIM_IndicatorLED>()));
}

}  // namespace pelk
