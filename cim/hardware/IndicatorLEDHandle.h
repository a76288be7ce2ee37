// The handle through which the command layer holds one indicator LED: the
// LED and, once looked up, its capabilities (the first
// CIM_IndicatorLEDCapabilities joined to it by CIM_ElementCapabilities).
// The lookup runs at most once per handle that finds them, under the
// handle's own mutex, so threads sharing a handle never walk the
// association twice nor store two capability objects.
#pragma once

#include "cim/core/CIMEnumerationCursor.h"
#include "cim/hardware/classes/CIM_IndicatorLED.h"
#include "cim/hardware/classes/CIM_IndicatorLEDCapabilities.h"

#include <memory>
#include <mutex>

namespace pelk {

class IndicatorLEDHandle {
public:
    // A handle without an LED.
    IndicatorLEDHandle();
    explicit IndicatorLEDHandle(std::unique_ptr<CIM_IndicatorLED> led);
    // Takes the other's LED and capabilities into a new record with a new
    // mutex; the other keeps neither. The caller makes sure no thread is in
    // getCapabilities on the other.
    IndicatorLEDHandle(IndicatorLEDHandle&& other) noexcept;
    IndicatorLEDHandle(const IndicatorLEDHandle&) = delete;
    IndicatorLEDHandle& operator=(const IndicatorLEDHandle&) = delete;
    IndicatorLEDHandle& operator=(IndicatorLEDHandle&&) = delete;
    ~IndicatorLEDHandle();

    // A new handle with a copy of the LED (same client, same held instance)
    // and no capabilities; a handle without an LED gives one without an LED.
    IndicatorLEDHandle clone() const;

    CIM_IndicatorLED* get() const { return record_ ? record_->led.get() : nullptr; }
    CIM_IndicatorLED* operator->() const { return get(); }
    bool empty() const { return get() == nullptr; }

    // The LED's capabilities, owned by the handle and valid as long as it;
    // null when the LED has none (the next call asks again). Blocks on the
    // handle's mutex and on the requests of the walk. std::logic_error for an
    // LED without a client or a handle without an LED; a CIM error or lost
    // connection of the walk passes, and nothing is kept.
    const CIM_IndicatorLEDCapabilities* getCapabilities();

private:
    struct Record {
        std::unique_ptr<CIM_IndicatorLED> led;
        std::unique_ptr<CIM_IndicatorLEDCapabilities> capabilities;
        std::mutex mutex;
    };
    std::unique_ptr<Record> record_;
};

// A handle holding a copy of the cursor's current LED; the cursor is not
// advanced and a failed read passes its exception on.
IndicatorLEDHandle takeIndicatorLED(const CIMEnumerationCursor& cursor);

}  // namespace pelk
