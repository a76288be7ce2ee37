// Reading the file server's configuration.
#include "commands/redirection/FileServerConfig.h"

#include <json/json.h>

#include <fstream>
#include <iostream>

namespace vantrel {

namespace {

// The reader refuses some files (nesting past its depth limit) by throwing
// rather than by its result: both are a file that cannot be parsed.
bool parseConfig(std::istream& in, Json::Value& root, std::string& errors)
{
    Json::CharReaderBuilder builder;
    try {
        return Json::parseFromStream(builder, in, &root, &errors);
    } catch (const Json::Exception& failure) {
        errors = failure.what();
        return false;
    }
}

}  // namespace

bool readHttpPortFrom(const std::filesystem::path& path, std::string& port)
{
    std::ifstream in(path);
    if (!in) {
        std::cerr << "Couldn't open " << path << ".\n";
        return false;
    }
    Json::Value root;
    std::string errors;
    if (!parseConfig(in, root, errors)) {
        std::cerr << "Couldn't parse " << path << ": " << errors << "\n";
        return false;
    }
    if (!root.isObject() || !root.isMember("http_port")) {
        std::cerr << "missing 'http_port'" << std::endl;
        return false;
    }
    const Json::Value& value = root["http_port"];
    if (!value.isNumeric()) {
        std::cerr << "'http_port' expected number" << std::endl;
        return false;
    }
    // Read as text, 8080.5 would serve on 8080 and -1 on a port nobody set.
    if (!value.isUInt() || value.asUInt() > 65535) {
        std::cerr << "'http_port' expected a whole number from 0 to 65535 (0: any free port), not "
                  << value.toStyledString();
        return false;
    }
    port = std::to_string(value.asUInt());
    return true;
}

}  // namespace vantrel
