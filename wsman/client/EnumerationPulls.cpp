// Enumerate, Pull and the collection of instances from their replies.
#include "wsman/client/EnumerationPulls.h"

#include "wsman/client/ExchangeFrame.h"
#include "wsman/cmpi/CMPIArray.h"
#include "wsman/soap/RequestBuilder.h"
#include "wsman/soap/WsManFaults.h"
#include "wsman/soap/WsManReplyReader.h"

namespace pelk {

namespace {

void itemsToInstances(const xmlNode* body, const NativePropertyList* properties, CMPIArray& array)
{
    const xmlNode* items = findItems(body);
    for (xmlNode* item = xml::firstElementChild(items); item != nullptr; item = xml::nextElementSibling(item)) {
        // The reader takes the instance element as the first child of what
        // it is given: the Item wrapper of an EPR-and-object enumeration.
        if (CMPIPtr<CMPIInstance> instance = xmlToInstance(properties, item, true)) {
            CMPIValue value;
            value.inst = instance.get();
            appendValue(array, CMPI_instance, value);
        }
    }
}

}  // namespace

EnumerateReply clientEnumerate(NativeClient& client, const std::string& resourceUri, const RequestOptions& options,
                         CMPIStatus* rc)
{
    EnumerateReply result;
    result.reply = clientExchange(client, buildEnumerateRequest(*client.wsman, resourceUri, options).get(), rc);
    result.succeeded = result.reply && replySucceeded(*client.wsman, result.reply.get());
    return result;
}

void pullEach(NativeClient& client, const std::string& resourceUri, const RequestOptions& options,
              std::string context, const std::function<bool(const xmlNode* body)>& take)
{
    while (!context.empty()) {
        CMPIStatus ignored;
        xml::DocPtr request = buildPullRequest(*client.wsman, resourceUri, options, context);
        xml::DocPtr reply = clientExchange(client, request.get(), &ignored);
        if (!reply || !replySucceeded(*client.wsman, reply.get())) {
            return;
        }
        const xmlNode* body = replyBody(reply.get());
        if (!take(body)) {
            return;
        }
        context = enumerationContext(body);
    }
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

void pullObjectPaths(NativeClient& client, const std::string& resourceUri, const RequestOptions& options,
                     std::string context, CMPIArray& array)
{
    pullEach(client, resourceUri, options, std::move(context), [&](const xmlNode* body) {
        appendFirstPath(body, array);
        return true;
    });
}

void pullInstances(NativeClient& client, const std::string& resourceUri, const RequestOptions& options,
                   const NativePropertyList* properties, CMPIArray& array, const xmlDoc* enumerateReply)
{
    const xmlNode* body = replyBody(enumerateReply);
    itemsToInstances(body, properties, array);
    if (findEndOfSequence(body) != nullptr) {
        return;
    }
    pullEach(client, resourceUri, options, enumerationContext(body), [&](const xmlNode* pulled) {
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
    if (array) {
        pullInstances(client, resourceUri, options, properties, *array, reply.reply.get());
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
