// Enumerations of instance names and of the answers to a CQL query: one item
// per Pull.
#include "wsman/client/ClientOperations.h"

#include "wsman/client/EnumerationPulls.h"
#include "wsman/client/ExchangeFrame.h"
#include "wsman/cmpi/CMPIArray.h"
#include "wsman/soap/WsManAddressing.h"
#include "wsman/soap/WsManNamespaces.h"
#include "wsman/soap/WsManReplyReader.h"

#include <new>

namespace pelk {

namespace {

// Enumerates with the options and collects one element per Pull reply.
CMPIPtr<CMPIEnumeration> collectByPulls(NativeClient& client, const std::string& uri, RequestOptions options,
                                        CMPIType elementType,
                                        const std::function<void(const xmlNode*, CMPIArray&)>& readOne,
                                        CMPIStatus* rc)
{
    EnumerateReply reply = clientEnumerate(client, uri, options, rc);
    if (!reply.reply) {
        return nullptr;
    }
    // There is a reply but it is no success, so judgeReply is called to put the reason into rc.
    // Without a reply there would be nothing to judge, hence the earlier return.
    if (!reply.succeeded) {
        judgeReply(client, reply.reply.get(), rc);
        return nullptr;
    }
    CMPIPtr<CMPIArray> result = newResultArray(elementType);
    if (!result) {
        setStatus(rc, CMPI_RC_ERR_FAILED, kAllocationFailedText);
        return nullptr;
    }
    // The context must be copied out before the reply is reset on the next line, since the body
    // points into that reply's tree.
    const std::string context = enumerationContext(replyBody(reply.reply.get()));
    reply.reply.reset();
    // The item is read before the end marker is looked for, so an item that arrives together with
    // the end of the sequence is kept. Returning false tells the loop that the sequence has ended.
    const CMPIStatus pulled = pullEach(client, uri, options, context, [&](const xmlNode* body, CMPIStatus&) {
        readOne(body, *result);
        return findEndOfSequence(body) == nullptr;
    });
    // A failed Pull discards the items collected so far: the caller gets a complete enumeration or
    // none.
    if (pulled.rc != CMPI_RC_OK) {
        setStatus(rc, pulled);
        return nullptr;
    }
    return finishEnumeration(std::move(result), rc);
}

void readQueryInstance(const xmlNode* body, CMPIArray& result)
{
    // The items element itself is handed over for reading, and each Pull adds to the array through
    // this one call.
    appendOwned(result, xmlToInstance(nullptr, findItems(body), false));
}

}  // namespace

CMPIPtr<CMPIEnumeration> wsmanEnumInstanceNames(NativeClient* client, const CMPIObjectPath* path, CMPIStatus* rc)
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
        setNamespaceOption(*path, options);
        options.flags = kFlagEnumerateEpr;
        // Lives in this frame because the lambda holds it by reference through all the Pulls. It
        // has to span the whole enumeration, as a reference may be repeated in a later reply.
        SeenItems seen;
        return collectByPulls(
            *client, uri, options, CMPI_ref,
            [&seen](const xmlNode* body, CMPIArray& result) { appendFirstPath(body, result, seen); }, rc);
    } catch (const std::bad_alloc&) {
        setStatus(rc, CMPI_RC_ERR_FAILED, kAllocationFailedText);
        return nullptr;
    }
}

CMPIPtr<CMPIEnumeration> wsmanExecQuery(NativeClient* client, const CMPIObjectPath* path, const char* query,
                                        const char*, CMPIStatus* rc)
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
        setNamespaceOption(*path, options);
        // A null or empty query sets no filter, which leaves a plain enumeration of the class. The
        // dialect is CQL in every case; the unnamed language argument has no influence on it.
        if (query != nullptr && *query != '\0') {
            options.filter = RequestFilter{wsns::kCqlDialect, query, std::nullopt};
        }
        return collectByPulls(*client, uri, options, CMPI_instance, readQueryInstance, rc);
    } catch (const std::bad_alloc&) {
        setStatus(rc, CMPI_RC_ERR_FAILED, kAllocationFailedText);
        return nullptr;
    }
}

}  // namespace pelk
