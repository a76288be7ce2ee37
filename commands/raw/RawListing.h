// How the raw command lists what it reads: the keys of an object path and
// the properties of an instance, one "\t<name padded to 25> = <value>" line
// each, references as nested key listings.
#pragma once

#include "wsman/CIMInstance.h"
#include "wsman/CIMObjectPath.h"

namespace vantrel {

// "\tResourceURI ... = <class or URI>", "\tKeys :" and one line per key; a
// reference key nests the listing of the path it names. ECIMInvalidData for
// a key of unusable state, ECIMError when a key cannot be read.
void printInstanceKeys(const pelk::CCIMObjectPath& path);

// "\tProperties :" and one line per property name (the first value of a name
// that occurs twice); arrays as their string elements each followed by a
// blank, other non-string values as "N/A".
void printInstanceProperties(const pelk::CCIMInstance& instance);

}  // namespace vantrel
