/*
 * Writes the discover results as JSON, leaving out single texts that are empty, so that a reader
 * meets a missing key and not an empty string.
 */
#include "events/DiscoverRecords.h"

#include <json/value.h>

namespace vantrel {

namespace {

void putDiscoverText(Json::Value& out, const char* key, const std::string& text) {
    if (!text.empty()) out[key] = text;
}

}  // namespace

void DiscoverInfo::toJson(Json::Value& out) const {
    putDiscoverText(out, "DASHVersion", dashVersion);
    putDiscoverText(out, "ProductVendor", productVendor);
    putDiscoverText(out, "ProductVersion", productVersion);
    putDiscoverText(out, "ProtocolVersion", protocolVersion);
    if (!securityProfiles.empty()) appendStringArray(out, "SecurityProfile", securityProfiles);
}

void Discover::toJson(Json::Value& out) const {
    putDiscoverText(out, "@odata.id", odataId);
    putDiscoverText(out, "@odata.type", odataType);
    putDiscoverText(out, "HostName", hostName);
    putDiscoverText(out, "Name", name);
    out["Discovered"] = discovered;
    out["Cloud"] = cloud;
    if (discovered) out["DashPort"] = dashPort;
    if (infoPresent) {
        // Started as an object, so "Info" is written as {} when the details are all empty.
        Json::Value details(Json::objectValue);
        info.toJson(details);
        out["Info"] = details;
    }
}

bool appendStringArray(Json::Value& object, const std::string& key, const std::vector<std::string>& values) {
    // Looking up a missing key creates it as null, which the next line turns into an array. A
    // value of another type is replaced, while an existing array is extended, so a second call
    // appends again.
    Json::Value& list = object[key];
    if (!list.isArray()) list = Json::Value(Json::arrayValue);
    for (const std::string& value : values) list.append(value);
    return true;
}

}  // namespace vantrel
