// Lumikon's exit codes, the one list: vantrel, which starts the viewer for a
// KVM session, tells the user what each one means, so a code is never reused
// for another failure. Every code but 0 comes with its reason on standard
// error (StartRefusal.h, and the window for a failed first connection).
#pragma once

namespace lumikon {

// The session ended normally, or an outside viewer ran and ended.
inline constexpr int kSessionEndedExitCode = 0;
// No display to show the window on.
inline constexpr int kNoDisplayExitCode = 1;
// The key file named by -i (or by the portal's launch argument) does not exist.
inline constexpr int kKeyFileMissingExitCode = 2;
// Arguments missing or not valid: no host, a bad port, no user with a key file.
inline constexpr int kBadArgumentsExitCode = 3;
// The first connection failed (the SSH server, its host key, the
// authentication, the tunnel or the KVM server behind it), or the outside
// viewer of a portal launch could not be started.
inline constexpr int kConnectionFailedExitCode = 4;
// Certificate authentication (-kcert, -kcert_template) was asked for: no SSH
// backend of this build can sign with the store's key.
inline constexpr int kCertificateAuthUnavailableExitCode = 5;
// The user closed the window before any session began: the viewer never got
// as far as a connection (the SSH tunnel up and the KVM server's RFB
// handshake done). A session that began and was then closed ends with 0.
inline constexpr int kClosedBeforeSessionExitCode = 6;

}  // namespace lumikon
