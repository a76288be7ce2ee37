// Preparation of the client libraries before a command: the optional CIM
// class-keys file (class name to its key properties) and the XML parser.
#pragma once

#include <istream>
#include <string>

namespace pelk {

// Loads the file named by CIM_CLASS_KEYS_FILE (ignored when unset, unreadable,
// 260 characters or longer, or holding ".."), then `fileName` when it is not
// empty (a file that does not open throws EPELKError 24). 0 when the client
// libraries are ready.
int loadCIMClassKeys(const std::string& fileName);

// Reads "Class : Key1, Key2" lines into the table; the first definition of a
// class wins.
void loadClassKeysFile(std::istream& in);

}  // namespace pelk
