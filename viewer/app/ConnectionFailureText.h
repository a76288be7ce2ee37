// What the viewer tells the user when its first connection failed: which of
// the two servers failed (the managed system's SSH server, at the address
// the session was started with, or the KVM server behind it, reached
// through the tunnel), why, and what to check for that kind of failure.
#pragma once

#include <QString>
#include <string>

#include "redirection/SSHConnection.h"

namespace lumikon {

struct ConnectionFailureFacts {
    // "host:port" of the SSH server, as the session was started.
    QString sshAddress;
    QString user;
    // The RFB client's refusal of the KVM server's stream; empty: none.
    QString streamRefusal;
    // Why the KVM server's RFB handshake failed; empty: it did not.
    QString handshakeFailure;
    // The tunnel's refusal of the SSH server's host key; empty: none.
    QString hostKeyRefusal;
    // How far the last tunnel got.
    vantrel::TunnelOutcome tunnel;
};

struct ConnectionFailureText {
    // One sentence without its full stop: what failed and why.
    QString reason;
    // What to check; empty where the reason already says it.
    QString advice;
};

// The stream's refusal first, then the host key's, then the tunnel's stage.
ConnectionFailureText describeConnectionFailure(const ConnectionFailureFacts& facts);

// The line the console that started the viewer reads for a failure told as
// `told` (the box's informative text): "Lumikon: " and the text on one line,
// every control character escaped (platform/ControlCharacter.h), since the
// reason may hold a server's own words (the RFB handshake's reason) and the
// line reaches a terminal.
std::string failureConsoleLine(const QString& told);

}  // namespace lumikon
