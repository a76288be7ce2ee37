/*
 * Turns the facts of a failed first connection into a reason and an advice, and a told failure
 * into one line for the console. describeConnectionFailure tests the recorded refusals in a fixed
 * order and falls back to describeTunnel, which chooses by how far the tunnel got. The functions
 * keep no state: the result depends on the facts passed in alone.
 */
#include "viewer/app/ConnectionFailureText.h"

#include "platform/ControlCharacter.h"

namespace lumikon {

namespace {

// The advice the viewer has always given: it fits where the tunnel stood and
// the KVM server behind it did not answer.
const QString kVncHostAdvice = QStringLiteral("Check that a VNC host is running there.");

// The detail is appended, not put in through arg, so a percent sign in it stays plain text. With
// the detail "timed out", "The handshake failed" becomes "The handshake failed: timed out"; an
// empty detail adds no colon.
QString withDetail(const QString& text, const std::string& detail) {
    return detail.empty() ? text : text + QStringLiteral(": ") + QString::fromStdString(detail);
}

// Every stage but running returns its own pair. The switch has no default, so a stage without a
// case also ends at the general sentence below it.
ConnectionFailureText describeTunnel(const ConnectionFailureFacts& facts) {
    const QString ssh = QStringLiteral("the SSH server at %1").arg(facts.sshAddress);
    const std::string& detail = facts.tunnel.detail;
    switch (facts.tunnel.stage) {
    case vantrel::TunnelStage::unresolved:
        return {QStringLiteral("The SSH server's name in %1 could not be resolved").arg(facts.sshAddress),
                QStringLiteral("Check the managed system's host name.")};
    case vantrel::TunnelStage::unreachable:
        return {withDetail(QStringLiteral("The SSH connection to %1 failed").arg(facts.sshAddress), detail),
                QStringLiteral("Check the address and port, and that the managed system's SSH server is running.")};
    case vantrel::TunnelStage::noBackend:
        return {QStringLiteral("Certificate authentication of the viewer is not available in this build"),
                QStringLiteral("Start the viewer with a key file.")};
    case vantrel::TunnelStage::sshHandshake:
        return {withDetail(QStringLiteral("The SSH handshake with %1 failed").arg(ssh), detail),
                QStringLiteral("Check that an SSH server answers at this address and port.")};
    case vantrel::TunnelStage::hostKey:
        return {QStringLiteral("The host key of %1 was refused").arg(ssh),
                QStringLiteral("Check the managed system's host key and the known-hosts files.")};
    case vantrel::TunnelStage::authentication:
        // The two-argument arg fills both places in one pass, so a "%2" within the address is not
        // taken for the user's place.
        return {withDetail(QStringLiteral("The SSH server at %1 refused the key of user %2")
                               .arg(facts.sshAddress, facts.user),
                           detail),
                QStringLiteral("Check the key file and the user name, and that the managed system accepts this "
                               "key.")};
    case vantrel::TunnelStage::channel:
        // From this stage on the SSH server has let the user in, so the advice turns to the KVM
        // server behind it.
        return {withDetail(QStringLiteral("The SSH server at %1 opened no tunnel to the KVM server")
                               .arg(facts.sshAddress),
                           detail),
                QStringLiteral("Check that KVM redirection is enabled on the managed system. ") + kVncHostAdvice};
    case vantrel::TunnelStage::opened:
        return {QStringLiteral("The KVM server behind the SSH server at %1 ended the connection before the "
                               "session began")
                    .arg(facts.sshAddress),
                kVncHostAdvice};
    // A tunnel that was running gives no stage to blame, so it takes the general sentence after
    // the switch.
    case vantrel::TunnelStage::running:
        break;
    }
    return {QStringLiteral("The connection through the SSH server at %1 failed").arg(facts.sshAddress),
            kVncHostAdvice};
}

}  // namespace

// The order decides which cause is told when several are recorded. A handshake failure is tested
// before the tunnel's stage: with the stage at opened and a handshake failure of "too many
// sessions", the user reads that reason and not merely that the connection ended early.
ConnectionFailureText describeConnectionFailure(const ConnectionFailureFacts& facts) {
    if (!facts.streamRefusal.isEmpty()) {
        return {QStringLiteral("The KVM server behind the SSH server at %1 was refused: %2")
                    .arg(facts.sshAddress, facts.streamRefusal),
                QStringLiteral("The KVM server sent what the viewer does not accept; check the managed system's KVM "
                               "server.")};
    }
    // The refusal names the server, says why and what to do about it.
    if (!facts.hostKeyRefusal.isEmpty()) return {facts.hostKeyRefusal, {}};
    if (!facts.handshakeFailure.isEmpty()) {
        return {QStringLiteral("The KVM server behind the SSH server at %1 refused the session: %2")
                    .arg(facts.sshAddress, facts.handshakeFailure),
                QStringLiteral("Check the KVM redirection settings of the managed system.")};
    }
    return describeTunnel(facts);
}

// Line feeds become spaces before the escaping, which would otherwise turn them into visible
// escapes. The closing line feed is added after it, so it stays a real line end: "a", a line feed
// and "b" give "Lumikon: a b" and one line end.
std::string failureConsoleLine(const QString& told) {
    QString line = told;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return "Lumikon: " + platform::escapeControlCharacters(line.toLocal8Bit().toStdString()) + "\n";
}

}  // namespace lumikon
