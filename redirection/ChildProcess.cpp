#include "redirection/ChildProcess.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace vantrel {

namespace {

// The caller's environment without the variables the additions set, then the
// additions; the pointers stay valid as long as `additions` and environ do.
std::vector<char*> childEnvironment(std::vector<std::string>& additions)
{
    std::vector<char*> entries;
    if (additions.empty()) {
        return entries;
    }
    auto replaced = [&additions](const char* entry) {
        for (const std::string& addition : additions) {
            const std::size_t nameLength = addition.find('=');
            if (nameLength != std::string::npos && std::strncmp(entry, addition.c_str(), nameLength + 1) == 0) {
                return true;
            }
        }
        return false;
    };
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        if (!replaced(*entry)) {
            entries.push_back(*entry);
        }
    }
    for (std::string& addition : additions) {
        entries.push_back(addition.data());
    }
    entries.push_back(nullptr);
    return entries;
}

}  // namespace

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
    std::vector<char*> environment = childEnvironment(child.environmentAdditions);
    pid_t pid = 0;
    child.launchError = ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(),
                                       child.environmentAdditions.empty() ? environ : environment.data());
    if (child.launchError != 0) {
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
