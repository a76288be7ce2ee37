// Any text as the date-time value of a reply property: the CIM form, or the
// XML Schema date-time and duration forms a controller may send instead.
#include "wsman/CIMDateTime.h"
#include "wsman/PelkError.h"
#include "wsman/XmlDateTimeText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    // What the conversion gives is always a text the CIM reader keeps.
    if (const auto converted = pelk::cimDateTimeFromXmlText(text)) {
        if (converted->size() != 25)
            std::abort();
        (void)pelk::CCIMDateTime(*converted).toDisplayString();
    }
    try {
        (void)pelk::CCIMDateTime(text).toDisplayString();
    } catch (const pelk::ECIMError&) {
        // an unreadable date-time reads as absent
    }
    return 0;
}
