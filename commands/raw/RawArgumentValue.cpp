// A raw invoke argument as the CIM value it is sent as.
#include "commands/raw/RawArgumentValue.h"

#include "wsman/CIMObjectPath.h"
#include "wsman/PelkError.h"
#include "wsman/cmpi/CMPIObjectPath.h"

namespace vantrel {

pelk::CCIMData rawArgumentValue(const InvokeArgument& argument)
{
    if (!isWrappedEndpointReference(argument.value)) {
        return pelk::CCIMData::fromString(argument.value);
    }
    pelk::CCIMObjectPath reference("", "");
    pelk::checkStatus(reference.native()->setEprText(argument.value.c_str()));
    return pelk::CCIMData::fromObjectPath(reference);
}

}  // namespace vantrel
