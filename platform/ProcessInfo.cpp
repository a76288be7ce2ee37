/*
 * Answers each question about the running process from the Linux kernel, through /proc/self or a
 * system call, and keeps nothing between calls.
 */
#include "platform/ProcessInfo.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace platform {

std::filesystem::path executablePath() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

std::uint64_t currentThreadId() { return static_cast<std::uint64_t>(::syscall(SYS_gettid)); }

std::uint64_t currentProcessId() { return static_cast<std::uint64_t>(::getpid()); }

std::uint64_t privateMemoryBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    std::uint64_t kib = 0;
    while (std::getline(status, line)) {
        // Both fields count in kB: "RssAnon: 300 kB" and "VmSwap: 20 kB" sum to 320, returned as
        // 327680 bytes. A status file that does not open yields no lines, hence 0.
        if (line.rfind("RssAnon:", 0) != 0 && line.rfind("VmSwap:", 0) != 0) continue;
        std::istringstream fields(line.substr(line.find(':') + 1));
        std::uint64_t value = 0;
        fields >> value;
        kib += value;
    }
    return kib * 1024;
}

}  // namespace platform
