// The walk behind every instance collector: every instance of a cursor, or
// the one at a position, each made into an owned element, with a report for
// each instance whose read fails with a CIM error.
#pragma once

#include "cim/core/CIMEnumerationCursor.h"
#include "cim/core/CIMHandle.h"
#include "wsman/PelkError.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pelk {

// Index that selects every instance; n >= 0 selects position n, any other
// value selects nothing.
inline constexpr std::int32_t kAllInstances = -2;

// Told about each instance whose read failed; the walk then goes on.
class IInstanceFailureReport {
public:
    virtual ~IInstanceFailureReport() = default;
    virtual void instanceFailed(std::int32_t position, const ECIMError& error) = 0;
};

// Walks its own copy of the cursor. Positions count every instance passed;
// positions before a selected one are passed without a read, and the walk
// stops at the selected one, read or failed. `makeElement` reads the current
// element; only its ECIMError is caught and reported, anything else passes.
template <class Element, class MakeElement>
std::vector<Element> collectFromCursor(CIMEnumerationCursor cursor, std::int32_t index, MakeElement makeElement,
                                       IInstanceFailureReport& report)
{
    std::vector<Element> result;
    for (std::int32_t position = 0; !cursor.isEnd(); ++position, cursor.next()) {
        if (index != kAllInstances && position != index) {
            continue;
        }
        try {
            result.push_back(makeElement(cursor));
        } catch (const ECIMError& error) {
            report.instanceFailed(position, error);
        }
        if (index != kAllInstances) {
            break;
        }
    }
    return result;
}

// The collector of a generated class with a plain handle element.
template <class T>
std::vector<CIMHandle<T>> collectInstances(CIMEnumerationCursor cursor, std::int32_t index,
                                           IInstanceFailureReport& report)
{
    return collectFromCursor<CIMHandle<T>>(
        std::move(cursor), index,
        [](const CIMEnumerationCursor& current) { return CIMHandle<T>(std::make_unique<T>(current.get<T>())); },
        report);
}

}  // namespace pelk
