// The display text of the physical computer system view's ProcessorFamily.
// The view names its families with the DMTF Family value map, which mirrors
// the SMBIOS processor family list; the table is the view's own, apart from
// the processor's family map, so that the two can follow their own lists.
#pragma once

#include <cstdint>
#include <string>

namespace pelk {

// The family text of a code; the empty text for a code the table does not
// list, 0 included. Pure; safe from any thread.
std::string viewProcessorFamilyText(std::uint16_t code);

}  // namespace pelk
