/*
 * Carries a run from process set-up to exit code: the launch-folder check, the parsing of the
 * arguments, then either the batch or a single command. The check goes down through
 * getInstallationPath to readRegistryString and compares the recorded path with the program's real
 * folder. Parsing fills the record and the command words, and everything later works from these,
 * because the argument words are wiped as soon as parsing succeeds.
 */
#include "app/ProgramEntry.h"

#include "app/BatchRun.h"
#include "app/CommandRun.h"
#include "app/LaunchFolderAdvice.h"
#include "core/ArgumentParser.h"
#include "core/CommandContext.h"
#include "core/InstallationPaths.h"
#include "core/Logger.h"
#include "core/OutputResult.h"
#include "core/relay/VeskRelay.h"
#include "help/Help.h"
#include "platform/Interruption.h"
#include "platform/Registry.h"
#include "platform/SecureMemory.h"
#include "platform/SharedStreams.h"
#include "wsman/ClientBringUp.h"
#include "wsman/certs/ClientCertificate.h"

#include <openssl/crypto.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <vector>

namespace vantrel {

namespace {

constexpr std::size_t kRegistryChunk = 1024;
constexpr std::size_t kRegistryLimit = 1048576;
constexpr std::size_t kLogBuffer = 1024;

// printf-style log text in a fixed buffer; longer text is cut.
template <typename... Args>
std::string logText(const char* pattern, Args... args) {
    // Holds at most 1023 characters and the closing NUL. The arguments go to a C variadic
    // function, so a std::string has to be passed as c_str().
    char buffer[kLogBuffer];
    std::snprintf(buffer, sizeof buffer, pattern, args...);
    return buffer;
}

}  // namespace

// `out` is assigned only on success; each failure logs its reason and leaves it untouched.
bool readRegistryString(const std::string& subKey, const std::string& valueName, std::string& out) {
    CLogger& log = CLogger::instance();
    if (subKey.empty()) {
        log.info("Sub key missing.");
        return false;
    }
    if (valueName.empty()) {
        log.info("Attribute name missing.");
        return false;
    }
    auto key = platform::RegistryKey::openLocalMachine(subKey);
    if (!key) {
        log.info(logText("RegOpenKeyEx() API encountered an error: %u.", platform::lastSystemError()));
        return false;
    }
    std::vector<char> buffer(kRegistryChunk);
    std::size_t size = buffer.size();
    unsigned status = key->queryValue(valueName, buffer.data(), size);
    while (status == platform::kErrorMoreData) {
        // The buffer grows by 1024 bytes a round. At 1048576 the next step would be 1049600, over
        // the limit, so the read is given up and the loop cannot run on for ever.
        if (buffer.size() + kRegistryChunk > kRegistryLimit) {
            log.info("Registry value exceeds maximum allowed buffer size.");
            return false;
        }
        buffer.resize(buffer.size() + kRegistryChunk);
        // Reset each round, since the query takes the buffer's capacity in `size` and gives the
        // value's length back in it.
        size = buffer.size();
        status = key->queryValue(valueName, buffer.data(), size);
    }
    if (status != platform::kErrorSuccess) {
        log.info(logText("RegQueryValueEx() API encountered an error: %u.", status));
        return false;
    }
    log.info("Read key successful.");
    // The closing NUL is left out: 6 stored bytes of "/opt/" give 5 characters. An empty value
    // gives empty text instead of letting size - 1 wrap.
    out.assign(buffer.data(), size == 0 ? 0 : size - 1);
    return true;
}

bool getInstallationPath(const std::string& valueName, std::string& out, const std::string& subKey) {
    CLogger& log = CLogger::instance();
    if (valueName.empty()) {
        log.info("Installation path is empty.");
        return false;
    }
    if (!readRegistryString(subKey, valueName, out)) {
        log.info("Reading key failed.");
        return false;
    }
    log.info(logText("Installed path: = %s\n", out.c_str()));
    return true;
}

bool checkLaunchFolder(const std::string& subKey) {
    CLogger& log = CLogger::instance();
    log.info("Fetching Installation Path");
    std::string installed;
    if (!getInstallationPath("InstallationPath", installed, subKey)) {
        log.info(logText("Encountered error reading installation path: = %s. Error: %u\n", "InstallationPath",
                         platform::lastSystemError()));
        return false;
    }
    // The recorded path has to end in a slash: "/opt/v/" gives "/opt/v/bin", while "/opt/v" would
    // give "/opt/vbin" and never match. The two are compared below as plain text, with no
    // normalising.
    std::string expected = installed + "bin";
    std::string actual = getExecutableFolder().string();
    log.info(logText("(INST: %s), (CWD: %s)", expected.c_str(), actual.c_str()));
    if (expected == actual) {
        log.info("Both installed path and CWD paths match.");
        return true;
    }
    log.error(logText("Installed path doesn't match CWD path. Error: %u", platform::lastSystemError()));
    return false;
}

int vantrelMain(std::vector<std::string>& args, const CommandRegistry& registry) {
    platform::lineUpStandardStreams();
    // Comes before other OpenSSL use, because this first initialisation is what keeps the library
    // from loading its configuration file by itself.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr);
    pelk::registerStoreCertificateExporter();
    // Checked before the arguments are looked at, so even the usage text needs a start from the
    // right folder.
    if (!checkLaunchFolder(kInstallationSubKey)) {
        refuseLaunch(kInstallationSubKey, asksForJsonInput(args));
        return -1;
    }
    // A relay left running (JSON mode, the shell, a failed command) ends before
    // OpenSSL's exit-time clean-up, which frees only the exiting thread's state.
    struct RelayCloser {
        // Runs on every return below. Being declared before the record and the words, it is
        // destroyed after them.
        ~RelayCloser() { closeVESKObject(); }
    } relayCloser;
    CCmdOption record;
    std::vector<std::string> commandWords;
    if (args.empty()) {
        printUsage();
        return 0;
    }
    // Starts as a failure, so -1 is returned when parseArguments throws before giving a result.
    int pending = -1;
    const std::uint64_t written = CommandContext::instance().documentsWritten;
    try {
        pending = parseArguments(args, record, commandWords);
        CommandContext::instance().initialize(record, commandWords);
    } catch (const std::exception&) {
        std::cerr << "Error: Invalid arguments entered by user!" << "\n";
        // JSON input that could not be read (a batch entry that is no object)
        // still owes the agent an answer, unless the reader gave one.
        if (record.jsonMode && CommandContext::instance().documentsWritten == written) {
            // The context may not have been initialised when parsing threw; the scope makes this
            // record's options apply to the report.
            const ParsingOptionsScope reporting(record);
            reportError(-1, "Error: Invalid arguments entered by user!");
        }
        return pending;
    }
    // The copy may hold a password: it goes as soon as it is parsed.
    for (std::string& word : args) platform::secureWipe(word);
    if (pending == -1) {
        if (!record.jsonMode) std::cerr << "Try 'vantrel help' for more information" << "\n";
        return -1;
    }
    // The parser has already given the whole answer, such as the version banner, so no command is
    // left to run.
    if (pending == 1) return 0;
    // The command words are not used here: each worker reads its own words from its batch entry.
    if (record.batchMode) {
        const int result = runBatch(registry, record);
        platform::endIfInterrupted();
        return result;
    }
    std::cout << "\n" << std::flush;
    int result = runCommand(registry, record, commandWords);
    std::cout << "\n";
    // runCommand turns an interruption into a plain -1, so the signal is acted on here, once the
    // command has finished and its output is written.
    platform::endIfInterrupted();
    return result;
}

}  // namespace vantrel
