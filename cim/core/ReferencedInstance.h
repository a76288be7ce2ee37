// Reading the instance a reference held by another instance names (an
// association's end, a setting's source): the reference is the only way to
// it, so a system that answers it names no instance (no such instance, or
// selectors that are not the class's) has told that the reference names
// nothing, not that it lacks the class.
#pragma once

#include "wsman/IClient.h"

#include <string>
#include <vector>

namespace pelk {

// The instance at `reference` (namedInstancePath). EReferenceNamesNoInstance
// when the reference holds no key or the system answers that no instance has
// those selectors; every other failure passes as raised.
CCIMInstance instanceAtReference(IClient* client, const CCIMObjectPath& reference, std::uint32_t flags,
                                 const std::vector<std::string>& properties);

}  // namespace pelk
