// Every setting of one vantrel run: target, credentials, certificates, relay,
// discovery range, time-out and modes. Filled by the parser or from JSON.
#pragma once

#include "core/JsonSerializable.h"
#include "platform/Secret.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

// Every setting but the secrets, in one plain record: copying it copies every
// member, so a new setting added here cannot be left out of a copy. A new
// secret goes into CCmdOption as a platform::Secret and into its copyFrom.
struct CmdOptionValues {
    std::string relayHost;
    std::string relayPort = "443";
    std::string relayLocalPort;
    std::string clientCertFile;
    std::string clientKeyFile;
    std::string caCertFile;
    std::string relayCertFile;
    std::string relayKeyFile;
    std::string relayCaFile;
    bool agentMode = false;
    bool hostGiven = false;
    std::string host;
    bool multipleHosts = false;
    std::vector<std::string> hosts;
    bool portGiven = false;
    std::string port = "664";
    bool multiplePorts = false;
    std::vector<std::string> ports;
    bool listenPortsGiven = false;
    std::string httpListenPort = "-1";
    std::string httpsListenPort = "-1";
    std::string proxy;
    bool userGiven = false;
    std::string user;
    bool passwordGiven = false;
    bool authGiven = false;
    std::string authType = "digest";
    bool schemeGiven = false;
    std::string scheme = "https";
    bool multipleSchemes = false;
    std::vector<std::string> schemes;
    bool targetGiven = false;
    std::vector<std::string> targets;
    std::string targetPath;
    bool startIpGiven = false;
    std::string startIp;
    bool endIpGiven = false;
    std::string endIp;
    bool timeoutGiven = false;
    std::int32_t timeout = 10;
    bool verbose = false;
    bool certificateGiven = false;
    std::string certificateFile;
    bool skipCertificateCheck = false;
    std::vector<std::string> commands;
    std::string resultFile;
    bool jsonMode = false;
    bool batchMode = false;
    std::int32_t concurrency = 0;
    // A batch's entries as read, each with the batch's shared options: run
    // from these values, never written out and read again, so that an entry
    // runs with the very bytes it would have alone.
    std::vector<Json::Value> batchEntries;
    bool passwordEncrypted = false;
    bool certStoreAuth = false;
    std::string certSerial;
    std::vector<std::string> certOids;
    bool heartbeat = false;

    bool operator==(const CmdOptionValues&) const = default;
};

class CCmdOption : public IJsonSerializable, public CmdOptionValues {
public:
    CCmdOption();
    CCmdOption(const CCmdOption& other);
    CCmdOption& operator=(const CCmdOption& other);
    ~CCmdOption() override;

    void toJson(Json::Value& out) const override;
    bool fromJson(const Json::Value& in) override;
    void print(bool verbose) const override;

    // Wiped when replaced or destroyed; copied only by copyFrom.
    platform::Secret password;

private:
    void copyFrom(const CCmdOption& other);
};

// Appends the array member `key` of `object` to `list` as texts. A missing member
// changes nothing; a member that is not an array throws std::runtime_error.
bool readJsonStringArray(const Json::Value& object, const std::string& key,
                         std::vector<std::string>& list);

// Parses `text` as one JSON document into `record`; a parse error throws
// std::runtime_error carrying the reader's message. False for a null record.
bool loadOptionsFromJson(CCmdOption* record, const std::string& text);

}  // namespace vantrel
