// Boolean conversion and copy.
#include "cim/services/PropertyReaders.h"

#include "wsman/ValueErrors.h"

#include <strings.h>

namespace pelk {

bool asBool(const CCIMData& value)
{
    if (value.getType() == CMPI_boolean) {
        return value.getValue().boolean != 0;
    }
    if (value.getType() != CMPI_string) {
        throw EInvalidValueObject(value.getType());
    }
    const std::string text = value.toString();
    if (strcasecmp(text.c_str(), "true") == 0) {
        return true;
    }
    if (strcasecmp(text.c_str(), "false") == 0) {
        return false;
    }
    throw EInvalidValueObject(CMPI_string);
}

void copyOptionalBool(const std::optional<bool>& source, std::optional<bool>& target)
{
    if (source) {
        target = *source;
    }
}

}  // namespace pelk
