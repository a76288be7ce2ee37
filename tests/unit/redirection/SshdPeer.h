// Debian's sshd on a loopback port for tunnel tests: an ed25519 host key, one
// ed25519 user key that it accepts for the running user, forwarding allowed,
// and the host key listed in the known hosts of the test's own HOME.
#pragma once

#include "../platform/LoopbackPeers.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace platformtest {

class SshdPeer {
public:
    // Everything goes in `dir`, which also becomes HOME. `extraConfig` is
    // appended to sshd's configuration. Check ready().
    explicit SshdPeer(const std::filesystem::path& dir, const std::string& extraConfig = {});

    static bool available();
    bool ready() const { return ready_; }
    std::uint16_t port() const { return port_; }
    std::filesystem::path userKey() const { return dir_ / "user"; }
    std::string userName() const;
    std::string log() const { return readText(dir_ / "sshd.log"); }
    // Ends the sshd processes that serve sessions (the listener stays), as a
    // dropped connection would: every tunnel through it ends.
    int killSessions() const;

private:
    std::filesystem::path dir_;
    std::uint16_t port_ = 0;
    std::unique_ptr<PeerProcess> sshd_;
    bool ready_ = false;
};

}  // namespace platformtest
