// The process-wide class-keys table.
#include "wsman/ClassKeys.h"

#include <mutex>

namespace pelk {

std::map<std::string, std::vector<std::string>> classKeysTable;
std::shared_mutex classKeysLock;

std::vector<std::string> classKeyNames(const std::string& className)
{
    // Held until the copy is made, so a writer cannot change the entry meanwhile; readers do not
    // block each other.
    std::shared_lock lock(classKeysLock);
    auto found = classKeysTable.find(className);
    return found == classKeysTable.end() ? std::vector<std::string>() : found->second;
}

}  // namespace pelk
