// The viewer's command line: its fifteen single-dash options, and the
// session values the command-line road gathers from them (or the exit code
// that ends the start).
#pragma once

#include <QCommandLineParser>
#include <optional>
#include <variant>

#include "viewer/app/SessionValues.h"
#include "viewer/app/ViewerExitCodes.h"

namespace lumikon {

void registerViewerOptions(QCommandLineParser& parser);

// Overwrites the value of every -JSON option (-JSON VALUE, -JSON=VALUE, and
// the same with "--") in the argument vector with "x": it holds the portal's
// token and the viewers' passwords, and the vector is what /proc/PID/cmdline
// shows every local user for the whole run.
void hideLaunchArgument(int argc, char** argv);

// The launch argument as the viewer's options read it (the last -JSON value;
// a null text when there is none), copied out of the argument vector, whose
// -JSON values are then overwritten (hideLaunchArgument). Reads nothing but
// the vector: main calls it before anything else is opened, so that neither
// /proc/PID/cmdline nor the copy of the vector the application keeps ever
// shows the launch text to a process that waits for a file or a display.
QString takeLaunchArgument(int argc, char** argv);

// An option whose value is another of the viewer's options ("-i -u kvm"), or
// one that ends the command line ("... -u"): the user left the value out, and
// the next option must not be taken for it, nor an empty value assumed. An
// empty port, key, user or relay ("-u ''") names nothing either.
// kBadArgumentsExitCode, with the reason on standard error; nothing when
// every value is one. The host (-h) is judged with the rest of the command
// line (gatherCommandLineSession).
std::optional<int> refuseOptionWordValues(const QCommandLineParser& parser);

// The port a -p or -rp value names: the viewer's port rule
// (vantrel::lumikonPort: decimal digits only, 1 to 65535); nothing for any
// other text, which the start refuses before anything connects.
std::optional<quint16> viewerPortNumber(const QString& text);

// The encoding that an -encodings value asks for (unknown values give 9).
qint32 encodingForName(const QString& name);

// Public-key mode unless -kcert or -kcert_template is given. Certificate
// mode searches the store (its finding goes to the log) and then ends the
// start with kCertificateAuthUnavailableExitCode: no SSH backend of this
// build signs with the store's key, and a session that cannot authenticate
// must not look like one that ran.
std::variant<SessionValues, int> chooseAuthMode(const QCommandLineParser& parser, SessionValues session);

// The command-line road: host, port, key, relay and user, checked in that
// order; an exit code when the start ends (kBadArgumentsExitCode, or
// kKeyFileMissingExitCode), with its reason on standard error.
std::variant<SessionValues, int> gatherCommandLineSession(const QCommandLineParser& parser,
                                                          SessionValues session);

}  // namespace lumikon
