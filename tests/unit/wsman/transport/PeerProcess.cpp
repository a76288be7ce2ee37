/*
 * Starts helper programs for tests, waits until they are ready and cleans up after them. Both
 * runProgram and PeerProcess go through spawn, which puts the child in its own process group and
 * appends its output to a log file; runProgram waits for the end, while PeerProcess keeps the pid
 * and stops the group in its destructor. A caller typically picks a free port, writes it into a
 * configuration in a TempFolder, starts the server and then polls with waitForPort. The folder
 * must outlive the processes that use it.
 */
#include "PeerProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace pelk::testing {
namespace {

// Returns the pid without waiting, or -1 if the start failed. argv must hold at least the program
// name, since args[0] is what gets started.
pid_t spawn(const std::vector<std::string>& argv, const std::string& logFile, const std::vector<std::string>& extraEnv,
            const std::string& stdinFile = "/dev/null")
{
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The list must be complete before pointers into it are taken below; growing it later could
    // move the strings.
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e)
        envText.emplace_back(*e);
    envText.insert(envText.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> env;
    for (auto& e : envText)
        env.push_back(e.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, stdinFile.c_str(), O_RDONLY, 0);
    // The actions run in the order added, so the log is open as 1 before 2 is made a copy of it.
    // O_APPEND lets several programs in turn share one log.
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group whose id is the child's pid; the destructor's kill of -pid_ relies
    // on that.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), env.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return pid;
}

}  // namespace

TempFolder::TempFolder()
{
    // mkdtemp writes the final name over the X characters, so this must be a writable array.
    char pattern[] = "/tmp/vantrel-peer-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    // Servers that drop root privileges must still read their files here.
    std::filesystem::permissions(path_, std::filesystem::perms(0755));
}

TempFolder::~TempFolder()
{
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void TempFolder::write(const std::string& name, const std::string& text) const
{
    std::ofstream(file(name)) << text;
}

int freeLoopbackPort()
{
    // The port stays 0 for bind, so the system picks a free one and getsockname reads it back.
    // Nothing holds it after the return.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

bool waitForPort(int port, int milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < deadline) {
        // Each try needs a new socket, because one whose connect failed cannot be relied on for
        // another.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (ok)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool waitForLogText(const std::string& file, const std::string& text, int milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < deadline) {
        // The whole file is read again each time; one that does not exist yet reads as empty and
        // is tried again.
        std::ifstream in(file);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (content.find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::string findProgram(const std::string& name)
{
    for (const char* folder : {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}) {
        const std::string path = std::string(folder) + "/" + name;
        if (::access(path.c_str(), X_OK) == 0)
            return path;
    }
    return {};
}

int runProgram(const std::vector<std::string>& argv, const std::string& logFile, const std::vector<std::string>& extraEnv)
{
    const pid_t pid = spawn(argv, logFile, extraEnv);
    if (pid < 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Ending by a signal gives -1, the same as a failed start, so only 0 means success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

PeerProcess::PeerProcess(const std::vector<std::string>& argv, const std::string& logFile,
                         const std::vector<std::string>& extraEnv, const std::string& stdinFile)
    : pid_(spawn(argv, logFile, extraEnv, stdinFile))
{
}

PeerProcess::~PeerProcess()
{
    // With a pid_ of -1 the kill below would address process 1, and with 0 the test's own group.
    if (pid_ <= 0)
        return;
    // The peer's own process group: servers that fork workers stop with them.
    ::kill(-pid_, SIGTERM);
    // 100 rounds of 20 ms give the peer about two seconds to end before SIGKILL.
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

// waitpid gives 0 only while the child runs. Once it has ended, this call collects it, and later
// calls get -1, so the answer stays false.
bool PeerProcess::running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

}  // namespace pelk::testing
