/*
 * Sets up a private OpenSSH server on a loopback port and, on request, kills the sessions it is
 * serving. The constructor's steps build on each other: both key pairs come first, then the port,
 * the configuration naming them, the server process and the known_hosts line, and ready_ is set
 * last. killSessions works from outside the server: it takes the listener's pid from sshd.pid and
 * finds the descendants in /proc.
 */
#include "SshdPeer.h"

#include "redirection/KnownHosts.h"

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>
#include <fstream>
#include <vector>

namespace platformtest {

namespace fs = std::filesystem;

bool SshdPeer::available() { return haveProgram("ssh-keygen") && fs::exists("/usr/sbin/sshd"); }

SshdPeer::SshdPeer(const fs::path& dir, const std::string& extraConfig) : dir_(dir)
{
    ::setenv("HOME", dir_.c_str(), 1);
    fs::create_directories(dir_ / ".ssh");
    ::mkdir("/run/sshd", 0755);
    for (const char* name : {"host", "user"}) {
        // A failed key generation leaves the object with port_ 0, no server process and ready_
        // false, so callers have to test ready().
        if (runShell("ssh-keygen -q -t ed25519 -N '' -f " + (dir_ / name).string() + " >/dev/null 2>&1") != 0) {
            return;
        }
    }
    fs::copy_file(dir_ / "user.pub", dir_ / "authorized_keys");
    port_ = freeLoopbackPort();
    writeText(dir_ / "sshd_config", "Port " + std::to_string(port_) + "\nListenAddress 127.0.0.1\nHostKey " +
                                        (dir_ / "host").string() + "\nPidFile " + (dir_ / "sshd.pid").string() +
                                        "\nAuthorizedKeysFile " + (dir_ / "authorized_keys").string() +
                                        "\nStrictModes no\nUsePAM no\nPermitRootLogin prohibit-password\n"
                                        "AllowTcpForwarding yes\nPasswordAuthentication no\n" + extraConfig);
    sshd_ = std::make_unique<PeerProcess>(
        std::vector<std::string>{"/usr/sbin/sshd", "-D", "-e", "-f", (dir_ / "sshd_config").string()},
        dir_ / "sshd.log");
    writeText(dir_ / ".ssh" / "known_hosts",
              vantrel::knownHostName("127.0.0.1", port_) + " " + readText(dir_ / "host.pub"));
    ready_ = waitForPort(port_, 10000);
}

std::string SshdPeer::userName() const { return getpwuid(getuid())->pw_name; }

namespace {

// Every process with its parent: pid, parent.
std::vector<std::pair<pid_t, pid_t>> sshdPeerProcessParents()
{
    std::vector<std::pair<pid_t, pid_t>> out;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid ...: the name may hold spaces, so count from its end.
        const auto end = line.rfind(')');
        char state = 0;
        int parent = 0;
        // For "12 (a b) S 7 ..." the scan starts after the last ')' and yields state 'S' and
        // parent 7. A process that ended during the walk gives an empty line and is skipped.
        if (end != std::string::npos && std::sscanf(line.c_str() + end + 1, " %c %d", &state, &parent) == 2) {
            out.emplace_back(std::atoi(name.c_str()), parent);
        }
    }
    return out;
}

}  // namespace

int SshdPeer::killSessions() const
{
    const pid_t listener = std::atoi(readText(dir_ / "sshd.pid").c_str());
    // A listener of 0 would match processes whose parent is 0, such as init, and then everything
    // below them.
    if (listener <= 0) {
        return 0;
    }
    // The session's process and its privilege-separated child under it.
    std::set<pid_t> session;
    const auto processes = sshdPeerProcessParents();
    // A child can be listed before its parent, so passes repeat until one adds nothing.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, parent] : processes) {
            if ((parent == listener || session.count(parent) != 0) && session.insert(pid).second) {
                grew = true;
            }
        }
    }
    int killed = 0;
    for (const pid_t pid : session) {
        killed += ::kill(pid, SIGKILL) == 0 ? 1 : 0;
    }
    return killed;
}

}  // namespace platformtest
