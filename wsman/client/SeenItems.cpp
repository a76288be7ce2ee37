// Keeping the first item of each identity within one enumeration.
#include "wsman/client/SeenItems.h"

#include <utility>

namespace pelk {

bool SeenItems::firstOf(std::optional<std::string> identity)
{
    return !identity || identities_.insert(std::move(*identity)).second;
}

}  // namespace pelk
