// The JSON records of the discover command: one Discover member per requested
// host, with the identify details of a discovered system in DiscoverInfo.
#pragma once

#include "core/JsonSerializable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

class DiscoverInfo : public IJsonSerializable {
public:
    // Each text only when not empty; "SecurityProfile" only when not empty.
    void toJson(Json::Value& out) const override;
    bool fromJson(const Json::Value&) override { return false; }

    std::string dashVersion;
    std::string productVendor;
    std::string productVersion;
    std::string protocolVersion;
    std::vector<std::string> securityProfiles;
};

class Discover : public IJsonSerializable {
public:
    // The texts only when not empty, "Discovered" and "Cloud" always,
    // "DashPort" only for a discovered host, "Info" only when present.
    void toJson(Json::Value& out) const override;
    bool fromJson(const Json::Value&) override { return false; }

    std::string odataId;
    std::string odataType;
    std::string hostName;
    std::string name;
    bool discovered = false;
    bool cloud = false;
    std::int32_t dashPort = -1;
    DiscoverInfo info;
    bool infoPresent = false;
};

// Appends each text, in order, to the array `key` of `object` (made when
// absent); true.
bool appendStringArray(Json::Value& object, const std::string& key, const std::vector<std::string>& values);

}  // namespace vantrel
