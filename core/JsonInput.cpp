/*
 * Turns JSON text or an already parsed value into an option record and command words. A batch
 * object has its shared defaults copied into each entry, and the entries are stored unread. A
 * single object fills the record at once, then passes through certificate, scheme, target and port
 * steps in that order. Failed checks are reported where they are found and come back as -1, which
 * can leave the record partly filled.
 */
#include "core/JsonInput.h"

#include "core/CatalogCode.h"
#include "core/CommandContext.h"
#include "core/Logger.h"
#include "core/OutputResult.h"
#include "core/TargetVocabulary.h"
#include "platform/PortText.h"
#include "platform/VerboseSettings.h"

#include <json/reader.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace vantrel {

namespace {

bool parseJson(const std::string& text, Json::Value& root) {
    Json::CharReaderBuilder builder;
    std::istringstream in(text);
    std::string errors;
    try {
        return Json::parseFromStream(builder, in, &root, &errors);
    } catch (const std::exception&) {
        return false;  // nesting beyond the reader's limit
    }
}

// Only null, [] and {} count as no default; a scalar such as 0 or false is still a value to pass
// on.
bool isEmptyDefault(const Json::Value& value) {
    return value.isNull() || ((value.isArray() || value.isObject()) && value.empty());
}

int readBatch(const Json::Value& root, CCmdOption& record, std::vector<std::string>& words) {
    record.jsonMode = true;
    record.batchMode = true;
    record.concurrency = root.get("concurrency", 0).asInt();
    const Json::Value commands = root.get("Commands", Json::Value(Json::arrayValue));
    // Without a root "C" the default is 0, so entries lacking one receive an explicit 0; only a
    // root null leaves them without it.
    const Json::Value skipCheck = root.get("C", 0);
    const Json::Value target = root.get("t", "");

    // An entry's own member wins over the shared one: with root "t" of "b", the entries {"t":"a"}
    // and {} end up with "a" and "b". Working on a copy leaves the caller's root unchanged.
    for (const Json::Value& element : root["batch"]) {
        Json::Value entry = element;
        if (!entry.isMember("Commands") && !isEmptyDefault(commands)) entry["Commands"] = commands;
        if (!entry.isMember("C") && !skipCheck.isNull()) entry["C"] = skipCheck;
        if (!entry.isMember("t") && target.isString() && !target.asString().empty()) entry["t"] = target;
        record.batchEntries.push_back(std::move(entry));
    }
    if (!isEmptyDefault(commands)) {
        for (const Json::Value& word : commands) words.push_back(word.asString());
    }
    record.commands = words;
    return 0;
}

// A client certificate or key named in the input must exist.
bool checkFileExists(const std::string& path, const char* prefix) {
    // An empty path means that no file was named, which is no error.
    if (path.empty() || std::filesystem::exists(path)) return true;
    std::string message = std::string(prefix) + path +
                          ". Verify the path and that the invoking account (e.g. the Quorel service account) can "
                          "access the file.";
    CLogger::instance().error(message);
    reportResult(numberOf(CatalogCode::ClientCertificateFileUnreadable), message, "");
    return false;
}

// Presence is judged by content, so an empty "host" in the input counts as not given. Call it
// after the record has been filled.
void deriveGivenFlags(CCmdOption& record) {
    record.hostGiven = !record.host.empty();
    record.userGiven = !record.user.empty();
    record.passwordGiven = !record.password.empty();
    record.authGiven = !record.authType.empty();
    record.startIpGiven = !record.startIp.empty();
    record.endIpGiven = !record.endIp.empty();
}

int readSingleObject(const Json::Value& root, CCmdOption& record, std::vector<std::string>& words) {
    // The mode belongs to the caller, not to the input. It is put back on both paths, and on
    // failure before the error is reported.
    bool agentMode = record.agentMode;
    try {
        record.fromJson(root);
    } catch (const std::exception& e) {
        record.agentMode = agentMode;
        std::string message =
            std::string("Error: Invalid input passed to ") + "Vantrel" + "\r\nException Message:\r\n" + e.what();
        CLogger::instance().error(message);
        reportError(-1, message);
        return -1;
    }
    record.agentMode = agentMode;
    deriveGivenFlags(record);

    // "cert" switches to the certificate store and forces the certificate check on, even if the
    // input asked to skip it. File paths are tested only when the store is not in use, and a
    // missing certificate stops the test before the key, so one problem is reported.
    if (record.authType == "cert") {
        record.certStoreAuth = true;
        record.skipCertificateCheck = false;
    } else if (!record.certStoreAuth) {
        if (!checkFileExists(record.clientCertFile, "Error: Client certificate file not found or unreadable: ") ||
            !checkFileExists(record.clientKeyFile, "Error: Client key file not found or unreadable: ")) {
            return -1;
        }
    }

    // Verbosity goes to both the thread's context and the separate level, so the two agree from
    // here on.
    CommandContext::instance().verbose = record.verbose;
    verboseLevel.exchange(record.verbose ? 1 : 0);

    if (validateSchemes(record) == -1) return -1;
    if (!record.targetPath.empty()) {
        record.targets = splitTargetPath(record.targetPath);
        record.targetGiven = true;
    }
    if (validatePorts(record) == -1) return -1;
    // A one-element list replaces the single host, while a longer one leaves it alone and sets
    // multipleHosts. hostGiven is set again because the earlier derivation looked only at the
    // single host.
    if (!record.hosts.empty()) {
        if (record.hosts.size() == 1) {
            record.host = record.hosts.front();
        } else {
            record.multipleHosts = true;
        }
        record.hostGiven = true;
    }
    words = record.commands;
    return 0;
}

// The reported result is 1 but the return value is -1, which is what the callers compare against.
int failCheck(const char* message) {
    CLogger::instance().error(message);
    reportResult(1, message, "");
    return -1;
}

// Port 0 names no port anything listens on: refused with the others.
bool validPort(const std::string& text) { return platform::portFromText(text).has_value(); }

}  // namespace

// The whole list is checked before the record changes. Matching is exact, so "HTTPS" is refused.
// Entries are counted without removing duplicates: ["http","http"] sets multipleSchemes and leaves
// the single scheme as it was.
int validateSchemes(CCmdOption& record) {
    if (record.schemes.empty()) return 0;
    for (const std::string& scheme : record.schemes) {
        if (scheme != "http" && scheme != "https") return failCheck("Invalid schemes");
    }
    if (record.schemes.size() >= 2) {
        record.multipleSchemes = true;
    } else {
        record.scheme = record.schemes.front();
        record.schemeGiven = true;
    }
    return 0;
}

// Works like the scheme check, and ports stay as text: ["623"] sets port to "623" and portGiven,
// while ["623","664"] sets only multiplePorts.
int validatePorts(CCmdOption& record) {
    if (record.ports.empty()) return 0;
    for (const std::string& port : record.ports) {
        if (!validPort(port)) return failCheck("Invalid port number");
    }
    if (record.ports.size() >= 2) {
        record.multiplePorts = true;
    } else {
        record.port = record.ports.front();
        record.portGiven = true;
    }
    return 0;
}

int readJsonInput(const std::string& text, CCmdOption& record, std::vector<std::string>& words) {
    Json::Value root;
    if (!parseJson(text, root)) {
        reportResult(-1, "Error: Invalid JSON input", "");
        return -1;
    }
    return readJsonValue(root, record, words);
}

int readJsonValue(const Json::Value& root, CCmdOption& record, std::vector<std::string>& words) {
    // The object test comes first because member lookup is not valid on arrays or scalars. A
    // "batch" member that is not an array does not make a batch, and the value is read as a single
    // object.
    if (root.isObject() && root.isMember("batch") && root["batch"].isArray()) return readBatch(root, record, words);
    return readSingleObject(root, record, words);
}

}  // namespace vantrel
