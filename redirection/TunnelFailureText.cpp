/*
 * Words the end of a tunnel attempt as a clause without a capital or full stop, picked by the
 * stage it reached and naming the server through the caller's text.
 */
#include "redirection/TunnelFailureText.h"

namespace vantrel {

namespace {

// An empty detail adds no colon: "failed" stays "failed", while with "timed out" it becomes
// "failed: timed out".
std::string withTunnelDetail(std::string text, const std::string& detail)
{
    return detail.empty() ? text : text + ": " + detail;
}

}  // namespace

std::string tunnelFailureText(const TunnelOutcome& outcome, const std::string& where)
{
    // Used only by the stages that pass it on; unresolved, hostKey and opened drop it even when it
    // is set.
    const std::string& detail = outcome.detail;
    switch (outcome.stage) {
    case TunnelStage::unresolved:
        return "the name of the SSH server in " + where + " could not be resolved";
    case TunnelStage::unreachable:
        return withTunnelDetail("the connection to the SSH server at " + where + " failed", detail);
    case TunnelStage::noBackend:
        return "certificate authentication is not available in this build";
    case TunnelStage::sshHandshake:
        return withTunnelDetail("the SSH handshake with the server at " + where + " failed", detail);
    case TunnelStage::hostKey:
        return "the host key of the SSH server at " + where + " was refused";
    case TunnelStage::authentication:
        return withTunnelDetail("the SSH server at " + where + " refused the key", detail);
    case TunnelStage::channel:
        return withTunnelDetail("the SSH server at " + where + " opened no tunnel to the redirection port", detail);
    case TunnelStage::opened:
        return "the tunnel through the SSH server at " + where + " was closed";
    // A default-constructed outcome has this stage and gets the text after the switch.
    case TunnelStage::running:
        break;
    }
    return "no attempt to reach the SSH server at " + where + " had ended when the session was stopped";
}

}  // namespace vantrel
