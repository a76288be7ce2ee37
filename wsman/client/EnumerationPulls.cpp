// Enumerate, Pull and the collection of instances from their replies.
#include "wsman/client/EnumerationPulls.h"

#include "wsman/client/ExchangeFrame.h"
#include "wsman/cmpi/CMPIArray.h"
#include "wsman/soap/RequestBuilder.h"
#include "wsman/soap/WsManFaults.h"
#include "wsman/soap/WsManNamespaces.h"
#include "wsman/soap/WsManReplyReader.h"

namespace pelk {

namespace {

using Clock = std::chrono::steady_clock;

// The transport's time-out when the client sets none.
constexpr int kDefaultRequestSeconds = 30;

// The wrapper holds the instance element and its endpoint reference; an
// item without it is the instance element itself and carries no keys.
CMPIPtr<CMPIInstance> itemToInstance(const NativePropertyList* properties, const xmlNode* item)
{
    if (xml::isElement(item, wsns::kWsman, "Item")) {
        return xmlToInstance(properties, item, true);
    }
    return elementToInstance(properties, item);
}

void itemsToInstances(const xmlNode* body, const NativePropertyList* properties, CMPIArray& array)
{
    const xmlNode* items = findItems(body);
    for (xmlNode* item = xml::firstElementChild(items); item != nullptr; item = xml::nextElementSibling(item)) {
        if (CMPIPtr<CMPIInstance> instance = itemToInstance(properties, item)) {
            CMPIValue value;
            value.inst = instance.get();
            appendValue(array, CMPI_instance, value);
        }
    }
}


// Best effort: the enumeration has already ended for the caller, so the
// outcome of the Release changes nothing.
void releaseContext(NativeClient& client, const std::string& resourceUri, const RequestOptions& options,
                    const std::string& context)
{
    CMPIStatus ignored;
    xml::DocPtr request = buildReleaseRequest(*client.wsman, resourceUri, options, context);
    clientExchange(client, request.get(), &ignored);
}

CMPIStatus stopped(const std::string& text)
{
    return {CMPI_RC_EXCHANGE_FAILED, text};
}

}  // namespace

std::chrono::seconds enumerationBudget(const WsManClient& wsman)
{
    const int perRequest = wsman.timeout > 0 ? wsman.timeout : kDefaultRequestSeconds;
    return std::chrono::seconds(perRequest) * kEnumerationDeadlineFactor;
}

bool askFewerItems(const xmlDoc* reply, RequestOptions& options)
{
    if (options.maxElements <= 1 || readFaultSubcode(reply) != "wsman:EncodingLimit") {
        return false;
    }
    options.maxElements /= 2;
    return true;
}

EnumerateReply clientEnumerate(NativeClient& client, const std::string& resourceUri, RequestOptions& options,
                               CMPIStatus* rc)
{
    EnumerateReply result;
    do {
        result.reply = clientExchange(client, buildEnumerateRequest(*client.wsman, resourceUri, options).get(), rc);
    } while (result.reply && askFewerItems(result.reply.get(), options));
    result.succeeded = result.reply && replySucceeded(*client.wsman, result.reply.get());
    return result;
}

CMPIStatus pullEach(NativeClient& client, const std::string& resourceUri, RequestOptions options,
                    std::string context, const std::function<bool(const xmlNode* body)>& take)
{
    const std::chrono::seconds budget = enumerationBudget(*client.wsman);
    const Clock::time_point deadline = Clock::now() + budget;
    CMPIStatus failure;
    for (unsigned pulls = 0; !context.empty(); ++pulls) {
        if (pulls == kMaxPullsPerEnumeration) {
            failure = stopped("Enumeration stopped: no end of sequence after " + std::to_string(pulls) + " Pulls");
            break;
        }
        if (Clock::now() >= deadline) {
            failure = stopped("Enumeration stopped: not finished within " + std::to_string(budget.count()) +
                              " seconds");
            break;
        }
        xml::DocPtr request = buildPullRequest(*client.wsman, resourceUri, options, context);
        xml::DocPtr reply = clientExchange(client, request.get(), &failure);
        if (!reply) {
            // Without an answer there is no peer to release the context with.
            if (client.wsman->responseStatus == 0) {
                return failure;
            }
            break;
        }
        if (askFewerItems(reply.get(), options)) {
            continue;
        }
        if (!judgeReply(client, reply.get(), &failure)) {
            break;
        }
        const xmlNode* body = replyBody(reply.get());
        const std::string next = enumerationContext(body);
        if (!take(body)) {
            if (!next.empty() && findEndOfSequence(body) == nullptr) {
                releaseContext(client, resourceUri, options, next);
            }
            return {};
        }
        if (next == context && !holdsItems(body) && findEndOfSequence(body) == nullptr) {
            failure = stopped("Enumeration stopped: a Pull brought no items and the same context back");
            break;
        }
        context = next;
    }
    if (failure.rc == CMPI_RC_OK) {
        return {};
    }
    releaseContext(client, resourceUri, options, context);
    return failure;
}

CMPIPtr<CMPIArray> newResultArray(CMPIType elementType)
{
    return CMNewArray(0, elementType);
}

void appendValue(CMPIArray& array, CMPIType type, CMPIValue value)
{
    array.appendElement(&value, type);
}

void appendFirstPath(const xmlNode* body, CMPIArray& array)
{
    if (CMPIPtr<CMPIObjectPath> path = eprToObjectPath(body)) {
        CMPIValue value;
        value.ref = path.get();
        appendValue(array, CMPI_ref, value);
    }
}

CMPIStatus pullObjectPaths(NativeClient& client, const std::string& resourceUri, const RequestOptions& options,
                           std::string context, CMPIArray& array)
{
    return pullEach(client, resourceUri, options, std::move(context), [&](const xmlNode* body) {
        appendFirstPath(body, array);
        return findEndOfSequence(body) == nullptr;
    });
}

CMPIStatus pullInstances(NativeClient& client, const std::string& resourceUri, const RequestOptions& options,
                         const NativePropertyList* properties, CMPIArray& array, const xmlDoc* enumerateReply)
{
    const xmlNode* body = replyBody(enumerateReply);
    itemsToInstances(body, properties, array);
    if (findEndOfSequence(body) != nullptr) {
        return {};
    }
    return pullEach(client, resourceUri, options, enumerationContext(body), [&](const xmlNode* pulled) {
        itemsToInstances(pulled, properties, array);
        return findEndOfSequence(pulled) == nullptr;
    });
}

CMPIPtr<CMPIArray> enumerateInstancesIn(NativeClient& client, const std::string& resourceUri,
                                        const std::optional<std::string>& nameSpace,
                                        const NativePropertyList* properties)
{
    RequestOptions options;
    options.cimNamespace = nameSpace;
    options.flags = kFlagEnumerateObjectAndEpr | kFlagOptimizeEnumeration;
    options.maxElements = kInstanceBatch;
    CMPIStatus ignored;
    EnumerateReply reply = clientEnumerate(client, resourceUri, options, &ignored);
    if (!reply.succeeded) {
        return nullptr;
    }
    CMPIPtr<CMPIArray> array = newResultArray(CMPI_instance);
    if (!array || pullInstances(client, resourceUri, options, properties, *array, reply.reply.get()).rc != CMPI_RC_OK) {
        return nullptr;
    }
    return array;
}

CMPIPtr<CMPIEnumeration> finishEnumeration(CMPIPtr<CMPIArray> array, CMPIStatus* rc)
{
    CMPIStatus status;
    CMPIPtr<CMPIEnumeration> enumeration = CMNewEnumeration(std::move(array), &status);
    if (!enumeration) {
        setStatus(rc, CMPI_RC_ERR_FAILED, kAllocationFailedText);
        return nullptr;
    }
    setStatus(rc, CMPI_RC_OK);
    return enumeration;
}

}  // namespace pelk
