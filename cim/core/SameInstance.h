// Whether a reference names a given instance: the test every join of
// enumerated instances with the references of an association makes.
#pragma once

#include "wsman/CIMObjectPath.h"

#include <cstddef>
#include <map>
#include <string>

namespace pelk {

// A path read once into comparable texts, so that a join compares texts
// instead of reading the native path again for every pair.
struct InstanceKeys {
    // The class name in lower case; "" when the path has none.
    std::string className;
    // Lower-case key name -> the value as text (strings as they are,
    // references by their path text, numbers in decimal, "" otherwise).
    std::map<std::string, std::string> keys;
};

// The texts of `path`; passes on what reading the native path throws.
InstanceKeys instanceKeys(const CCIMObjectPath& path);

// True when `reference` names the instance at `path`: the same class (letter
// case aside; an empty class matches) and every key of `path` present in
// `reference` with the same value. Namespaces are not compared, since a
// reference may carry one where an enumerated path does not.
bool namesSameInstance(const CCIMObjectPath& path, const CCIMObjectPath& reference);
bool namesSameInstance(const InstanceKeys& path, const InstanceKeys& reference);

// How many pairs namesSameInstance has compared in this process, so a test
// can tell a join that looks up its pairs from one that tries them all.
std::size_t sameInstanceComparisonsForTesting();

}  // namespace pelk
