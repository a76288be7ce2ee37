// Instance enumeration, with the namespace fallback that learns, once per
// client, which of the interop and cimv2 namespaces a class really lives in.
#include "wsman/client/ClientOperations.h"

#include "wsman/client/EnumerationPulls.h"
#include "wsman/client/ExchangeFrame.h"
#include "wsman/cmpi/CMPIArray.h"
#include "wsman/soap/WsManAddressing.h"
#include "wsman/soap/WsManDebug.h"

#include <array>
#include <new>

namespace pelk {

namespace {

// Each group lists the accepted spellings of one namespace. The comparison is exact and
// case-sensitive, so "/interop" belongs to the first group while "Root/Interop" belongs to neither
// and gets no fallback.
constexpr std::array<const char*, 4> kInteropGroup = {"root/interop", "/root/interop", "interop", "/interop"};
constexpr std::array<const char*, 4> kCimv2Group = {"root/cimv2", "/root/cimv2", "cimv2", "/cimv2"};

bool inGroup(const std::array<const char*, 4>& group, const std::string& nameSpace)
{
    for (const char* member : group) {
        if (nameSpace == member) {
            return true;
        }
    }
    return false;
}

void debugLine(const std::string& text)
{
    if (wsmanDebugOn()) {
        wsmanDebugWrite(text);
    }
}

bool isEmpty(const CMPIArray& array) { return array.getSize() == 0; }

// An empty answer in one of the two well-known namespaces is tried once in
// the other; a hit there becomes the namespace of that class's enumerations.
// A failed exchange of the second namespace's enumeration goes to `lost`.
void namespaceFallback(NativeClient& client, const std::string& resourceUri, const NativePropertyList* properties,
                       const std::optional<std::string>& used, CMPIPtr<CMPIArray>& result, CMPIStatus& lost)
{
    // Four things end the attempt here: a result that has items, a namespace already remembered
    // for this class, an attempt already made by this client, and no namespace to start from. The
    // attempt flag belongs to the client and not to the class, so a try for one class uses it up
    // for the others too.
    if (!isEmpty(*result) || client.fallbackNamespaces.count(resourceUri) != 0 || client.fallbackAttempted ||
        !used) {
        return;
    }
    std::string alternative;
    // "/root/interop" leads to "root/cimv2", and "cimv2" leads to "root/interop". A namespace
    // outside both groups, say "root/other", returns without setting the attempt flag, so a later
    // class can still use it.
    if (inGroup(kInteropGroup, *used)) {
        alternative = "root/cimv2";
    } else if (inGroup(kCimv2Group, *used)) {
        alternative = "root/interop";
    } else {
        return;
    }
    debugLine("Namespace fallback: trying " + alternative + " (was " + *used + ")\n");
    // A null return keeps the earlier empty array in place, so the result is never null for the
    // checks below. The caller looks at the lost status afterwards.
    if (CMPIPtr<CMPIArray> found = enumerateInstancesIn(client, resourceUri, alternative, properties, lost)) {
        result = std::move(found);
    }
    client.fallbackAttempted = true;
    if (!isEmpty(*result)) {
        // From now on wsmanEnumInstances starts in this namespace for the class, whatever
        // namespace the path names.
        client.fallbackNamespaces[resourceUri] = alternative;
        debugLine("Namespace fallback successful: using " + alternative + "\n");
    } else {
        debugLine("Namespace fallback attempted but also empty: " + alternative + "\n");
    }
}

}  // namespace

CMPIPtr<CMPIEnumeration> wsmanEnumInstances(NativeClient* client, const CMPIObjectPath* path, std::uint32_t,
                                            const NativePropertyList* properties, CMPIStatus* rc)
{
    if (!checkArguments(client, path, rc)) {
        return nullptr;
    }
    try {
        std::string uri;
        if (classResourceUri(*path, uri, rc) != 0) {
            return nullptr;
        }
        RequestOptions options;
        // A remembered namespace takes precedence over the one in the path; only without one is
        // the path asked.
        const auto remembered = client->fallbackNamespaces.find(uri);
        const std::string* fallback = remembered == client->fallbackNamespaces.end() ? nullptr : &remembered->second;
        if (fallback != nullptr) {
            options.cimNamespace = *fallback;
        } else {
            setNamespaceOption(*path, options);
        }
        const std::optional<std::string> used = options.cimNamespace;
        options.flags = kFlagEnumerateObjectAndEpr | kFlagOptimizeEnumeration;
        options.maxElements = kInstanceBatch;
        EnumerateReply reply = clientEnumerate(*client, uri, options, rc);
        if (!reply.reply) {
            return nullptr;
        }
        if (!reply.succeeded) {
            judgeReply(*client, reply.reply.get(), rc);
            return nullptr;
        }
        CMPIPtr<CMPIArray> result = newResultArray(CMPI_instance);
        if (!result) {
            setStatus(rc, CMPI_RC_ERR_FAILED, kAllocationFailedText);
            return nullptr;
        }
        const CMPIStatus pulled = pullInstances(*client, uri, options, properties, *result, reply.reply.get());
        if (pulled.rc != CMPI_RC_OK) {
            setStatus(rc, pulled);
            return nullptr;
        }
        // Nothing below reads the first reply, so its tree is freed before another enumeration may
        // build its own.
        reply.reply.reset();
        CMPIStatus lost;
        // A remembered namespace that now answers empty gets one more try in the client's
        // implementation namespace, unless both are the same. A hit here is returned but not
        // remembered.
        if (isEmpty(*result) && fallback != nullptr && client->implementationNamespace &&
            *fallback != *client->implementationNamespace) {
            if (CMPIPtr<CMPIArray> found =
                    enumerateInstancesIn(*client, uri, client->implementationNamespace, properties, lost)) {
                result = std::move(found);
            }
        }
        // The two retries exclude each other: the one above needs a remembered namespace, and
        // namespaceFallback returns at once when the class has one. A lost exchange above skips
        // this step, so its status is kept.
        if (lost.rc == CMPI_RC_OK) {
            namespaceFallback(*client, uri, properties, used, result, lost);
        }
        if (lost.rc != CMPI_RC_OK) {
            // The other namespace's reply was lost: its empty answer is no answer.
            setStatus(rc, lost);
            return nullptr;
        }
        return finishEnumeration(std::move(result), rc);
    } catch (const std::bad_alloc&) {
        setStatus(rc, CMPI_RC_ERR_FAILED, kAllocationFailedText);
        return nullptr;
    }
}

}  // namespace pelk
