// Any bytes as the registry file (.reg export text): its sections and quoted
// value lines, then every key opened from the file and every value queried the
// way the callers query them, with a buffer too small first.
//
// The file lives in memory (memfd) and VANTREL_REGISTRY_FILE names it.
#include "platform/Registry.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int registryFile = -1;

void replaceFile(const std::uint8_t* data, std::size_t size)
{
    if (ftruncate(registryFile, 0) != 0 || pwrite(registryFile, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
}

void queryAll(const std::string& key, const std::map<std::string, std::string>& values)
{
    const auto opened = platform::RegistryKey::openLocalMachine(key);
    if (!opened)
        std::abort();  // a key the text holds opens from the file
    for (const auto& entry : values) {
        std::size_t size = 1;
        char small[1];
        if (opened->queryValue(entry.first, small, size) == platform::kErrorMoreData) {
            std::vector<char> buffer(size);
            if (opened->queryValue(entry.first, buffer.data(), size) != platform::kErrorSuccess)
                std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    registryFile = memfd_create("registry.reg", 0);
    if (registryFile < 0)
        std::abort();
    const std::string path = "/proc/self/fd/" + std::to_string(registryFile);
    setenv("VANTREL_REGISTRY_FILE", path.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    replaceFile(data, size);
    const auto keys = platform::parseRegistryText(std::string(reinterpret_cast<const char*>(data), size));
    for (const auto& [key, values] : keys)
        queryAll(key, values);
    return 0;
}
