// The Redfish-shaped collection document of JSON output: a header and the list of
// member records of one target type.
#pragma once

#include "core/JsonSerializable.h"

#include <json/value.h>

#include <string>

namespace vantrel {

class RedfishCollections : public IJsonSerializable {
public:
    RedfishCollections();

    // Writes "Members" unless it is null and every text member that is not empty.
    void toJson(Json::Value& out) const override;
    bool fromJson(const Json::Value& in) override;

    // Starts as an empty string, so an untouched document still carries "Members".
    Json::Value members;
    std::string odataContext;
    std::string odataEtag;
    std::string odataId;
    std::string odataType;
    std::string description;
    std::string id;
    // Written as a string, never as a number.
    std::string membersCount;
    std::string membersNextLink;
    std::string name;
    std::string oem;
};

}  // namespace vantrel
