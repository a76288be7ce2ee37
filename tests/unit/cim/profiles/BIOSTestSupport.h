// BIOS attributes of the desktop fixture for the BIOS tests: an attribute by
// name, and the fixture rows the tests change.
#pragma once

#include "cim/profiles/classes/CIM_BIOSAttribute.h"
#include "cim/profiles/classes/CIM_BIOSElement.h"

#include "PowerTestSupport.h"

#include <string>

namespace pelk::testing {

// The attribute whose AttributeName is `name`, bound to the client; empty when none.
inline CIMHandle<CIM_BIOSAttribute> attributeNamed(IClient* client, const std::string& name)
{
    for (auto cursor = CIM_BIOSAttribute::enumerate(client); !cursor.isEnd(); cursor.next()) {
        CIM_BIOSAttribute attribute = getBIOSAttribute(cursor);
        if (attribute.readStringProperty("AttributeName") == name) {
            return CIM_BIOSAttribute::fromObject(attribute);
        }
    }
    return {};
}

inline CIMHandle<CIM_BIOSElement> firstBIOSElement(IClient* client)
{
    auto cursor = CIM_BIOSElement::enumerate(client);
    return CIM_BIOSElement::fromObject(getBIOSElement(cursor));
}

}  // namespace pelk::testing
