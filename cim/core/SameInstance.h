// The one rule by which a reference names an instance: every join of
// enumerated instances with the references of an association, every walk
// or read sent for a path, and every lookup of "the" instance a reference
// names go through it. A reference names an instance only when its key
// selectors hold the instance's keys or, where the instance's own path
// carries none, the values of the instance's properties of those names. A
// reference with no key selector (none, or the namespace alone) names no
// instance and is never joined to one.
#pragma once

#include "wsman/CIMInstance.h"
#include "wsman/CIMObjectPath.h"
#include "wsman/PelkError.h"

#include <cstddef>
#include <map>
#include <string>

namespace pelk {

// A path (or an instance) read once into comparable texts, so that a join
// compares texts instead of reading the native path again for every pair.
struct InstanceKeys {
    // The class name in lower case; "" when the path has none.
    std::string className;
    // Lower-case key name -> the value as text (strings as they are,
    // references by their path text, numbers in decimal, "" otherwise).
    // The namespace selector is no key: every item of an enumeration
    // shares it.
    std::map<std::string, std::string> keys;
    // Of an instance whose path holds no key: its property values by
    // lower-case name, the same texts, which stand in for the keys a
    // reference to it holds. Empty otherwise.
    std::map<std::string, std::string> properties = {};
};

// A reference that names no instance of its class (no key selector, or no
// instance of a listing holds its keys): the read that followed it fails.
class EReferenceNamesNoInstance : public EPELKError {
public:
    // `className` as a path gives it (a resource URI is cut to its last step).
    explicit EReferenceNamesNoInstance(const std::string& className);
};

// The texts of `path`; passes on what reading the native path throws.
InstanceKeys instanceKeys(const CCIMObjectPath& path);
// The texts of the instance's path; when that holds no key, the instance's
// property values too. Passes on what reading them throws.
InstanceKeys instanceKeys(const CCIMInstance& instance);

// True when the path holds a key besides the namespace.
bool namesAnInstance(const InstanceKeys& path);
// `path` itself when it holds a key; else throws EReferenceNamesNoInstance.
// For every request sent for one instance (a read, a walk from it).
const CCIMObjectPath& namedInstancePath(const CCIMObjectPath& path);

// True when `reference` names the instance `path` stands for: the same class
// (letter case aside; an empty class matches), a key in `reference`, and
// every key of `path` present in `reference` with the same value, or, when
// `path` holds no key, every key of `reference` among the properties of
// `path` with the same value. Namespaces are not compared, since a
// reference may carry one where an enumerated path does not.
bool namesSameInstance(const CCIMObjectPath& path, const CCIMObjectPath& reference);
bool namesSameInstance(const InstanceKeys& path, const InstanceKeys& reference);

// The class name of a path as messages give it: the last step of a
// resource URI.
std::string shownClassName(const std::string& className);

// How many pairs namesSameInstance has compared in this process, so a test
// can tell a join that looks up its pairs from one that tries them all.
std::size_t sameInstanceComparisonsForTesting();

}  // namespace pelk
