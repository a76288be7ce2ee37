// The process-wide table of key-property names per CIM class, read by the
// instance result sets to give every instance a keyed object path.
#pragma once

#include <map>
#include <shared_mutex>
#include <string>
#include <vector>

namespace pelk {

// Class name (exact, case-sensitive) to its key-property names, in order.
// Writers hold classKeysLock exclusively, readers shared.
extern std::map<std::string, std::vector<std::string>> classKeysTable;
extern std::shared_mutex classKeysLock;

// A copy of the key names listed for the class; empty when it is absent.
std::vector<std::string> classKeyNames(const std::string& className);

}  // namespace pelk
