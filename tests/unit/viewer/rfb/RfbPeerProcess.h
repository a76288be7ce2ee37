// A peer of the RFB tests as a child process (the test server, Xvnc, Xvfb,
// x11vnc), stopped with SIGTERM when the object goes.
#pragma once

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Runs a command as a child process and, on request, learns its port from what it prints.
// Construction does all the work: it spawns the child with a pipe, then either reads the pipe up
// to the port line or discards the output. The pid records the outcome, -1 meaning that no child
// is held, and the other methods go by it.
extern char** environ;

namespace lumikon::test {

class RfbPeerProcess {
public:
    // Starts `args`; with `readPort` waits for its "listening on PORT" line.
    RfbPeerProcess(const std::vector<std::string>& args, bool readPort) { start(args, readPort); }
    ~RfbPeerProcess() { stop(); }
    // Two copies would signal and wait for the same pid, so the object cannot be copied.
    RfbPeerProcess(const RfbPeerProcess&) = delete;
    RfbPeerProcess& operator=(const RfbPeerProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // 0 when no port was announced.
    int port() const { return port_; }
    bool running() {
        if (pid_ <= 0) return false;
        return waitpid(pid_, nullptr, WNOHANG) == 0;
    }
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    void start(const std::vector<std::string>& args, bool readPort) {
        int fds[2];
        if (pipe(fds) != 0) return;
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        // The argument vector must end in a null pointer for posix_spawnp.
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        if (readPort) {
            posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        }
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent gives up its write end so that fgets below meets end of file if the child
        // exits without a port line; otherwise the loop would wait forever.
        close(fds[1]);
        FILE* out = fdopen(fds[0], "r");
        char line[256];
        while (readPort && out != nullptr && std::fgets(line, sizeof line, out) != nullptr) {
            if (std::sscanf(line, "listening on %d", &port_) == 1) break;
        }
        if (out != nullptr) std::fclose(out);
    }

    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace lumikon::test
