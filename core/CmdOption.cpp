#include "core/CmdOption.h"

#include "core/InstallationPaths.h"
#include "platform/SecureMemory.h"

#include <json/reader.h>

#include <memory>
#include <stdexcept>

namespace vantrel {

void secureClear(std::string& text) {
    platform::secureZero(text);
    std::string().swap(text);
}

void secureErase(std::string& text) { platform::secureZero(text); }

void secureAssign(std::string& target, const std::string& source) {
    if (&target == &source) return;  // wiping first would lose the value itself
    secureErase(target);
    target = source;
}

CCmdOption::CCmdOption()
    : relayCertFile(getCertificatePath("consolecert.pem")),
      relayKeyFile(getCertificatePath("consolecert.pem")),
      relayCaFile(getCertificatePath("veskcert.pem")) {}

CCmdOption::CCmdOption(const CCmdOption& other) : IJsonSerializable(other) { copyFrom(other); }

CCmdOption& CCmdOption::operator=(const CCmdOption& other) {
    if (this == &other) return *this;
    copyFrom(other);
    return *this;
}

CCmdOption::~CCmdOption() { secureClear(password); }

void CCmdOption::copyFrom(const CCmdOption& o) {
    relayHost = o.relayHost;
    relayPort = o.relayPort;
    relayLocalPort = o.relayLocalPort;
    clientCertFile = o.clientCertFile;
    clientKeyFile = o.clientKeyFile;
    caCertFile = o.caCertFile;
    relayCertFile = o.relayCertFile;
    relayKeyFile = o.relayKeyFile;
    relayCaFile = o.relayCaFile;
    agentMode = o.agentMode;
    hostGiven = o.hostGiven;
    host = o.host;
    multipleHosts = o.multipleHosts;
    hosts = o.hosts;
    portGiven = o.portGiven;
    port = o.port;
    multiplePorts = o.multiplePorts;
    ports = o.ports;
    listenPortsGiven = o.listenPortsGiven;
    httpListenPort = o.httpListenPort;
    httpsListenPort = o.httpsListenPort;
    proxy = o.proxy;
    userGiven = o.userGiven;
    user = o.user;
    passwordGiven = o.passwordGiven;
    // The old password must not survive in storage that the copy reuses or frees.
    secureErase(password);
    password = o.password;
    authGiven = o.authGiven;
    authType = o.authType;
    schemeGiven = o.schemeGiven;
    scheme = o.scheme;
    multipleSchemes = o.multipleSchemes;
    schemes = o.schemes;
    targetGiven = o.targetGiven;
    targets = o.targets;
    targetPath = o.targetPath;
    startIpGiven = o.startIpGiven;
    startIp = o.startIp;
    endIpGiven = o.endIpGiven;
    endIp = o.endIp;
    timeoutGiven = o.timeoutGiven;
    timeout = o.timeout;
    verbose = o.verbose;
    certificateGiven = o.certificateGiven;
    certificateFile = o.certificateFile;
    skipCertificateCheck = o.skipCertificateCheck;
    commands = o.commands;
    resultFile = o.resultFile;
    jsonMode = o.jsonMode;
    batchMode = o.batchMode;
    concurrency = o.concurrency;
    batchEntries = o.batchEntries;
    passwordEncrypted = o.passwordEncrypted;
    certStoreAuth = o.certStoreAuth;
    certSerial = o.certSerial;
    certOids = o.certOids;
    heartbeat = o.heartbeat;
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
    secureAssign(password, in.get("P", "").asString());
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
