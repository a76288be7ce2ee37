/*
 * Turns the words of a command line into an option record and the command words that follow, then
 * checks that the two fit together. A table maps each option to a handler, which reads its value,
 * stores it and moves the index; parseArguments runs the handlers until the first word without a
 * dash. The JSON options end that loop early and hand their input to readJsonInput instead.
 * Validation comes last, when all options are known, so their order does not matter to it. Other
 * functions find the command word or password words without running a handler.
 */
#include "core/ArgumentParser.h"

#include "core/CommandContext.h"
#include "core/InstallationPaths.h"
#include "core/JsonInput.h"
#include "core/Logger.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"
#include "core/SecretWords.h"
#include "core/TargetVocabulary.h"
#include "platform/PortText.h"
#include "platform/RecordFiles.h"
#include "platform/SecureMemory.h"
#include "platform/VerboseSettings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace vantrel {

namespace {

using Args = std::vector<std::string>;
using Handler = std::function<int(const Args&, std::size_t&, CCmdOption&, Args&)>;
using Setter = std::function<void(CCmdOption&, const std::string&)>;

// The one option whose value is a password.
constexpr const char* kPasswordOption = "-P";

bool startsWithDash(const std::string& word) { return !word.empty() && word[0] == '-'; }

bool allDigits(const std::string& text) {
    // An empty text has no digit and is refused, which all_of alone would accept. The characters
    // are taken as unsigned because isdigit is undefined for negative values.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::string withoutBlanks(std::string text) {
    // Blanks go wherever they stand, not just at the ends: "80 80" becomes "8080".
    text.erase(std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isblank(c); }), text.end());
    return text;
}

// The comma-separated pieces of a list value, each without blanks. A value
// that ends with a comma has no empty last piece.
std::vector<std::string> listPieces(std::string value) {
    std::vector<std::string> pieces;
    while (!value.empty()) {
        std::size_t comma = value.find(',');
        // An empty piece between commas is kept, so "80,,443" gives "80", "" and "443", while
        // "80," gives just "80". Callers decide what an empty piece means: a port list refuses it,
        // an OID list drops it.
        pieces.push_back(withoutBlanks(value.substr(0, comma)));
        if (comma == std::string::npos) break;
        value.erase(0, comma + 1);
    }
    return pieces;
}

// A listener or discovery port (platform::portFromText). Failures go to
// standard error as they are found: digits that name no port are out of
// range, anything else is no port number at all.
bool checkListPort(const std::string& piece) {
    if (platform::portFromText(piece)) return true;
    // "70000" is all digits and so out of range; "80a" and an empty piece are no port number.
    if (allDigits(piece)) {
        std::cerr << "Error: Port number out of range (1-65535): " << piece << "\n";
    } else {
        std::cerr << "Error: Invalid port number " << piece << "\n";
    }
    return false;
}

// An option that takes one value word and stores it with `set`.
Handler valueOption(std::string valueName, Setter set) {
    // The handlers share one contract: `i` stands on the option at entry and on the last word used
    // at return, and parseArguments then steps past it. A result of 0 goes on, 1 ends the options
    // and -1 fails.
    return [valueName = std::move(valueName), set = std::move(set)](const Args& args, std::size_t& i,
                                                                    CCmdOption& record, Args&) {
        auto value = getOptionValue(args, i, valueName, -1);
        if (!value) return -1;
        set(record, *value);
        // Moves onto the value word. Without this step the parser would take the value for the
        // first command word.
        ++i;
        return 0;
    };
}

// An option without a value.
Handler flagOption(std::function<void(CCmdOption&)> set) {
    return [set = std::move(set)](const Args&, std::size_t&, CCmdOption& record, Args&) {
        set(record);
        // `i` stays on the flag itself, as there is no value word to pass.
        return 0;
    };
}

int portValue(CCmdOption& record, const std::string& value) {
    // A comma alone makes it a list, so "80," sets multiplePorts with a single port. A list leaves
    // `port` and `portGiven` as they were, and validateCommand later refuses it for commands other
    // than discover.
    if (value.find(',') != std::string::npos) {
        for (const std::string& piece : listPieces(value)) {
            if (!checkListPort(piece)) return -1;
            record.ports.push_back(piece);
        }
        record.multiplePorts = true;
        return 0;
    }
    // 0 passes as written: the command that uses the port refuses it with
    // its own reason (a connection's "Invalid port number").
    if (!platform::portFromText(value, platform::PortZero::KeptAsWritten)) {
        reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidPortNumber, value), "");
        return -1;
    }
    record.port = value;
    record.portGiven = true;
    // The single port is entered in the list too, so code that goes through `ports` needs no
    // separate case for it.
    record.ports.push_back(value);
    return 0;
}

int schemeValue(CCmdOption& record, const std::string& value) {
    if (value.find(',') != std::string::npos) {
        for (const std::string& piece : listPieces(value)) {
            // Compared exactly, so "HTTPS" is refused, and so is the empty piece of "http,,https".
            if (piece != "http" && piece != "https") {
                reportOptionError(record, "Error: Invalid scheme");
                return -1;
            }
            record.schemes.push_back(piece);
        }
        record.multipleSchemes = true;
        return 0;
    }
    // Stored before the check, so a refused scheme is still in the record; schemeGiven is what
    // marks an accepted one.
    record.scheme = value;
    if (value != "http" && value != "https") {
        reportOptionError(record, "Error: Invalid scheme");
        return -1;
    }
    record.schemeGiven = true;
    record.schemes.push_back(value);
    return 0;
}

int listenPortsValue(CCmdOption& record, const std::string& value) {
    if (value.find(',') == std::string::npos) {
        reportOptionError(record,
                          "Error: Ports for both http and https need to be provided separated by a comma. "
                          "Example: vantrel -l http:8080,https:8081 listenevents");
        return -1;
    }
    for (const std::string& piece : listPieces(value)) {
        std::size_t colon = piece.find(':');
        // A piece without a colon stands for both parts, and the port is checked first. So "http"
        // fails as a port number, while "8080" passes that check and is then refused as a scheme.
        std::string scheme = colon == std::string::npos ? piece : piece.substr(0, colon);
        std::string port = colon == std::string::npos ? piece : piece.substr(colon + 1);
        if (!checkListPort(port)) return -1;
        if (scheme == "http") {
            record.httpListenPort = port;
        } else if (scheme == "https") {
            record.httpsListenPort = port;
        } else {
            reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidScheme, scheme), "");
            return -1;
        }
    }
    // Set only after the whole list has passed; a failure midway may leave one of the two ports
    // stored without it.
    record.listenPortsGiven = true;
    return 0;
}

// A whole decimal number, as -T and -v take it.
std::optional<std::int32_t> wholeNumber(const std::string& value) {
    ParsedInt number = parseInt(value, 10);
    // A nonzero status means the text was not a usable number. Callers get an empty optional and
    // word the error for their own option.
    if (number.status != 0) return std::nullopt;
    return number.value;
}

int timeoutValue(CCmdOption& record, const std::string& value) {
    auto number = wholeNumber(value);
    // Both limits are allowed: 1 and 3600 pass, 0 and 3601 do not. The empty optional is tested
    // first because reading it would be undefined.
    if (!number || *number < 1 || *number > 3600) {
        reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidTimeout, value), "");
        return -1;
    }
    record.timeout = *number;
    record.timeoutGiven = true;
    return 0;
}

int verboseValue(CCmdOption& record, const std::string& value) {
    auto number = wholeNumber(value);
    if (!number) {
        reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidVerboseNumber, value), "");
        return -1;
    }
    // The level is shared by the process and changes at once, even if a later option fails. Any
    // whole number, 0 included, also turns on both `verbose` switches below.
    verboseLevel.exchange(*number);
    record.verbose = true;
    CommandContext::instance().verbose = true;
    return 0;
}

// -o: records start afresh with this run. A regular file there is removed;
// a FIFO, a terminal or a device of the user's (or not in a folder others may
// write to), and our own descriptors, are written to as they are, opened now;
// a folder, a symbolic link, another user's node and anything else are
// refused, named.
int debugFileValue(const std::string& value) {
    setLogFilePath(value);
    const int error = platform::startRecordsAfresh(value);
    if (error == 0) return 0;
    // Goes to standard error with the path and the system's error number, and the -1 ends the
    // parsing.
    std::cerr << CMessageCatalog::format(CatalogCode::UnableToOpenOutputFile, value, std::int32_t{error}) << "\n";
    return -1;
}

int existingFileValue(const std::string& value, const char* missingMessage, std::string& member) {
    // Only existence is tested, so a folder passes too; `member` keeps its old value when nothing
    // is there.
    if (!std::filesystem::exists(value)) {
        std::cerr << missingMessage << value << "\n"
                  << "Verify the file path is correct and the file is accessible." << "\n";
        return -1;
    }
    member = value;
    return 0;
}

void oidValue(CCmdOption& record, const std::string& value) {
    if (value.find(',') == std::string::npos) {
        // A single value is stored as written, blanks included. In a list, blanks are removed and
        // empty pieces dropped: "1.2, ,1.3" gives two entries.
        record.certOids.push_back(value);
        return;
    }
    for (const std::string& piece : listPieces(value)) {
        if (!piece.empty()) record.certOids.push_back(piece);
    }
}

// An option whose value check may fail: `apply` returns -1 or 0.
Handler checkedOption(std::string valueName, std::function<int(CCmdOption&, const std::string&)> apply) {
    return [valueName = std::move(valueName), apply = std::move(apply)](const Args& args, std::size_t& i,
                                                                        CCmdOption& record, Args&) {
        auto value = getOptionValue(args, i, valueName, -1);
        // `apply` has already reported its own error, so nothing is added here. The index moves
        // only after the value was accepted.
        if (!value || apply(record, *value) != 0) return -1;
        ++i;
        return 0;
    };
}

// Why the -ji file gives no text to read; nothing when it can be read. An
// empty answer would otherwise read as "Invalid JSON input" and send the user
// looking for a fault in a file that is not there.
std::optional<std::string> unreadableInputFile(const std::string& path, std::ifstream& file, int openError) {
    std::error_code ec;
    // Asked before the stream state, because on some platforms a folder opens without error and
    // fails only when read. The error_code form keeps this question from throwing.
    if (std::filesystem::is_directory(path, ec)) return "Input file cannot be read: " + path + " (it is a folder)";
    if (file) return std::nullopt;
    if (openError == ENOENT) return "Input file not found: " + path;
    return "Input file cannot be read: " + path + " (" + std::strerror(openError) + ")";
}

int jsonInputFile(const Args& args, std::size_t& i, CCmdOption& record, Args& words) {
    // Set before the value is looked for, so that a missing file name is already reported in JSON
    // form.
    record.jsonMode = true;
    auto value = getOptionValue(args, i, "Input file", 1);
    if (!value) return -1;
    // -jo is recognised only directly after the file name: with -ji at `i`, the file is at i + 1,
    // -jo at i + 2 and the output file at i + 3.
    if (i + 2 < args.size() && args[i + 2] == "-jo") {
        if (i + 3 >= args.size() || startsWithDash(args[i + 3])) {
            reportResult(1, CMessageCatalog::format(CatalogCode::NeedsToFollow, "Output file", "-jo"), "");
            return -1;
        }
        record.resultFile = args[i + 3];
    }
    // Cleared so that the number read after the open belongs to it, and saved at once because
    // later calls may change errno.
    errno = 0;
    std::ifstream file(*value, std::ios::binary);
    const int openError = errno;
    record.agentMode = false;
    if (const auto unreadable = unreadableInputFile(*value, file, openError)) {
        reportResult(-1, "Error: Invalid JSON input", *unreadable);
        return -1;
    }
    std::string content(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>{});
    // The 1 ends the option loop, so words after the JSON input are not parsed. Only -1 from
    // readJsonInput counts as failure.
    return readJsonInput(content, record, words) == -1 ? -1 : 1;
}

int jsonInputLine(const Args&, std::size_t&, CCmdOption& record, Args& words) {
    record.jsonMode = true;
    std::string line;
    // Reads exactly one line. At the end of the input the line is empty and readJsonInput has to
    // judge that.
    std::getline(std::cin, line);
    record.agentMode = false;
    return readJsonInput(line, record, words) == -1 ? -1 : 1;
}

std::map<std::string, Handler> buildOptionTable() {
    std::map<std::string, Handler> table;
    table["-ji"] = jsonInputFile;
    table["-jdo"] = jsonInputLine;
    table["-h"] = valueOption("Host name", [](CCmdOption& r, const std::string& v) {
        r.host = v;
        r.hostGiven = true;
    });
    table["-u"] = valueOption("User name", [](CCmdOption& r, const std::string& v) {
        r.user = v;
        r.userGiven = true;
    });
    table["-P"] = valueOption("Password", [](CCmdOption& r, const std::string& v) {
        r.password = platform::Secret(v);
        r.passwordGiven = true;
    });
    table["-a"] = valueOption("Authtype", [](CCmdOption& r, const std::string& v) {
        r.authType = v;
        r.authGiven = true;
    });
    table["-p"] = checkedOption("Port", portValue);
    table["-S"] = checkedOption("HTTP/HTTPS scheme", schemeValue);
    table["-l"] = checkedOption("Scheme port association", listenPortsValue);
    table["-t"] = valueOption("target address", [](CCmdOption& r, const std::string& v) {
        r.targetGiven = true;
        r.targets = splitTargetPath(v);
    });
    table["-s"] = valueOption("start ip", [](CCmdOption& r, const std::string& v) {
        r.startIpGiven = true;
        r.startIp = v;
    });
    table["-e"] = valueOption("end ip", [](CCmdOption& r, const std::string& v) {
        r.endIpGiven = true;
        r.endIp = v;
    });
    table["-T"] = checkedOption("Timeout", timeoutValue);
    table["-c"] = valueOption("certificate file", [](CCmdOption& r, const std::string& v) {
        r.certificateFile = v;
        r.certificateGiven = true;
    });
    table["-C"] = flagOption([](CCmdOption& r) { r.skipCertificateCheck = true; });
    table["-v"] = checkedOption("Verbose level", verboseValue);
    table["-o"] = checkedOption("Verbose output file name",
                                [](CCmdOption&, const std::string& v) { return debugFileValue(v); });
    table["-r"] = valueOption("Hostame or IP address", [](CCmdOption& r, const std::string& v) { r.relayHost = v; });
    table["-rp"] = valueOption("Cloud connection port number",
                               [](CCmdOption& r, const std::string& v) { r.relayPort = v; });
    table["-rl"] = valueOption("Local port number", [](CCmdOption& r, const std::string& v) { r.relayLocalPort = v; });
    table["-rc"] = valueOption("Cloud connection certificate in PEM format",
                               [](CCmdOption& r, const std::string& v) { r.relayCertFile = v; });
    table["-rk"] = valueOption("Cloud connection certificate key in PEM format",
                               [](CCmdOption& r, const std::string& v) { r.relayKeyFile = v; });
    table["-rca"] = valueOption("Cloud connection CA certificate in PEM format",
                                [](CCmdOption& r, const std::string& v) { r.relayCaFile = v; });
    table["-cacert"] = valueOption("mTLS CA Certificate path",
                                   [](CCmdOption& r, const std::string& v) { r.caCertFile = v; });
    // The client certificate and its key must exist at this point, while the CA file above is
    // stored without a look at the disk.
    table["-cert"] = checkedOption("mTLS Certificate path", [](CCmdOption& r, const std::string& v) {
        return existingFileValue(v, "Error: Certificate file not found: ", r.clientCertFile);
    });
    table["-key"] = checkedOption("mTLS Key path", [](CCmdOption& r, const std::string& v) {
        return existingFileValue(v, "Error: Key file not found: ", r.clientKeyFile);
    });
    table["-encrypt"] = flagOption([](CCmdOption& r) { r.passwordEncrypted = true; });
    table["-heartbeat"] = flagOption([](CCmdOption& r) { r.heartbeat = true; });
    table["-serial"] = valueOption("Certificate Serial Number",
                                   [](CCmdOption& r, const std::string& v) { r.certSerial = v; });
    table["-oid"] = valueOption("Object ID", oidValue);
    table["-x"] = valueOption("cURL compatible proxy", [](CCmdOption& r, const std::string& v) { r.proxy = v; });
    return table;
}

const std::map<std::string, Handler>& optionTable() {
    // Built at the first call and constant from then on, so threads can look options up without a
    // lock.
    static const std::map<std::string, Handler> table = buildOptionTable();
    return table;
}

// Whether the option takes the word after it as its value: every option of
// the table but its flags, and -jo (read by -ji, not in the table); an
// unknown option takes none.
bool takesValue(const std::string& option) {
    // A new flag of the table has to be entered here too. Otherwise the word after it would be
    // taken for its value: in "-C version" the command word would be missed.
    static const std::set<std::string> flags = {"-C", "-encrypt", "-heartbeat", "-jdo"};
    return option == "-jo" || (optionTable().count(option) > 0 && flags.count(option) == 0);
}

void stripEnclosingQuotes(std::string& text) {
    // The two ends are handled separately, so a quote at one end only is removed as well. The
    // second emptiness test is needed because a lone quote leaves nothing behind.
    if (!text.empty() && text.front() == '"') text.erase(0, 1);
    if (!text.empty() && text.back() == '"') text.pop_back();
}

}  // namespace

std::optional<std::string> getOptionValue(const Args& args, std::size_t index, const std::string& valueName,
                                          int code) {
    // A value cannot begin with a dash: "-h -u" is answered as a missing host name instead of
    // taking "-u" for the host. The index is left alone; the handlers move it.
    if (index + 1 < args.size() && !startsWithDash(args[index + 1])) return args[index + 1];
    reportResult(code, CMessageCatalog::format(CatalogCode::NeedsToFollow, valueName, args[index]), "");
    return std::nullopt;
}

void reportOptionError(const CCmdOption& record, const std::string& message) {
    // The record's own mode decides, so a JSON caller gets a result with code 1 and a log entry,
    // and a text user gets a line on standard error. Callers still have to return their own
    // failure code.
    if (record.jsonMode) {
        CLogger::instance().error(message);
        reportResult(1, message, "");
        return;
    }
    std::cerr << message << "\n";
}

void printVersionBanner() { std::cout << "Vantrel" << " v" << "9.0.0.724" << "\n"; }

bool needsNoHost(const Args& commandWords) {
    static const std::set<std::string> words = {"version", "help", "show", "shell", "exit", "discover",
                                                "listenevents"};
    // No command counts as needing no host. The test also guards front() and back() below, which
    // must not be called on an empty list.
    if (commandWords.empty()) return true;
    // Only the first and the last word matter, so "enumerate help" needs no host but "help
    // enumerate" passes through its first word.
    return words.count(commandWords.front()) > 0 || commandWords.back() == "help";
}

int checkOptionConflicts(CCmdOption& record) {
    if (record.authType == "cert") {
        // Certificate store authentication switches the certificate check back on. As this runs
        // after parsing, it overrides -C wherever that stood on the line.
        record.skipCertificateCheck = false;
        record.certStoreAuth = true;
        if (!record.clientCertFile.empty() || !record.clientKeyFile.empty()) {
            reportOptionError(record,
                              "Error: -a cert (Cert Store Auth) and -cert/-key (Mutual TLS) cannot be specified together");
            return -1;
        }
    }
    if (!record.relayHost.empty() && !record.proxy.empty()) {
        reportOptionError(record, "Error: -r (cloud relay) and -x (proxy) cannot be specified together");
        return -1;
    }
    if (!record.certSerial.empty() && !record.certOids.empty()) {
        reportOptionError(record, "Error: Specify either -oid or -sn (certificate serial number), not both");
        return -1;
    }
    // Changes the record in place, once the conflicts are ruled out: "\"1.2.3\"" with its quotes
    // becomes 1.2.3.
    for (std::string& oid : record.certOids) stripEnclosingQuotes(oid);
    return 0;
}

// Only the root's word: a word below a target is answered by the walk, which
// says whether that target has such a sub-target (10001) or the word's
// instance part is wrong (10003).
int checkTargets(const CCmdOption& record) {
    // An option given without a target word in it has no root to check and passes.
    if (!record.targetGiven || record.targets.empty()) return 0;
    const std::string& target = record.targets.front();
    // The lookup uses the base name, but the message repeats the word as the user typed it.
    if (lookupTargetType(targetBaseName(target)) == kUnknownTargetType) {
        reportOptionError(record, "Error: Invalid target '" + target + "'");
        return -1;
    }
    return 0;
}

int checkDiscoverOptions(const CCmdOption& record, const Args&) {
    const char* failure = nullptr;
    // One host and an address range exclude each other. With neither a host nor a relay host, both
    // ends are required, and the start is asked for first.
    if (record.hostGiven) {
        if (record.startIpGiven || record.endIpGiven) failure = "Error: Invalid options";
    } else if (record.relayHost.empty()) {
        if (!record.startIpGiven) {
            failure = "Start IP address not specified";
        } else if (!record.endIpGiven) {
            failure = "Error: End IP address not specified";
        }
    }
    if (failure == nullptr) return 0;
    reportOptionError(record, failure);
    return -1;
}

int validateCommand(CCmdOption& record, const Args& commandWords) {
    if (checkOptionConflicts(record) != 0 || checkTargets(record) != 0) return -1;
    // The host is asked for only after conflicts and targets have passed. front() is valid in the
    // message because needsNoHost answers true for an empty list.
    if (!record.hostGiven && !record.batchMode && !needsNoHost(commandWords)) {
        reportOptionError(record, CMessageCatalog::format(CatalogCode::HostNotSpecified, commandWords.front()));
        return -1;
    }
    if (commandWords.empty()) {
        // A full range without a command is an unfinished discovery. Other options alone are
        // accepted with 0.
        if (record.startIpGiven && record.endIpGiven) {
            reportOptionError(record, "Error: Command syntax incomplete");
            return -1;
        }
        return 0;
    }
    const std::string& first = commandWords.front();
    if (first == "version") {
        // In JSON mode the command goes on to the caller with 0. In text mode the banner is
        // printed here, and 1 tells the caller that the command has been answered.
        if (record.jsonMode) return 0;
        printVersionBanner();
        return 1;
    }
    // "discover help" asks for the help text, which needs no range.
    bool wantsHelp = commandWords.back() == "help";
    if (first == "discover" && !wantsHelp && checkDiscoverOptions(record, commandWords) != 0) return -1;
    // "version" has already returned above, so a port list does not stop it.
    if (first != "discover" && record.multiplePorts) {
        reportOptionError(record,
                          "Error: Multiple Ports are specified, multiple ports are applicable only to discovery command");
        return -1;
    }
    return 0;
}

namespace {

// The position of the first word past the options and the value words they
// take (args.size() when there is none).
std::size_t commandWordAt(const Args& args) {
    // Walks the words as parseArguments does, but runs no handler and reports nothing. For "-h box
    // -C version" it passes "-h" with its value, then the flag, and returns 3.
    std::size_t i = 0;
    while (i < args.size() && startsWithDash(args[i])) {
        const bool valued = takesValue(args[i]);
        ++i;
        // A valued option followed by another option takes nothing, so the next word is examined
        // as an option of its own.
        if (valued && i < args.size() && !startsWithDash(args[i])) ++i;
    }
    return i;
}

}  // namespace

std::string firstCommandWord(const Args& args) {
    const std::size_t at = commandWordAt(args);
    return at < args.size() ? args[at] : std::string();
}

std::vector<std::size_t> passwordWordPositions(const Args& args) {
    // When there is no command word this is args.size(), which still makes a valid, empty subspan
    // below.
    const std::size_t at = commandWordAt(args);
    std::vector<std::size_t> positions;
    // Wherever it stands: an unknown option with a value word ("-hh HOST")
    // ends the options early, and the -P value after it is still the user's
    // password while the run reads its registry file.
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == kPasswordOption && !startsWithDash(args[i + 1])) positions.push_back(i + 1);
    }
    for (std::size_t word : secretWordPositions(std::span<const std::string>(args).subspan(at)))
        positions.push_back(at + word);
    // The same word can be found by both loops. std::unique removes only neighbours, so the
    // positions must be sorted first.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

bool asksForJsonInput(const Args& args) {
    // No value word begins with "-": any such word before the command is an option.
    const auto options = args.begin() + static_cast<std::ptrdiff_t>(commandWordAt(args));
    return std::any_of(args.begin(), options, [](const std::string& word) { return word == "-ji" || word == "-jdo"; });
}

int parseArguments(Args args, CCmdOption& record, Args& commandWords) {
    // The words may hold a password: wipe this copy whatever the outcome.
    struct WipeWords {
        Args& words;
        ~WipeWords() {
            // Runs at any way out of parseArguments, exceptions included. It refers to the
            // parameter, which outlives this local object.
            for (std::string& word : words) platform::secureWipe(word);
        }
    } wipe{args};
    // Results reported while parsing follow the modes of the record being parsed.
    ParsingOptionsScope reporting(record);
    const auto& table = optionTable();
    std::size_t i = 0;
    while (i < args.size() && startsWithDash(args[i])) {
        auto found = table.find(args[i]);
        if (found == table.end()) {
            reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidOption, args[i]), "");
            return -1;
        }
        // The handler may move `i` onto its value word, so the step below starts from the last
        // word used.
        int result = found->second(args, i, record, commandWords);
        if (result == -1) return -1;
        // Leaves `i` on the JSON option; the words after it stay unread, as the copy below is
        // skipped in JSON mode.
        if (result == 1) break;
        ++i;
    }
    if (!record.jsonMode) {
        // In text mode the remaining words are appended, dashes included: options after the
        // command word belong to the command. In JSON mode readJsonInput was given the same list
        // to fill.
        commandWords.insert(commandWords.end(), args.begin() + i, args.end());
    }
    return validateCommand(record, commandWords);
}

}  // namespace vantrel
