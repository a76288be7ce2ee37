#include "redirection/ChildProcess.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace vantrel {

std::int32_t launchProcess(ChildProcess& child)
{
    if (child.arguments.empty()) {
        return -1;
    }
    std::vector<char*> argv;
    argv.reserve(child.arguments.size() + 1);
    for (std::string& argument : child.arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    child.processId = pid;
    return static_cast<std::int32_t>(pid);
}

std::uint32_t waitProcess(ChildProcess& child)
{
    if (child.processId <= 0) {
        return 0;
    }
    int status = 0;
    pid_t ended = 0;
    do {
        ended = ::waitpid(child.processId, &status, 0);
    } while (ended < 0 && errno == EINTR);
    if (ended != child.processId) {
        return 0;
    }
    child.processId = 0;
    if (WIFEXITED(status)) {
        return static_cast<std::uint32_t>(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return 128u + static_cast<std::uint32_t>(WTERMSIG(status));
    }
    return 0;
}

bool fileExists(const std::string& path)
{
    if (path.empty()) {
        return false;
    }
    std::error_code error;
    return std::filesystem::exists(path, error) && !error;
}

std::string pathEnvironment()
{
    const char* value = std::getenv("PATH");
    return value != nullptr ? std::string(value) : std::string();
}

bool findInPath(const std::string& name)
{
    if (name.empty()) {
        return false;
    }
    if (name.find('/') != std::string::npos) {
        return fileExists(name);
    }
    const std::string path = pathEnvironment();
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        if (end > start && fileExists((std::filesystem::path(path.substr(start, end - start)) / name).string())) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

}  // namespace vantrel
