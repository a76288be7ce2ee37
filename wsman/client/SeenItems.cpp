// Keeping the first item of each identity within one enumeration.
#include "wsman/client/SeenItems.h"

#include "wsman/ClassKeys.h"

#include <utility>

namespace pelk {

SeenItems::SeenItems() : keyNamesOf_([this](std::string_view className) { return keysOf(className); }) {}

bool SeenItems::firstOf(std::optional<std::string> identity)
{
    return !identity || identities_.insert(std::move(*identity)).second;
}

const std::vector<std::string>* SeenItems::keysOf(std::string_view className)
{
    // The flag tells a fresh object from one that has already looked up an empty class name.
    if (!looked_ || className != lastClass_) {
        lastClass_ = className;
        lastKeys_ = classKeyNames(lastClass_);
        looked_ = true;
    }
    // No known keys become null, not an empty list. The pointer's content changes when another
    // class is looked up.
    return lastKeys_.empty() ? nullptr : &lastKeys_;
}

}  // namespace pelk
