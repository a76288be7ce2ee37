#include "core/CmdOption.h"

#include "core/InstallationPaths.h"

#include <json/reader.h>

#include <memory>
#include <stdexcept>

namespace vantrel {

CCmdOption::CCmdOption() {
    relayCertFile = getCertificatePath("consolecert.pem");
    relayKeyFile = getCertificatePath("consolecert.pem");
    relayCaFile = getCertificatePath("veskcert.pem");
}

CCmdOption::CCmdOption(const CCmdOption& other) : IJsonSerializable(other) { copyFrom(other); }

CCmdOption& CCmdOption::operator=(const CCmdOption& other) {
    if (this == &other) return *this;
    copyFrom(other);
    return *this;
}

CCmdOption::~CCmdOption() = default;

void CCmdOption::copyFrom(const CCmdOption& o) {
    static_cast<CmdOptionValues&>(*this) = o;
    // Assigning wipes the old password before its storage is reused or freed.
    password = o.password.copy();
}

void CCmdOption::toJson(Json::Value& /*out*/) const {}

void CCmdOption::print(bool /*verbose*/) const {}

namespace {

// A text option given as a number or true/false is the caller's mistake ("h":127
// would name the host "127" and wait for it), so it is refused, not converted;
// a port may be given as a whole number.
enum class TextRule { textOnly, portNumber };

void checkText(const Json::Value& value, const char* key, TextRule rule) {
    if (value.isString() || value.isNull()) return;
    const bool whole = value.type() == Json::intValue || value.type() == Json::uintValue;
    if (rule == TextRule::portNumber && whole) return;
    throw std::runtime_error(std::string("The value of '") + key + "' must be a text" +
                             (rule == TextRule::portNumber ? " or a port number" : ""));
}

std::string textOption(const Json::Value& in, const char* key, const std::string& fallback,
                       TextRule rule = TextRule::textOnly) {
    const Json::Value value = in.get(key, fallback);
    checkText(value, key, rule);
    return value.asString();
}

// The elements of an array option, checked as its single value would be.
void checkTextElements(const Json::Value& in, const char* key, TextRule rule) {
    if (!in.isMember(key) || !in[key].isArray()) return;
    for (const Json::Value& element : in[key]) checkText(element, key, rule);
}

}  // namespace

bool CCmdOption::fromJson(const Json::Value& in) {
    host = textOption(in, "h", "");

    if (in["p"].isArray()) {
        checkTextElements(in, "p", TextRule::portNumber);
        readJsonStringArray(in, "p", ports);
    } else {
        port = textOption(in, "p", "664", TextRule::portNumber);
        // A port given as one text or number is the one port, as -p PORT is:
        // discover probes the ports of the list. An empty text is given too,
        // so it is refused as -p "" is, never taken for no port.
        if (in.isMember("p") && !in["p"].isNull()) ports.push_back(port);
        if (port.empty()) port = "664";
        if (port != "664") portGiven = true;
    }

    user = textOption(in, "u", "");
    password = platform::Secret(textOption(in, "P", ""));
    authType = textOption(in, "a", "digest");

    if (in["S"].isArray()) {
        checkTextElements(in, "S", TextRule::textOnly);
        readJsonStringArray(in, "S", schemes);
    } else {
        scheme = textOption(in, "S", "https");
        if (!scheme.empty() && in.isMember("S")) schemes.push_back(scheme);
        if (scheme.empty()) scheme = "https";
        if (scheme != "https") schemeGiven = true;
    }

    targetPath = textOption(in, "t", "");
    startIp = textOption(in, "s", "");
    endIp = textOption(in, "e", "");
    timeout = in.get("T", 10).asInt();
    verbose = in.get("IsVerbose", 0).asBool();
    certificateFile = textOption(in, "Certificate", "");
    caCertFile = textOption(in, "cacert", "");
    clientCertFile = textOption(in, "cert", "");
    clientKeyFile = textOption(in, "key", "");
    skipCertificateCheck = in.get("C", 0).asBool();
    relayHost = textOption(in, "r", "");
    relayPort = textOption(in, "rp", "443", TextRule::portNumber);
    relayCertFile = textOption(in, "rc", relayCertFile);
    relayKeyFile = textOption(in, "rk", relayKeyFile);
    relayCaFile = textOption(in, "rca", relayCaFile);
    passwordEncrypted = in.get("encrypt", 0).asBool();
    readJsonStringArray(in, "Commands", commands);
    checkTextElements(in, "H", TextRule::textOnly);
    return readJsonStringArray(in, "H", hosts);
}

bool readJsonStringArray(const Json::Value& object, const std::string& key,
                         std::vector<std::string>& list) {
    if (!object.isMember(key)) return true;
    const Json::Value& member = object[key];
    if (!member.isArray()) throw std::runtime_error("Cannot convert '" + key + "' to Array!");
    for (const Json::Value& element : member) list.push_back(element.asString());
    return true;
}

bool loadOptionsFromJson(CCmdOption* record, const std::string& text) {
    if (record == nullptr) return false;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    reader->parse(text.data(), text.data() + text.size(), &root, &errors);
    if (!errors.empty()) throw std::runtime_error(errors);
    record->fromJson(root);
    return true;
}

}  // namespace vantrel
