// Real peers for transport tests: a throw-away folder, free loopback ports,
// and outside programs started with posix_spawn and stopped at the end.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace pelk::testing {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& text) const;

private:
    std::string path_;
};

// A loopback port nobody listens on right now.
int freeLoopbackPort();
// True when something accepts on 127.0.0.1:port within the time.
bool waitForPort(int port, int milliseconds = 5000);
// True when `file` holds `text` within the time.
bool waitForLogText(const std::string& file, const std::string& text, int milliseconds = 5000);
// The full path of a program, or empty when it is not installed.
std::string findProgram(const std::string& name);
// Runs a program to its end; its exit code, or -1. Output goes to `logFile`.
int runProgram(const std::vector<std::string>& argv, const std::string& logFile,
               const std::vector<std::string>& extraEnv = {});

class PeerProcess {
public:
    // Starts argv[0] (searched in PATH) with the current environment plus `extraEnv`.
    // Its standard input reads `stdinFile`.
    PeerProcess(const std::vector<std::string>& argv, const std::string& logFile,
                const std::vector<std::string>& extraEnv = {}, const std::string& stdinFile = "/dev/null");
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;
    bool running() const;

private:
    pid_t pid_ = -1;
};

}  // namespace pelk::testing
