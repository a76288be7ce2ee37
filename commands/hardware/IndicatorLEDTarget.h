// The "indicatorled" target: one indicator LED of the managed system, shown
// with what its capabilities support. It only shows; no word changes the LED.
#pragma once

#include "cim/hardware/IndicatorLEDHandle.h"
#include "commands/TargetJsonIo.h"
#include "commands/TargetStep.h"
#include "core/CmdOption.h"
#include "core/TargetVocabulary.h"

#include <cstdint>
#include <vector>

namespace vantrel {

class CIndicatorLEDJsonIo : public CTargetJsonIo {
public:
    // Holds its own copy of the LED (without capabilities).
    explicit CIndicatorLEDJsonIo(const pelk::IndicatorLEDHandle& led) : led_(led.clone()) {}
    // show.
    int executeThis() override;

private:
    pelk::IndicatorLEDHandle led_;
};

// Every LED the cursor gives, or the one at `index` (-2: every one).
std::vector<pelk::IndicatorLEDHandle> collectIndicatorLEDs(const CCmdOption& options,
                                                           pelk::CIMEnumerationCursor cursor, std::int32_t index);

// The root's open step of an indicatorled path word and its "enumerate indicatorled".
int openIndicatorLEDTarget(const TargetStep& step);
int enumerateIndicatorLEDs(TargetType type);

}  // namespace vantrel
