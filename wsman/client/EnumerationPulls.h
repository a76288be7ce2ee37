// The Enumerate and Pull exchanges that every collection shares, and the
// instance collection with its optimised first batch.
#pragma once

#include "wsman/client/ClientOperations.h"
#include "wsman/soap/RequestOptions.h"
#include "wsman/soap/XmlNode.h"

#include <functional>
#include <optional>
#include <string>

namespace pelk {

inline constexpr unsigned kInstanceBatch = 250;

// The reply of an Enumerate and whether it succeeded. Without reply the
// status is the transport's; a failed reply leaves the status to the caller.
struct EnumerateReply {
    xml::DocPtr reply;
    bool succeeded = false;
};
EnumerateReply clientEnumerate(NativeClient& client, const std::string& resourceUri, const RequestOptions& options,
                         CMPIStatus* rc);

// Pulls while the context is not empty, handing each successful reply's Body
// to `take`, which returns false to stop. A failed Pull ends the loop
// quietly: the caller keeps what it has.
void pullEach(NativeClient& client, const std::string& resourceUri, const RequestOptions& options,
              std::string context, const std::function<bool(const xmlNode* body)>& take);

// A new empty result array of references or instances.
CMPIPtr<CMPIArray> newResultArray(CMPIType elementType);
// Appends the value (copied) to the array.
void appendValue(CMPIArray& array, CMPIType type, CMPIValue value);

// Appends the first endpoint reference of a reply body as a path.
void appendFirstPath(const xmlNode* body, CMPIArray& array);
// One path per Pull reply.
void pullObjectPaths(NativeClient& client, const std::string& resourceUri, const RequestOptions& options,
                     std::string context, CMPIArray& array);

// The items of an Enumerate reply, then Pulls until the end of the sequence.
void pullInstances(NativeClient& client, const std::string& resourceUri, const RequestOptions& options,
                   const NativePropertyList* properties, CMPIArray& array, const xmlDoc* enumerateReply);

// An optimised instance enumeration in the given namespace; null on any
// failure, without touching a status.
CMPIPtr<CMPIArray> enumerateInstancesIn(NativeClient& client, const std::string& resourceUri,
                                        const std::optional<std::string>& nameSpace,
                                        const NativePropertyList* properties);

// The finished result: status 0 and an enumeration over the array.
CMPIPtr<CMPIEnumeration> finishEnumeration(CMPIPtr<CMPIArray> array, CMPIStatus* rc);

}  // namespace pelk
