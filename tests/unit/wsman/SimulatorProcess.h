// The DASH simulator as a child process on a free loopback port, for tests;
// stopped (SIGTERM) with the object.
#pragma once

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Spawns a Python script with its standard output on a pipe and reads that pipe until a line gives
// the port. The constructor builds the argument list and returns only once the port is known or
// the output has ended, so callers check port() before connecting. The destructor ends the child
// and waits for it.
extern char** environ;

namespace pelk::test {

class SimulatorProcess {
public:
    // Digest login admin/secret unless `extra` says otherwise.
    explicit SimulatorProcess(std::vector<std::string> extra = {}) {
        std::string script = std::string(DASHSIM_DIR) + "/dashsim.py";
        std::string fixture = std::string(DASHSIM_DIR) + "/fixtures/desktop.json";
        std::vector<std::string> args = {VANTREL_TEST_PYTHON, script, "--fixture", fixture, "--port", "0",
                                         "--user", "admin", "--password", "secret"};
        args.insert(args.end(), extra.begin(), extra.end());
        start(args);
    }
    ~SimulatorProcess() {
        // kill with pid -1 would signal every process the user may signal, so a failed spawn must
        // not get here. waitpid reaps the child, which would otherwise stay a zombie.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    // 0 when the simulator did not come up.
    int port() const { return port_; }

private:
    void start(const std::vector<std::string>& args) {
        int fds[2];
        if (pipe(fds) != 0) return;
        std::vector<char*> argv;
        // The pointers borrow from args, which outlives the spawn call.
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        if (posix_spawnp(&pid_, VANTREL_TEST_PYTHON, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // With the parent's write end closed, fgets sees end of file if the child exits early
        // instead of blocking forever.
        close(fds[1]);
        FILE* out = fdopen(fds[0], "r");
        char line[128];
        while (out != nullptr && std::fgets(line, sizeof line, out) != nullptr) {
            if (std::sscanf(line, "listening on %d", &port_) == 1) break;
        }
        if (out != nullptr) std::fclose(out);
    }

    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace pelk::test
