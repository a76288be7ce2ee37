// The check of an SSH server's host key against known-hosts files (the
// OpenSSH format): the user's ~/.ssh/known_hosts and "known_hosts" in the
// installation's config folder. A key that no file lists, or one that
// differs from the listed key, is refused: the tunnel carries one-time
// passwords and disk contents, so it must never talk to an impostor.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <libssh2.h>

namespace vantrel {

struct HostKeyCheck {
    bool accepted = false;
    // Why the key was refused, for the log and the user.
    std::string message;
};

// The files searched, in this order; missing files are skipped.
std::vector<std::filesystem::path> knownHostsFiles();

// The name a known-hosts line gives the server: "host", or "[host]:port" for
// a port other than 22.
std::string knownHostName(const std::string& host, std::uint16_t port);

// Checks the key that `session` received in its handshake.
HostKeyCheck checkHostKey(LIBSSH2_SESSION* session, const std::string& host, std::uint16_t port,
                          const std::vector<std::filesystem::path>& files);

}  // namespace vantrel
