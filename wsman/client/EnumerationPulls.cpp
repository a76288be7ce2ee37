// Enumerate, Pull and the collection of instances from their replies.
#include "wsman/client/EnumerationPulls.h"

#include "wsman/client/ExchangeFrame.h"
#include "wsman/client/PullProgress.h"
#include "wsman/cmpi/CMPIArray.h"
#include "wsman/soap/RequestBuilder.h"
#include "wsman/soap/WsManFaults.h"
#include "wsman/soap/WsManNamespaces.h"
#include "wsman/soap/WsManReplyReader.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace pelk {

namespace {

using Clock = std::chrono::steady_clock;

// The transport's time-out when the client sets none.
constexpr int kDefaultRequestSeconds = 30;

// The context a reply leaves open at the peer: none after the end of the
// sequence.
std::string contextLeftOpen(const xmlNode* body)
{
    return findEndOfSequence(body) == nullptr ? enumerationContext(body) : std::string();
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

// How much of the envelope a reply grown back after a refusal aims to fill:
// items of one class differ a little in size, and each refusal costs an
// exchange.
constexpr std::size_t kGrownReplyBytes = kMaxEnvelopeSize / 16 * 15;

std::size_t itemCount(const xmlNode* body)
{
    std::size_t count = 0;
    for (const xmlNode* item = xml::firstElementChild(findItems(body)); item != nullptr;
         item = xml::nextElementSibling(item)) {
        ++count;
    }
    return count;
}

// The peer answered every Pull; it is the enumeration that cannot go on.
CMPIStatus stopped(const std::string& text)
{
    return {.rc = CMPI_RC_EXCHANGE_FAILED, .msg = text, .answered = true};
}

// What one answered Pull tells the loop: true to pull on; false to stop,
// with `failure` set when the enumeration failed. `sent` is the context the
// Pull carried, `open` the one the reply leaves open.
bool pullGoesOn(const xmlNode* body, const std::string& sent, const std::string& open, const TakeReply& take,
                PullProgress& progress, CMPIStatus& failure)
{
    CMPIStatus refused;
    const bool more = take(body, refused);
    if (refused.rc != CMPI_RC_OK) {
        failure = std::move(refused);
        return false;
    }
    if (!more) {
        return false;
    }
    if (open == sent && !holdsItems(body)) {
        failure = stopped("Enumeration stopped: a Pull brought no items and the same context back");
        return false;
    }
    if (!open.empty() && progress.stalledAfter(body)) {
        failure = stopped("Enumeration stopped: no progress, two Pulls in a row brought no new item");
        return false;
    }
    return true;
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
    if (options.firstMaxElements == 0) {
        options.firstMaxElements = options.maxElements;
    }
    if (options.refusedMaxElements == 0 || options.maxElements < options.refusedMaxElements) {
        options.refusedMaxElements = options.maxElements;
    }
    options.maxElements /= 2;
    return true;
}

void askMoreItems(std::size_t replyBytes, const xmlDoc* reply, RequestOptions& options)
{
    if (options.maxElements >= options.firstMaxElements) {
        return;
    }
    const std::size_t items = itemCount(replyBody(reply));
    if (items == 0) {
        return;
    }
    // The reply's own overhead counted as the items' keeps the estimate on
    // the safe side.
    const std::size_t perItem = std::max<std::size_t>(1, (replyBytes + items - 1) / items);
    const std::size_t fitting = kGrownReplyBytes / perItem;
    const std::size_t bound = std::min<std::size_t>(options.firstMaxElements, options.refusedMaxElements - 1);
    const std::size_t next = std::min(fitting, bound);
    if (next > options.maxElements) {
        options.maxElements = static_cast<unsigned>(next);
    }
}

EnumerateReply clientEnumerate(NativeClient& client, const std::string& resourceUri, RequestOptions& options,
                               CMPIStatus* rc)
{
    EnumerateReply result;
    do {
        result.reply = clientExchange(client, buildEnumerateRequest(*client.wsman, resourceUri, options).get(), rc);
    } while (result.reply && askFewerItems(result.reply.get(), options));
    result.succeeded = result.reply && replySucceeded(*client.wsman, result.reply.get());
    if (result.succeeded) {
        askMoreItems(client.wsman->responseBuffer.size(), result.reply.get(), options);
    }
    return result;
}

CMPIStatus pullEach(NativeClient& client, const std::string& resourceUri, RequestOptions options,
                    std::string context, const TakeReply& take)
{
    const std::chrono::seconds budget = enumerationBudget(*client.wsman);
    const Clock::time_point deadline = Clock::now() + budget;
    PullProgress progress;
    CMPIStatus failure;
    // `context` is always the one the peer holds open, so that is the one
    // released when the loop stops early.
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
        askMoreItems(client.wsman->responseBuffer.size(), reply.get(), options);
        const xmlNode* body = replyBody(reply.get());
        const std::string sent = std::exchange(context, contextLeftOpen(body));
        if (!pullGoesOn(body, sent, context, take, progress, failure)) {
            break;
        }
    }
    if (!context.empty()) {
        releaseContext(client, resourceUri, options, context);
    }
    return failure.rc == CMPI_RC_OK ? CMPIStatus{} : failure;
}

CMPIPtr<CMPIArray> newResultArray(CMPIType elementType)
{
    return CMNewArray(0, elementType);
}

void appendValue(CMPIArray& array, CMPIType type, CMPIValue value)
{
    array.appendElement(&value, type);
}

void appendOwned(CMPIArray& array, CMPIPtr<CMPIInstance> instance)
{
    if (instance) {
        CMPIValue value;
        value.inst = instance.release();
        array.adoptElement(value, CMPI_instance);
    }
}

void appendOwned(CMPIArray& array, CMPIPtr<CMPIObjectPath> path)
{
    if (path) {
        CMPIValue value;
        value.ref = path.release();
        array.adoptElement(value, CMPI_ref);
    }
}

// An EPR-and-object enumeration wraps each instance with its endpoint
// reference in a wsman:Item; an instance without it carries no keys, so it
// could be neither told apart nor followed, and the reply is refused rather
// than read in part.
bool appendItemInstances(const xmlNode* body, const NativePropertyList* properties, CMPIArray& array,
                         CMPIStatus& failure, SeenItems& seen)
{
    const xmlNode* items = findItems(body);
    for (xmlNode* item = xml::firstElementChild(items); item != nullptr; item = xml::nextElementSibling(item)) {
        if (!xml::isElement(item, wsns::kWsman, "Item")) {
            failure = {.rc = CMPI_RC_EXCHANGE_FAILED, .msg = std::string(kBareItemText), .answered = true};
            return false;
        }
        // Known by its keys before its instance is read: a copy costs no more.
        const ItemReference reference(item);
        if (seen.firstOf(reference.identity(seen.keyNamesOf()))) {
            appendOwned(array, reference.instance(properties));
        }
    }
    return true;
}

void appendFirstPath(const xmlNode* body, CMPIArray& array, SeenItems& seen)
{
    if (seen.firstOf(referenceIdentity(body, seen.keyNamesOf()))) {
        appendOwned(array, eprToObjectPath(body));
    }
}

CMPIStatus pullObjectPaths(NativeClient& client, const std::string& resourceUri, const RequestOptions& options,
                           std::string context, CMPIArray& array)
{
    SeenItems seen;
    return pullEach(client, resourceUri, options, std::move(context), [&](const xmlNode* body, CMPIStatus&) {
        appendFirstPath(body, array, seen);
        return findEndOfSequence(body) == nullptr;
    });
}

CMPIStatus pullInstances(NativeClient& client, const std::string& resourceUri, const RequestOptions& options,
                         const NativePropertyList* properties, CMPIArray& array, const xmlDoc* enumerateReply)
{
    const xmlNode* body = replyBody(enumerateReply);
    std::string context = contextLeftOpen(body);
    CMPIStatus failure;
    SeenItems seen;
    if (!appendItemInstances(body, properties, array, failure, seen)) {
        if (!context.empty()) {
            releaseContext(client, resourceUri, options, context);
        }
        return failure;
    }
    return pullEach(client, resourceUri, options, std::move(context), [&](const xmlNode* pulled, CMPIStatus& refused) {
        return appendItemInstances(pulled, properties, array, refused, seen) && findEndOfSequence(pulled) == nullptr;
    });
}

CMPIPtr<CMPIArray> enumerateInstancesIn(NativeClient& client, const std::string& resourceUri,
                                        const std::optional<std::string>& nameSpace,
                                        const NativePropertyList* properties, CMPIStatus& lost)
{
    RequestOptions options;
    options.cimNamespace = nameSpace;
    options.flags = kFlagEnumerateObjectAndEpr | kFlagOptimizeEnumeration;
    options.maxElements = kInstanceBatch;
    CMPIStatus status;
    EnumerateReply reply = clientEnumerate(client, resourceUri, options, &status);
    if (!reply.succeeded) {
        if (!reply.reply && status.rc == CMPI_RC_EXCHANGE_FAILED) {
            lost = status;
        }
        return nullptr;
    }
    CMPIPtr<CMPIArray> array = newResultArray(CMPI_instance);
    if (!array) {
        return nullptr;
    }
    const CMPIStatus pulled = pullInstances(client, resourceUri, options, properties, *array, reply.reply.get());
    if (pulled.rc != CMPI_RC_OK) {
        if (pulled.rc == CMPI_RC_EXCHANGE_FAILED) {
            lost = pulled;
        }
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
