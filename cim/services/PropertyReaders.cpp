// Optional boolean copy.
#include "cim/services/PropertyReaders.h"

namespace pelk {

void copyOptionalBool(const std::optional<bool>& source, std::optional<bool>& target)
{
    if (source) {
        target = *source;
    }
}

}  // namespace pelk
