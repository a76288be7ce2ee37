// Any bytes as the class-keys file ("Class : Key1, Key2" lines): read into the
// process-wide table, then every class's keys looked up as the result sets do.
// The table is emptied after each input so that runs stay independent.
#include "wsman/ClassKeys.h"
#include "wsman/ClassKeysFile.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    pelk::loadClassKeysFile(in);
    std::vector<std::string> classes;
    {
        std::shared_lock lock(pelk::classKeysLock);
        for (const auto& entry : pelk::classKeysTable)
            classes.push_back(entry.first);
    }
    for (const std::string& name : classes)
        (void)pelk::classKeyNames(name);
    std::unique_lock lock(pelk::classKeysLock);
    pelk::classKeysTable.clear();
    return 0;
}
