// What a failed first connection is reported as: the server that failed (the
// SSH server at the session's address, or the KVM server behind it), why,
// and advice for that kind of failure.
#include "viewer/app/ConnectionFailureText.h"

#include <gtest/gtest.h>

namespace lumikon {
namespace {

using vantrel::TunnelStage;

// Each row pairs the facts of one failure with the exact reason and advice expected, so a change
// of wording in describeConnectionFailure must be made here too.
TEST(ConnectionFailureTextTest, EachFailureNamesItsServerAndGetsItsAdvice) {
    struct FailureRow {
        const char* name;
        ConnectionFailureFacts facts;
        QString reason;
        QString advice;
    };
    const QString at = QStringLiteral("127.0.0.2:22");
    // Sets the address and user in every row, even where the text must not use them: the user
    // shows only when the key is refused, and the certificate row names neither. An empty detail
    // must leave no trailing colon, as the SSH handshake row shows.
    const auto facts = [&at](TunnelStage stage, std::string detail = {}) {
        ConnectionFailureFacts made;
        made.sshAddress = at;
        made.user = QStringLiteral("kvm");
        made.tunnel = {stage, std::move(detail)};
        return made;
    };
    // A tunnel that opened can still fail in three ways, told apart by these texts: a refused
    // stream, a failed handshake, or neither, which means the KVM server ended the connection
    // before the session began.
    ConnectionFailureFacts refusedStream = facts(TunnelStage::opened);
    refusedStream.streamRefusal = QStringLiteral("Unsupported Message Type: 99");
    // The host key refusal is already a full sentence with the address in it, so it must come
    // through unchanged and without advice.
    ConnectionFailureFacts refusedHostKey = facts(TunnelStage::hostKey);
    refusedHostKey.hostKeyRefusal = QStringLiteral("host key of 127.0.0.2:22 is not known: the server offered ...");
    ConnectionFailureFacts failedHandshake = facts(TunnelStage::opened);
    failedHandshake.handshakeFailure = QStringLiteral("SecurityResult failed: too many tries");
    const QString vncHost = QStringLiteral("Check that a VNC host is running there.");
    // The detail is appended after a colon where it explains the failure, as in "failed:
    // Connection refused". For an unresolved name it is left out: "kvm.invalid" is in the facts,
    // but the reason names only the address. A channel failure gets two pieces of advice, because
    // either disabled redirection or a missing VNC host can be behind it.
    const FailureRow rows[] = {
        {.name = "name not resolved", .facts = facts(TunnelStage::unresolved, "kvm.invalid"),
         .reason = QStringLiteral("The SSH server's name in 127.0.0.2:22 could not be resolved"),
         .advice = QStringLiteral("Check the managed system's host name.")},
        {.name = "nothing listens", .facts = facts(TunnelStage::unreachable, "Connection refused"),
         .reason = QStringLiteral("The SSH connection to 127.0.0.2:22 failed: Connection refused"),
         .advice = QStringLiteral("Check the address and port, and that the managed system's SSH server is running.")},
        {.name = "SSH handshake", .facts = facts(TunnelStage::sshHandshake),
         .reason = QStringLiteral("The SSH handshake with the SSH server at 127.0.0.2:22 failed"),
         .advice = QStringLiteral("Check that an SSH server answers at this address and port.")},
        {.name = "host key", .facts = refusedHostKey, .reason = refusedHostKey.hostKeyRefusal, .advice = {}},
        {.name = "key refused", .facts = facts(TunnelStage::authentication, "Unable to authenticate"),
         .reason = QStringLiteral("The SSH server at 127.0.0.2:22 refused the key of user kvm: Unable to authenticate"),
         .advice = QStringLiteral("Check the key file and the user name, and that the managed system accepts this "
                                  "key.")},
        {.name = "no tunnel", .facts = facts(TunnelStage::channel, "Channel open failure (connect failed)"),
         .reason = QStringLiteral("The SSH server at 127.0.0.2:22 opened no tunnel to the KVM server: Channel open "
                                  "failure (connect failed)"),
         .advice = QStringLiteral("Check that KVM redirection is enabled on the managed system. ") + vncHost},
        {.name = "KVM server ended at once", .facts = facts(TunnelStage::opened),
         .reason = QStringLiteral("The KVM server behind the SSH server at 127.0.0.2:22 ended the connection before "
                                  "the session began"),
         .advice = vncHost},
        {.name = "RFB handshake refused", .facts = failedHandshake,
         .reason = QStringLiteral("The KVM server behind the SSH server at 127.0.0.2:22 refused the session: "
                                  "SecurityResult failed: too many tries"),
         .advice = QStringLiteral("Check the KVM redirection settings of the managed system.")},
        {.name = "RFB stream refused", .facts = refusedStream,
         .reason = QStringLiteral("The KVM server behind the SSH server at 127.0.0.2:22 was refused: Unsupported "
                                  "Message Type: 99"),
         .advice = QStringLiteral("The KVM server sent what the viewer does not accept; check the managed system's "
                                  "KVM server.")},
        {.name = "certificate", .facts = facts(TunnelStage::noBackend),
         .reason = QStringLiteral("Certificate authentication of the viewer is not available in this build"),
         .advice = QStringLiteral("Start the viewer with a key file.")},
    };
    for (const FailureRow& row : rows) {
        // Names the row in a failure's output, as all rows share the same checks.
        SCOPED_TRACE(row.name);
        const ConnectionFailureText text = describeConnectionFailure(row.facts);
        EXPECT_EQ(text.reason, row.reason);
        EXPECT_EQ(text.advice, row.advice);
        // The SSH address is never called the KVM server.
        EXPECT_FALSE(text.reason.contains(QStringLiteral("KVM server at"))) << text.reason.toStdString();
    }
}

// The console's line holds the server's words on it, never its controls: a
// line of the server's choosing or an escape sequence the terminal obeys.
TEST(ConnectionFailureTextTest, TheConsoleLineHoldsNoControlAServerSent) {
    // The tunnel's stage keeps its default here; the handshake failure alone must be enough to
    // choose the text.
    ConnectionFailureFacts facts;
    facts.sshAddress = QStringLiteral("127.0.0.2:22");
    // Four controls are planted: a newline that would start a forged line, an escape that would
    // change the terminal's colour, a carriage return, and U+0085, a control beyond ASCII.
    facts.handshakeFailure = QStringLiteral("SecurityResult failed: x\n[forged] line\x1b[31m\r\u0085");
    const ConnectionFailureText text = describeConnectionFailure(facts);
    // Newlines become spaces, both the server's and the one joining reason and advice, while the
    // other controls are spelled out: the escape byte becomes the four characters \x1b, and U+0085
    // becomes \x85. The only real newline left is the one that ends the line.
    EXPECT_EQ(failureConsoleLine(text.reason + QStringLiteral(".\n") + text.advice),
              "Lumikon: The KVM server behind the SSH server at 127.0.0.2:22 refused the session: SecurityResult "
              "failed: x [forged] line\\x1b[31m\\x0d\\x85. Check the KVM redirection settings of the managed "
              "system.\n");
}

}  // namespace
}  // namespace lumikon
