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

bool CCmdOption::fromJson(const Json::Value& in) {
    host = in.get("h", "").asString();

    if (in["p"].isArray()) {
        readJsonStringArray(in, "p", ports);
    } else {
        port = in.get("p", "664").asString();
        if (port.empty()) port = "664";
        if (port != "664") portGiven = true;
    }

    user = in.get("u", "").asString();
    password = platform::Secret(in.get("P", "").asString());
    authType = in.get("a", "digest").asString();

    if (in["S"].isArray()) {
        readJsonStringArray(in, "S", schemes);
    } else {
        scheme = in.get("S", "https").asString();
        if (scheme.empty()) scheme = "https";
        if (scheme != "https") schemeGiven = true;
    }

    targetPath = in.get("t", "").asString();
    startIp = in.get("s", "").asString();
    endIp = in.get("e", "").asString();
    timeout = in.get("T", 10).asInt();
    verbose = in.get("IsVerbose", 0).asBool();
    certificateFile = in.get("Certificate", "").asString();
    caCertFile = in.get("cacert", "").asString();
    clientCertFile = in.get("cert", "").asString();
    clientKeyFile = in.get("key", "").asString();
    skipCertificateCheck = in.get("C", 0).asBool();
    relayHost = in.get("r", "").asString();
    relayPort = in.get("rp", "443").asString();
    relayCertFile = in.get("rc", relayCertFile).asString();
    relayKeyFile = in.get("rk", relayKeyFile).asString();
    relayCaFile = in.get("rca", relayCaFile).asString();
    passwordEncrypted = in.get("encrypt", 0).asBool();
    readJsonStringArray(in, "Commands", commands);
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
