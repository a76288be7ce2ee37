// A method's return value or an output number read as the unsigned 32-bit
// number it stands for, whether the managed system sent it typed or as text.
// Shared by the raw command and the object-layer classes that read untyped
// replies (the maker-specific classes).
#pragma once

#include "wsman/CIMData.h"

#include <cstdint>

namespace pelk {

// A uint32 value as it is; a string read as a base-10 unsigned number the
// way the C library's strtoull reads it (leading blanks and one sign, digits
// up to the first other character, 0 for an empty text or one without
// digits), so "12abc" is 12. A number above 4294967295, "-1" included,
// raises EInvalidValueObject with the string type code; any other type
// raises it with that type's code. With `release` the holder gives up its
// value once it has been read: `data` is left empty.
std::uint32_t toCimValue(CCIMData& data, bool release);

}  // namespace pelk
