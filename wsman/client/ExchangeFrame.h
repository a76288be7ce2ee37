// What every client operation shares: the resource URI and request options
// of a path, one exchange with its reply read back and judged, and the
// status of a failed allocation.
#pragma once

#include "wsman/client/ClientOperations.h"
#include "wsman/soap/RequestOptions.h"
#include "wsman/soap/XmlNode.h"

#include <string>

namespace pelk {

inline constexpr const char* kAllocationFailedText = "Error allocating memory\n";

// The path's class name used unchanged as the resource URI (paths read from
// replies carry their whole URI), cut to 511 characters.
std::string operationResourceUri(const CMPIObjectPath& path);

// Options naming the path: its namespace when asked for, and its keys as
// selectors.
RequestOptions pathOptions(const CMPIObjectPath& path, bool withNamespace);

// Sends the request and reads the reply. No reply, or one that cannot be
// read: status 300 with the transport's text or the reason, and null. The reply goes to the debug output.
xml::DocPtr clientExchange(NativeClient& client, const xmlDoc* request, CMPIStatus* rc);

// True for HTTP 200 without fault subcode; otherwise the fault's status.
bool judgeReply(NativeClient& client, const xmlDoc* reply, CMPIStatus* rc);

// The s:Body of a reply, or null.
xmlNode* replyBody(const xmlDoc* reply);

// Status 4 for an entry called without its client or path.
bool checkArguments(const NativeClient* client, const CMPIObjectPath* path, CMPIStatus* rc);

}  // namespace pelk
