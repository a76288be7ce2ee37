// The output records of the kvmredirection target: one access point as JSON
// or as a text block, and the start details a JSON caller receives for the
// viewer it is to start.
#pragma once

#include "cim/profiles/KVMRedirection.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

class KVMRedirection_Dispatcher : public TargetRecord {
public:
    std::string id;
    std::string name;
    std::string creationClassName;
    std::string elementName;
    std::string enabledState;
    std::string maxCurrentEnabledSAPs;
    std::string sharingMode;
    std::string kvmProtocol;
    std::string operatingStatus;
    std::vector<std::string> redirectionServiceType;
    bool redirectionServiceTypePresent = false;
    std::vector<std::string> supportedKVMModes;

    void toJson(Json::Value& out) const override;
    // Rows that are empty or "N/A" only with `showAll`.
    void print(bool showAll) const override;
};

// `supportedModes` are the KVM mode names of the connection.
KVMRedirection_Dispatcher makeKVMRedirectionDispatcher(const pelk::KVMRedirectionInfo& info,
                                                       std::int32_t instanceNumber,
                                                       std::vector<std::string> supportedModes);

// Host, port and program name of one KVM session.
struct KVMLaunchTarget {
    std::string hostName;
    std::string port;
    std::string executableName;
};

class KVMStartDetails : public IJsonSerializable {
public:
    // "isSuccessful" is "true" only for a session that worked.
    explicit KVMStartDetails(const KVMLaunchTarget& target, bool successful = true)
        : target_(target), successful_(successful)
    {
    }
    void toJson(Json::Value& out) const override;
    bool fromJson(const Json::Value&) override { return true; }

private:
    KVMLaunchTarget target_;
    bool successful_;
};

class KVMStartDetailsCollection : public IJsonSerializable {
public:
    explicit KVMStartDetailsCollection(Json::Value members) : members_(std::move(members)) {}
    void toJson(Json::Value& out) const override;
    bool fromJson(const Json::Value&) override { return true; }

private:
    Json::Value members_;
};

// Writes {"Members": [the start details]}, "isSuccessful" "true" or "false"
// as the session worked or not.
void printKVMStartDetails(const KVMLaunchTarget& target, bool successful);

}  // namespace vantrel
