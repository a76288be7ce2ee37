// The Enumerate and Pull exchanges that every collection shares, and the
// instance collection with its optimised first batch.
#pragma once

#include "wsman/client/ClientOperations.h"
#include "wsman/client/SeenItems.h"
#include "wsman/soap/RequestOptions.h"
#include "wsman/soap/XmlNode.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace pelk {

inline constexpr unsigned kInstanceBatch = 250;

// Why an EPR-and-object enumeration refused a reply.
inline constexpr const char* kBareItemText = "Reply holds an instance without its wsman:Item wrapper";

// The reply of an Enumerate and whether it succeeded. Without reply the
// status is the transport's; a failed reply leaves the status to the caller.
struct EnumerateReply {
    xml::DocPtr reply;
    bool succeeded = false;
};
// A reply larger than the envelope the request allows (fault
// wsman:EncodingLimit) while more than one item was asked for is asked for
// again with half as many, down to one; `options` keep the count that
// fitted, grown again when the reply left room (askMoreItems), for the
// Pulls that follow.
EnumerateReply clientEnumerate(NativeClient& client, const std::string& resourceUri, RequestOptions& options,
                               CMPIStatus* rc);

// When `reply` says it would not fit the envelope and `options` ask for more
// than one item: halves the items asked for and returns true.
bool askFewerItems(const xmlDoc* reply, RequestOptions& options);

// After a successful reply of `replyBytes` while the items asked for are
// fewer than first asked (askFewerItems cut them): asks for as many items of
// that reply's average size as fill most of the envelope, at most the count
// first asked for and fewer than the smallest count refused. A reply without
// items changes nothing.
void askMoreItems(std::size_t replyBytes, const xmlDoc* reply, RequestOptions& options);

// How long one enumeration may run and how many Pulls it may send: a peer
// that hands back items with the same context forever, or answers each Pull
// just within the time-out, must not keep the client pulling for ever.
inline constexpr unsigned kMaxPullsPerEnumeration = 10000;
inline constexpr int kEnumerationDeadlineFactor = 10;
// The whole enumeration's time: the request time-out (the transport's
// default when none is set) times the factor.
std::chrono::seconds enumerationBudget(const WsManClient& wsman);

// What the Pull loop does with each successful reply's Body: true to pull
// on; false to stop, and a failure it sets in the status makes the whole
// enumeration fail.
using TakeReply = std::function<bool(const xmlNode* body, CMPIStatus& failure)>;

// Pulls while the context is not empty, handing each successful reply's Body
// to `take`. Status 0 when the loop ends; else the failure, and what was
// collected is not the whole enumeration: the exchange's status, the fault's,
// the one `take` set, or 300 when a Pull brings no items and hands back the
// context it was sent with, when two Pulls in a row bring no item the
// enumeration had not seen (PullProgress.h), or when the enumeration goes
// over its Pull bound or its deadline. A context left open after the peer
// answered (a failure, or `take` stopping before the end of the sequence) is
// released. A Pull whose reply would not fit the envelope is sent again for
// fewer items (askFewerItems), with the same context; replies that leave room
// ask for more again (askMoreItems).
CMPIStatus pullEach(NativeClient& client, const std::string& resourceUri, RequestOptions options,
                    std::string context, const TakeReply& take);

// A new empty result array of references or instances.
CMPIPtr<CMPIArray> newResultArray(CMPIType elementType);
// Appends the value (copied) to the array.
void appendValue(CMPIArray& array, CMPIType type, CMPIValue value);
// Appends an instance or path made for the array alone: the array takes it
// over instead of copying it. A null pointer appends nothing.
void appendOwned(CMPIArray& array, CMPIPtr<CMPIInstance> instance);
void appendOwned(CMPIArray& array, CMPIPtr<CMPIObjectPath> path);

// Appends the instances of a reply body's items, each with the keys of its
// endpoint reference, but for an item whose keys `seen` has met before in
// this enumeration (dropped: the first is kept). Every item must be the
// wsman:Item of an EPR-and-object enumeration: false, with status 300 and
// kBareItemText in `failure`, at the first that is not (the items before it
// are appended).
bool appendItemInstances(const xmlNode* body, const NativePropertyList* properties, CMPIArray& array,
                         CMPIStatus& failure, SeenItems& seen);

// Appends the first endpoint reference of a reply body as a path, unless
// `seen` has met its keys before in this enumeration.
void appendFirstPath(const xmlNode* body, CMPIArray& array, SeenItems& seen);
// One path per Pull reply, up to the end of the sequence, each instance once.
CMPIStatus pullObjectPaths(NativeClient& client, const std::string& resourceUri, const RequestOptions& options,
                           std::string context, CMPIArray& array);

// The items of an Enumerate reply, then Pulls until the end of the sequence;
// each instance once, the first of its copies.
// Every item must be the wsman:Item of an EPR-and-object enumeration: an
// instance element without it (from a service that ignores the mode) fails
// the enumeration with 300 and kBareItemText, its context released.
CMPIStatus pullInstances(NativeClient& client, const std::string& resourceUri, const RequestOptions& options,
                         const NativePropertyList* properties, CMPIArray& array, const xmlDoc* enumerateReply);

// An optimised instance enumeration in the given namespace; null on any
// failure. `lost` receives the status of a failed exchange (300: cut, lost,
// timed out, unusable), which no other enumeration may stand in for; a
// fault the system answered leaves it untouched.
CMPIPtr<CMPIArray> enumerateInstancesIn(NativeClient& client, const std::string& resourceUri,
                                        const std::optional<std::string>& nameSpace,
                                        const NativePropertyList* properties, CMPIStatus& lost);

// The finished result: status 0 and an enumeration over the array.
CMPIPtr<CMPIEnumeration> finishEnumeration(CMPIPtr<CMPIArray> array, CMPIStatus* rc);

}  // namespace pelk
