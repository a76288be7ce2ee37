/*
 * Reads the permitted template names from a JSON file and keeps one remembered name in a one-line
 * text file. Loading answers through its two output parameters: a filled list with an empty error,
 * or an empty list with an error text. The cache functions give back no status, and a cache that
 * cannot be read counts as an empty one. Nothing is held in memory between calls, so each call
 * sees the files as they are then.
 */
#include "wsman/certs/CertAuthConfig.h"

#include "platform/certstore/CertificateStore.h"

#include <json/json.h>

#include <cctype>
#include <fstream>
#include <locale>
#include <sstream>

namespace pelk {
namespace {

std::filesystem::path configFolder() { return platform::certstore::installationRoot() / "config"; }

std::string trimmed(const std::string& text) {
    std::locale locale;
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::isspace(text[begin], locale)) ++begin;
    while (end > begin && std::isspace(text[end - 1], locale)) --end;
    return text.substr(begin, end - begin);
}

// The role order fixed here becomes the order in which selectClientCertificate tries the
// templates. A role that is missing, empty or not a string is skipped: {"Admin": "A", "Readonly":
// ""} gives a list with just "A".
std::vector<std::string> templateList(const Json::Value& names) {
    std::vector<std::string> templates;
    for (const char* role : {"Admin", "Standard", "Readonly"}) {
        const Json::Value& name = names[role];
        if (name.isString() && !name.asString().empty()) templates.push_back(name.asString());
    }
    return templates;
}

}  // namespace

std::filesystem::path certAuthConfigPath() { return configFolder() / "CertAuthConfig.json"; }

std::filesystem::path certCachePath() { return configFolder() / "cert_cache.txt"; }

void loadCertAuthConfig(std::vector<std::string>& templates, std::string& error) {
    templates.clear();
    error.clear();
    const std::string path = certAuthConfigPath().string();
    try {
        if (!std::filesystem::exists(path)) {
            error = "Certificate auth config not found: " + path;
            return;
        }
        std::ifstream file(path);
        if (!file) {
            error = "Certificate auth config could not be opened: " + path;
            return;
        }
        Json::CharReaderBuilder builder;
        Json::Value root;
        std::string parseError;
        if (!Json::parseFromStream(builder, file, &root, &parseError)) {
            error = "Certificate auth config is malformed: " + path + " (" + parseError + ")";
            return;
        }
        // The root must be tested first, because jsoncpp throws when a member is looked up by name
        // in an array or a number.
        if (!root.isObject() || !root["ADCSConsoleTemplateNames"].isObject()) {
            error = "Certificate auth config is malformed (missing ADCSConsoleTemplateNames): " + path;
            return;
        }
        std::vector<std::string> list = templateList(root["ADCSConsoleTemplateNames"]);
        if (list.empty()) {
            error = "No valid templates in certificate auth config: " + path;
            return;
        }
        // The list is handed over only after all checks, so the early returns leave it empty.
        templates = std::move(list);
    } catch (const Json::Exception& failure) {
        error = "Certificate auth config is malformed: " + path + " (" + failure.what() + ")";
    } catch (const std::exception& failure) {
        error = "Certificate auth config error: " + path + " (" + failure.what() + ")";
    }
}

std::string readCertCache() {
    std::ifstream file(certCachePath());
    std::string line;
    // Only the first line counts; trimming also removes the carriage return of a CRLF line end.
    if (!file || !std::getline(file, line)) return {};
    return trimmed(line);
}

void writeCertCache(const std::string& templateName) {
    std::error_code ignored;
    // If the folder cannot be made, the stream below does not open and nothing is written.
    std::filesystem::create_directories(configFolder(), ignored);
    std::ofstream file(certCachePath(), std::ios::trunc);
    if (file) file << templateName << "\n";
}

void clearCertCache() {
    std::error_code ignored;
    std::filesystem::remove(certCachePath(), ignored);
}

}  // namespace pelk
