// Named readers of the generated classes.
#include "cim/core/classes/CIM_AccountManagementCapabilities.h"
#include "cim/core/classes/CIM_ManagedElement.h"

namespace pelk {

std::string CIM_ManagedElement::getElementName() { return getStringProperty("ElementName"); }

std::vector<std::uint16_t> CIM_AccountManagementCapabilities::getOperationsSupported()
{
    return getUint16ArrayProperty("OperationsSupported");
}

}  // namespace pelk
