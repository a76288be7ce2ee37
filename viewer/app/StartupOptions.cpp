/*
 * Turns the viewer's argument vector into session values, or into the exit code of a refused
 * start. One table of option rows both registers the options with the parser and drives the check
 * for missing values. The two session steps take a SessionValues by value and give it back filled
 * in, or return the int from refuseStart once the log and standard error have the reason. The
 * launch argument goes another way: a parser of its own reads it, and its text in the vector is
 * then overwritten.
 */
#include "viewer/app/StartupOptions.h"

#include <QFileInfo>
#include <cstring>
#include <string>

#include "platform/ArgumentHiding.h"
#include "redirection/LumikonCommandLine.h"
#include "viewer/app/CertAuthConfig.h"
#include "viewer/app/StartRefusal.h"
#include "viewer/rfb/RfbLog.h"

namespace lumikon {

namespace {

QString startupOptionValue(const QCommandLineParser& parser, const char* name) {
    return parser.value(QString::fromLatin1(name));
}

bool startupOptionGiven(const QCommandLineParser& parser, const char* name) {
    return parser.isSet(QString::fromLatin1(name));
}

// The value part of a -JSON word that carries one ("-JSON=..."), else null.
char* attachedLaunchValue(char* word) {
    for (const char* name : {"-JSON=", "--JSON="}) {
        const std::size_t length = std::strlen(name);
        // Points into the word itself, not at a copy, so that hideLaunchArgument can overwrite the
        // value in place. For "-JSON=abc" that is the "abc" after the first six characters.
        if (std::strncmp(word, name, length) == 0) return word + length;
    }
    return nullptr;
}

// Whether the option ends the command line without its value ("... -u"). The
// parser counts it as found with no value added for it, also when it was
// given with a value before ("-u kvm ... -u").
bool valueLeftOut(const QCommandLineParser& parser, const char* option) {
    const QString name = QString::fromLatin1(option);
    // For "-u kvm -u" the name counts twice and the values once, and 2 > 1 shows that the last one
    // has none. The parser's value() alone would still give "kvm".
    return parser.optionNames().count(name) > parser.values(name).size();
}

// Why the value of a given option is missing, for its reason; empty when it
// has one.
QString missingValueReason(const QCommandLineParser& parser, const vantrel::LumikonOptionRow& row) {
    if (!startupOptionGiven(parser, row.name)) return {};
    // This case has to be asked first: the value read below would be an earlier one or an empty
    // text, and the reason would not fit.
    if (valueLeftOut(parser, row.name)) return QStringLiteral("it is the last word");
    return QString::fromStdString(
        vantrel::lumikonMissingValueReason(row.name, startupOptionValue(parser, row.name).toStdString()));
}

// The refusal of a port option's value that viewerPortNumber does not take.
int refusePort(const char* option, const QString& text) {
    return refuseStart(kBadArgumentsExitCode, QStringLiteral("Invalid port %1.").arg(text),
                       QString::fromStdString(vantrel::lumikonPortRefusal(option, text.toStdString())));
}

}  // namespace

std::optional<quint16> viewerPortNumber(const QString& text) { return vantrel::lumikonPort(text.toStdString()); }

// Stops at the first row, in table order, whose value is missing, so one start reports one option.
// gatherCommandLineSession does not repeat this check for -i, -u and the relay options, so it has
// to pass before their values are used.
std::optional<int> refuseOptionWordValues(const QCommandLineParser& parser) {
    // Rows without a value name are plain switches and have no value to miss.
    for (const vantrel::LumikonOptionRow& row : vantrel::lumikonOptionRows()) {
        // A host is refused with its own words once the road needs it.
        if (row.valueName == nullptr || std::strcmp(row.name, "h") == 0) continue;
        const QString why = missingValueReason(parser, row);
        if (why.isEmpty()) continue;
        const QLatin1String name(row.name);
        return refuseStart(kBadArgumentsExitCode, QStringLiteral("Value of -%1 is missing.").arg(name),
                           QStringLiteral("no value given for -%1 (%2)\n").arg(name, why) + viewerUsageText());
    }
    return std::nullopt;
}

void hideLaunchArgument(int argc, char** argv) {
    for (int index = 1; index < argc; ++index) {
        if (char* value = attachedLaunchValue(argv[index])) {
            platform::hideArgumentText(value);
        } else if ((std::strcmp(argv[index], "-JSON") == 0 || std::strcmp(argv[index], "--JSON") == 0) &&
                   index + 1 < argc) {
            // Steps over the value as well, so that a value reading "-JSON" is not taken for the
            // next option. The bound in the condition keeps a final -JSON without a value from
            // reaching past the vector.
            platform::hideArgumentText(argv[++index]);
        }
    }
}

QString takeLaunchArgument(int argc, char** argv) {
    QCommandLineParser parser;
    // All options are needed even to read one: the parser has to know which of them take the next
    // word, or it would split the line differently from the main parse.
    registerViewerOptions(parser);
    (void)parser.addVersionOption();
    QStringList arguments;
    // The QString holds its own copy of each word, so the launch text outlives the overwriting of
    // argv below. Hiding first would leave only the overwritten text to parse.
    for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
    (void)parser.parse(arguments);
    QString launch = parser.value(QStringLiteral("JSON"));
    hideLaunchArgument(argc, argv);
    return launch;
}

void registerViewerOptions(QCommandLineParser& parser) {
    // In the parser's default mode "-rp" would be read as the two short options r and p, and
    // "-JSON" as four of them.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const vantrel::LumikonOptionRow& row : vantrel::lumikonOptionRows()) {
        QCommandLineOption entry(QString::fromLatin1(row.name), QString::fromLatin1(row.description));
        // Without a value name the option is a switch, and the parser leaves the word after it
        // alone.
        if (row.valueName != nullptr) entry.setValueName(QString::fromLatin1(row.valueName));
        parser.addOption(entry);
    }
}

// Names are compared with their case: "AV1" gives 50, while "av1" is logged as unknown and gives
// 9, the same as "ultra". An unknown name therefore does not end the start.
qint32 encodingForName(const QString& name) {
    if (name == QLatin1String("ultra")) return 9;
    if (name == QLatin1String("raw")) return 0;
    if (name == QLatin1String("AV1")) return 50;
    rfbLogInfo(QStringLiteral("Unknown encoding %1.").arg(name));
    return 9;
}

std::variant<SessionValues, int> chooseAuthMode(const QCommandLineParser& parser, SessionValues session) {
    const QString templateName = startupOptionValue(parser, "kcert_template");
    const QString configPath = startupOptionValue(parser, "certauthconfig");
    // -kcert counts by its mere presence, -kcert_template only with a value that is not empty.
    // Either one is enough for certificate mode, even when -i names a key file too.
    if (!startupOptionGiven(parser, "kcert") && templateName.isEmpty()) {
        rfbLogInfo(QStringLiteral("Auth mode: Public key (libssh2)"));
        session.authMode = 0;
        return session;
    }
    rfbLogInfo(QStringLiteral("Auth mode: Certificate"));
    session.authMode = 1;
    // The search still runs: its lines tell an administrator whether the
    // store and the templates are right for a build that can use them.
    const CertStoreMatch match = loadCertAuthConfig(templateName, configPath);
    // A match only adds a line to the log. Found or not, the start ends with the same refusal
    // below.
    if (match.found) {
        rfbLogInfo(QStringLiteral("Certificate with template \"%1\" found in the MY store; certificate "
                                  "authentication is not available in this build")
                       .arg(match.templateName));
    }
    return refuseStart(kCertificateAuthUnavailableExitCode,
                       QStringLiteral("Certificate authentication is not available in this build."),
                       QStringLiteral("certificate authentication of the viewer (-kcert, -kcert_template) is not "
                                      "available in this build; start it with a key file (-i KEY_FILE)"));
}

// Each failed check returns at once, so only the first problem in the order of the checks is
// reported. What `session` already holds serves as the default: without -p a fresh SessionValues
// keeps port 22, and without -encodings it keeps encoding 9.
std::variant<SessionValues, int> gatherCommandLineSession(const QCommandLineParser& parser,
                                                          SessionValues session) {
    if (startupOptionGiven(parser, "encodings")) {
        const QString name = startupOptionValue(parser, "encodings");
        rfbLogInfo(QStringLiteral("Encoding is %1.").arg(name));
        session.encoding = encodingForName(name);
    }
    // "-h" as the last word, "-h ''", or an option after -h ("-h -p 22";
    // no host name begins with "-") names no host as much as no -h does.
    if (!startupOptionGiven(parser, "h") || valueLeftOut(parser, "h") ||
        !vantrel::isLumikonHost(startupOptionValue(parser, "h").toStdString())) {
        // For "-h -p 22" the parser takes "-p" as the host, so the host rule refuses it here
        // instead of the viewer trying to reach a host of that name.
        return refuseStart(kBadArgumentsExitCode, QStringLiteral("Hostname is missing."),
                           QStringLiteral("no host given (-h HOST)\n") + viewerUsageText());
    }
    session.host = startupOptionValue(parser, "h");
    rfbLogInfo(QStringLiteral("Hostname is %1.").arg(session.host));
    if (startupOptionGiven(parser, "p")) {
        const QString text = startupOptionValue(parser, "p");
        const std::optional<quint16> port = viewerPortNumber(text);
        if (!port) return refusePort("p", text);
        session.port = *port;
    }
    rfbLogInfo(QStringLiteral("Port is %1").arg(session.port));
    // A key file given with -i goes before a key from the store: if the file does not exist the
    // start ends, even when keyFromStore is set.
    if (startupOptionGiven(parser, "i")) {
        session.keyPath = startupOptionValue(parser, "i");
        rfbLogInfo(QStringLiteral("KVMSSHKey is %1").arg(session.keyPath));
        if (!QFileInfo::exists(session.keyPath)) {
            return refuseStart(kKeyFileMissingExitCode,
                               QStringLiteral("KVMSSHKey does not exist in the path provided. Error code: %1")
                                   .arg(kKeyFileMissingExitCode),
                               QStringLiteral("the key file %1 (-i) does not exist").arg(session.keyPath));
        }
    } else if (session.keyFromStore) {
        rfbLogInfo(QStringLiteral("Key provided via certificate store; -i not required."));
    } else {
        rfbLogInfo(QStringLiteral("KVMSSHKey is missing."));
        // No refusal here: the start goes on without a key, and the user check at the end is
        // skipped, so -u is not read either.
        session.noSsh = true;
    }
    if (startupOptionGiven(parser, "r")) {
        session.relayed = true;
        session.relay.server = startupOptionValue(parser, "r");
        // Without -rp the relay port stays as it came in, "443" in a fresh RelayValues.
        if (startupOptionGiven(parser, "rp")) {
            const QString text = startupOptionValue(parser, "rp");
            const std::optional<quint16> port = viewerPortNumber(text);
            if (!port) return refusePort("rp", text);
            session.relay.port = QString::number(*port);
        }
        // Options that were left out give empty texts. The three files are neither required nor
        // looked for at this point.
        session.relay.certificateFile = startupOptionValue(parser, "rc");
        session.relay.keyFile = startupOptionValue(parser, "rk");
        session.relay.caFile = startupOptionValue(parser, "rca");
    }
    // With a key -u is required: the default user in SessionValues does not stand in for a missing
    // one.
    if (!session.noSsh) {
        if (!startupOptionGiven(parser, "u")) {
            return refuseStart(kBadArgumentsExitCode, QStringLiteral("KVM user is missing."),
                               QStringLiteral("no user given: -u USER goes with -i KEY_FILE\n") + viewerUsageText());
        }
        session.user = startupOptionValue(parser, "u");
        rfbLogInfo(QStringLiteral("KVM user %1").arg(session.user));
    }
    return session;
}

}  // namespace lumikon
