// The target reached through real SOCKS5 proxies: microsocks, dante and ssh -D.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PeerProcess.h"
#include "ScriptedServer.h"
#include "wsman/transport/Connection.h"

namespace pelk {
namespace {

using testing::PeerProcess;
using testing::TempFolder;

// Owns the programs that make up one running proxy. They stop when this object is destroyed, so it
// has to outlive the requests sent through it. A non-empty skipReason means that the proxy is not
// usable.
struct Proxy {
    std::vector<std::unique_ptr<PeerProcess>> processes;
    std::string skipReason;
};

Proxy startMicrosocks(const TempFolder& dir, int port)
{
    if (testing::findProgram("microsocks").empty())
        return {{}, "microsocks is not installed"};
    Proxy proxy;
    // Held through a pointer because a PeerProcess can be neither copied nor moved into the
    // vector.
    proxy.processes.push_back(std::make_unique<PeerProcess>(
        std::vector<std::string>{"microsocks", "-i", "127.0.0.1", "-p", std::to_string(port)}, dir.file("peer.log")));
    return proxy;
}

Proxy startDante(const TempFolder& dir, int port)
{
    if (testing::findProgram("danted").empty())
        return {{}, "dante-server is not installed"};
    // The "client pass" rule admits the TCP connection to the proxy and the "socks pass" rule
    // admits the request made over it; both are needed. Sources and targets are limited to
    // loopback addresses.
    dir.write("danted.conf", "logoutput: " + dir.file("danted.log") + "\ninternal: 127.0.0.1 port = " +
                                 std::to_string(port) + "\nexternal: 127.0.0.1\nsocksmethod: none\nclientmethod: none\n"
                                 "user.privileged: root\nuser.unprivileged: nobody\n"
                                 "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
                                 "socks pass { from: 127.0.0.0/8 to: 127.0.0.0/8 }\n");
    Proxy proxy;
    proxy.processes.push_back(std::make_unique<PeerProcess>(
        std::vector<std::string>{"danted", "-f", dir.file("danted.conf"), "-p", dir.file("danted.pid")},
        dir.file("peer.log")));
    return proxy;
}

// Builds the proxy from two processes: a private sshd on a port of its own, and an ssh client that
// logs in to it and opens the SOCKS listener on the given port.
Proxy startSshDynamicForward(const TempFolder& dir, int port)
{
    // The full path is kept because sshd refuses to start when it is called by a bare name.
    const std::string sshd = testing::findProgram("sshd");
    if (sshd.empty() || testing::findProgram("ssh").empty())
        return {{}, "OpenSSH server or client is not installed"};
    // sshd insists on its privilege-separation folder.
    ::mkdir("/run/sshd", 0755);
    const passwd* me = getpwuid(getuid());
    if (me == nullptr)
        return {{}, "the current user has no passwd entry"};
    const std::string log = dir.file("ssh.log");
    // ssh-keygen writes the public half beside the key with the ending .pub. The user's public
    // half is then renamed to authorized_keys, which lets the matching private key log in.
    if (testing::runProgram({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", dir.file("host")}, log) != 0 ||
        testing::runProgram({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", dir.file("user")}, log) != 0)
        return {{}, "ssh-keygen failed"};
    ::rename(dir.file("user.pub").c_str(), dir.file("authorized_keys").c_str());
    const int sshdPort = testing::freeLoopbackPort();
    // StrictModes is off so that sshd does not reject the key file over the ownership or mode of
    // the folders above it. The root setting permits key logins, which is needed when the tests
    // run as root.
    dir.write("sshd_config", "Port " + std::to_string(sshdPort) + "\nListenAddress 127.0.0.1\nHostKey " +
                                 dir.file("host") + "\nPidFile " + dir.file("sshd.pid") + "\nAuthorizedKeysFile " +
                                 dir.file("authorized_keys") + "\nStrictModes no\nUsePAM no\nPermitRootLogin "
                                 "prohibit-password\nAllowTcpForwarding yes\nPasswordAuthentication no\n");
    Proxy proxy;
    // With -D sshd stays in the foreground, so the PeerProcess holds the server itself and not a
    // parent that exits at once. With -e its messages go to standard error.
    proxy.processes.push_back(
        std::make_unique<PeerProcess>(std::vector<std::string>{sshd, "-D", "-e", "-f", dir.file("sshd_config")}, log));
    // The ssh client does not wait for a server to appear, so sshd has to accept connections
    // first. Returning here destroys the local proxy and with it the sshd process.
    if (!testing::waitForPort(sshdPort))
        return {{}, "sshd did not start (see its log)"};
    // BatchMode makes ssh fail instead of prompting. The host key is new on each run, so it is
    // neither checked against known hosts nor remembered.
    proxy.processes.push_back(std::make_unique<PeerProcess>(
        std::vector<std::string>{"ssh", "-N", "-D", "127.0.0.1:" + std::to_string(port), "-p",
                                 std::to_string(sshdPort), "-i", dir.file("user"), "-o", "BatchMode=yes", "-o",
                                 "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null",
                                 std::string(me->pw_name) + "@127.0.0.1"},
        log));
    return proxy;
}

TEST(Socks5Peer, TargetReachedThroughEachProxy)
{
    testing::ScriptedServer target([](testing::ScriptedPeer& peer, int) {
        while (!peer.readHttpRequest().empty())
            peer.write(testing::httpReply(200, "<target/>"));
    });
    struct Row { const char* name; Proxy (*start)(const TempFolder&, int); };
    const Row rows[] = {{"microsocks", startMicrosocks}, {"dante", startDante}, {"ssh -D", startSshDynamicForward}};
    std::string skipped;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Declared before the proxy and therefore destroyed after it: the programs stop before the
        // folder with their configuration and logs goes away.
        TempFolder dir;
        const int port = testing::freeLoopbackPort();
        Proxy proxy = row.start(dir, port);
        if (!proxy.skipReason.empty()) {
            skipped += std::string(row.name) + ": " + proxy.skipReason + "; ";
            // A proxy that cannot be set up does not end the test; the remaining ones are still
            // tried.
            continue;
        }
        ASSERT_TRUE(testing::waitForPort(port)) << row.name << " did not start; logs in " << dir.path();
        for (const char* host : {"127.0.0.1", "localhost"}) {
            SCOPED_TRACE(host);
            WsManClient client;
            client.hostName = host;
            client.port = target.port();
            client.timeout = 5;
            // With the socks5h scheme the proxy resolves host names, so the "localhost" pass also
            // covers a lookup on the proxy's side.
            client.proxy = "socks5h://127.0.0.1:" + std::to_string(port);
            attachConnection(client);
            client.transport->sendRequest(client, "<a/>");
            EXPECT_EQ(client.lastError, kErrorNone) << client.errorText;
            EXPECT_EQ(client.responseBuffer, "<target/>");
        }
    }
    // Reported only after the loop, so a skipped result can still mean that some of the proxies
    // were tested.
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
}

}  // namespace
}  // namespace pelk
