// The output records of the textredirection target: one access point as JSON
// or as a text block, and the start details a JSON caller receives instead of
// a terminal window.
#pragma once

#include "cim/services/TextRedirection.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <string>

namespace vantrel {

class TextRedirection_Dispatcher : public TargetRecord {
public:
    std::string odataContext;
    std::string odataEtag;
    std::string name;
    std::string elementName;
    std::string enabledState;
    std::string requestedState;
    std::string protocolType;
    std::string terminationSequence;
    std::string textFlowType;
    std::string otherTextFlowType;
    std::string otherTypeDescription;
    std::int32_t portNumber = -1;
    bool portPresent = false;

    void toJson(Json::Value& out) const override;
    // Values that are "N/A" only with `force`.
    void print(bool force) const override;
};

TextRedirection_Dispatcher makeTextRedirectionDispatcher(const pelk::TextRedirectionInfo& info,
                                                         std::int32_t instanceNumber);

// What a terminal needs to reach the console. The password is the one-time
// password the caller asked for: it appears in this record only.
class TCRStartDetails : public IJsonSerializable {
public:
    std::string hostName;
    std::string port;
    std::string username;
    std::string password;
    std::string message;
    std::string protocol;
    std::string otherTypeDescription;

    ~TCRStartDetails() override;
    void toJson(Json::Value& out) const override;
    bool fromJson(const Json::Value&) override { return true; }
};

// The one details record under "Members".
class TCRStartDetailsCollection : public IJsonSerializable {
public:
    explicit TCRStartDetailsCollection(const TCRStartDetails& details);
    void toJson(Json::Value& out) const override { out["Members"] = members_; }
    bool fromJson(const Json::Value&) override { return true; }

private:
    Json::Value members_;
};

}  // namespace vantrel
