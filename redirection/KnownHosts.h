// The check of an SSH server's host key against known-hosts files (the
// OpenSSH format): the user's ~/.ssh/known_hosts and "known_hosts" in the
// installation's config folder. A key that no file lists, or one that
// differs from the listed key, is refused: the tunnel carries one-time
// passwords and disk contents, so it must never talk to an impostor. So is
// every key while a known-hosts file is writable by group or others or owned
// by a user other than root and the one running the program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <libssh2.h>

namespace vantrel {

struct HostKeyCheck {
    bool accepted = false;
    // Why the key was refused, for the log and the user: "host key of
    // HOST:PORT is not known", "... has changed", or the known-hosts file
    // that may not be trusted, each with what to do about it.
    std::string message;
};

// The files searched, in this order; missing files are skipped.
std::vector<std::filesystem::path> knownHostsFiles();
// The same files for a program installed in `programFolder` (its "bin"):
// what another program of the installation, the viewer, reads.
std::vector<std::filesystem::path> knownHostsFilesOf(const std::filesystem::path& programFolder);

// The name a known-hosts line gives the server: "host", or "[host]:port" for
// a port other than 22.
std::string knownHostName(const std::string& host, std::uint16_t port);

enum class KnownHostMatch { listed, changed, notListed, unreadable };

// Looks the key up under the one name OpenSSH looks it up by
// (knownHostName): a port other than 22 matches "[host]:port" lines only,
// port 22 bare "host" lines only, so a key listed for one SSH server on a
// host never vouches for another port of that host. `keyType` is libssh2's
// LIBSSH2_HOSTKEY_TYPE_*; a line listing another type of key is not
// counted. `hosts` holds the lines read so far.
KnownHostMatch matchKnownHost(LIBSSH2_KNOWNHOSTS* hosts, const std::string& host, std::uint16_t port,
                              const char* key, std::size_t keyLength, int keyType);

// "host:port" as the user reads it ("[address]:port" for IPv6).
std::string shownHostName(const std::string& host, std::uint16_t port);

// What can be known of `files` before any server is asked: empty when a
// session may try; otherwise why checkHostKey would refuse every key of
// HOST:PORT (no file exists, or one of them may not be trusted). A start
// that would change the managed system asks this first.
std::string knownHostsFilesRefusal(const std::string& host, std::uint16_t port,
                                   const std::vector<std::filesystem::path>& files);

// Checks the key that `session` received in its handshake against `files`
// (a missing file lists nothing).
HostKeyCheck checkHostKey(LIBSSH2_SESSION* session, const std::string& host, std::uint16_t port,
                          const std::vector<std::filesystem::path>& files);

}  // namespace vantrel
