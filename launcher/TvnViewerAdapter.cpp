// tvnviewer for Debian: the glue that lets TigerVNC's viewer play the TVN
// viewer of the hand-over. It takes "-host=HOST" and "-port=PORT" as the TVN
// viewer does, reads the password from the shared-memory block named in its
// environment, and becomes xtigervncviewer on HOST::PORT with the password
// in that viewer's own VNC_PASSWORD variable (never on a command line, where
// every local user could read it). An IPv6 address goes in brackets
// ("[::1]::5901"): the viewer cannot tell its colons from the port's.
// TigerVNC's viewer reads "-name" and "name=value" words as its settings and
// has no "--", so a host or port that is not one is refused (exit 2) and the
// viewer is not started.
#include "platform/SecureMemory.h"
#include "platform/ipc/SharedTextBlock.h"
#include "redirection/ChildProcess.h"
#include "viewer/handover/LaunchValueChecks.h"
#include "viewer/handover/VncHandover.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string tvnSwitchValue(int argc, char** argv, std::string_view prefix)
{
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument(argv[index]);
        if (argument.substr(0, prefix.size()) == prefix) {
            return std::string(argument.substr(prefix.size()));
        }
    }
    return {};
}

// The viewer's server word: HOST::PORT, an IPv6 address in brackets.
std::string tigerVncServer(const std::string& host, const std::string& port)
{
    in6_addr address{};
    const bool ipv6 = ::inet_pton(AF_INET6, host.c_str(), &address) == 1;
    return (ipv6 ? "[" + host + "]" : host) + "::" + port;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string host = tvnSwitchValue(argc, argv, "-host=");
    const std::string port = tvnSwitchValue(argc, argv, "-port=");
    if (!lumikon::isHostValue(host) || !lumikon::isPortValue(port)) {
        std::fprintf(stderr, "tvnviewer: refused: -host= needs a host name or address, -port= a number from 1 "
                             "to 65535\n");
        return 2;
    }
    vantrel::ChildProcess viewer{{"xtigervncviewer", tigerVncServer(host, port)}};
    const char* blockName = std::getenv(lumikon::kHandoverBlockVariable);
    if (blockName != nullptr) {
        std::optional<platform::Secret> password = platform::readSharedTextBlock(blockName);
        if (password.has_value() && !password->empty()) {
            viewer.environmentAdditions.push_back("VNC_PASSWORD=" + password->revealText());
        }
    }
    // The viewer takes this process's place rather than running below it:
    // whoever started us (BrindoSetup, Lumikon) waits for the viewer itself,
    // sees how it ended, and when it must end it, its SIGKILL after the bound
    // reaches the viewer too, with no process between the two to die first.
    vantrel::execProcess(viewer);
    for (std::string& entry : viewer.environmentAdditions) {
        platform::secureZero(entry.data(), entry.size());
    }
    std::fprintf(stderr, "tvnviewer: xtigervncviewer could not be started (%d): %s\n", viewer.launchError,
                 vantrel::launchFailureText(viewer).c_str());
    return 127;
}
