// Whether a reference names a given instance: the test every join of
// enumerated instances with the references of an association makes.
#pragma once

#include "wsman/CIMObjectPath.h"

namespace pelk {

// True when `reference` names the instance at `path`: the same class (letter
// case aside; an empty class matches) and every key of `path` present in
// `reference` with the same value. Namespaces are not compared, since a
// reference may carry one where an enumerated path does not.
bool namesSameInstance(const CCIMObjectPath& path, const CCIMObjectPath& reference);

}  // namespace pelk
