// Serialisation of the collection document.
#include "core/RedfishCollections.h"

namespace vantrel {
namespace {

// An empty text leaves its key out of the document, so an unset member and one set to "" look the
// same to a reader.
void writeText(Json::Value& out, const char* key, const std::string& value) {
    if (!value.empty()) {
        out[key] = value;
    }
}

}  // namespace

RedfishCollections::RedfishCollections() : members("") {}

void RedfishCollections::toJson(Json::Value& out) const {
    // isNull() tests the type, not the size: an empty array is still written, as [].
    if (!members.isNull()) {
        out["Members"] = members;
    }
    writeText(out, "@odata.context", odataContext);
    writeText(out, "@odata.etag", odataEtag);
    writeText(out, "@odata.id", odataId);
    writeText(out, "@odata.type", odataType);
    writeText(out, "Description", description);
    writeText(out, "Id", id);
    // A count of "0" is not empty, so it is written; only "" drops the key.
    writeText(out, "Members@odata.count", membersCount);
    writeText(out, "Members@odata.nextLink", membersNextLink);
    writeText(out, "Name", name);
    writeText(out, "Oem", oem);
}

bool RedfishCollections::fromJson(const Json::Value& /*in*/) {
    return false;
}

}  // namespace vantrel
