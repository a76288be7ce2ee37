// Numbers from CIM values.
#include "cim/core/CimValueConversion.h"

#include "wsman/ValueErrors.h"

namespace pelk {

std::uint32_t toCimValue(CCIMData& data, bool release)
{
    const CMPIType type = data.getType();
    if (type != CMPI_uint32 && type != CMPI_string) {
        throw EInvalidValueObject(type);
    }
    const std::uint32_t value = data.asUint32();
    if (release) {
        // The number is already copied out, so emptying the holder cannot affect the result; a
        // type refused above never gets here.
        data = CCIMData();
    }
    return value;
}

}  // namespace pelk
