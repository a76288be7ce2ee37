// Facts about the running process that Windows gives through its own calls:
// the executable's path, the ids and the private memory in use.
#pragma once

#include <cstdint>
#include <filesystem>

namespace platform {

// The running program's full file name (from /proc/self/exe).
std::filesystem::path executablePath();
// The kernel's id of the calling thread.
std::uint64_t currentThreadId();
std::uint64_t currentProcessId();
// Private (anonymous resident plus swapped) bytes of the process, 0 when unknown.
std::uint64_t privateMemoryBytes();

}  // namespace platform
