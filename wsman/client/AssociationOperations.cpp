// Associators, associator names, references and reference names through the
// association filter of the CIM binding, with a computed answer when a
// system refuses that filter.
#include "wsman/client/ClientOperations.h"

#include "wsman/client/AssociationFallbacks.h"
#include "wsman/client/EnumerationPulls.h"
#include "wsman/client/ExchangeFrame.h"
#include "wsman/cmpi/CMPIArray.h"
#include "wsman/cmpi/CMPIValueText.h"
#include "wsman/soap/WsManAddressing.h"
#include "wsman/soap/WsManFaults.h"
#include "wsman/soap/WsManNamespaces.h"
#include "wsman/soap/WsManReplyReader.h"

#include <new>

namespace pelk {

namespace {

// Answers four association queries through one shared routine. The public entries differ in how
// they fill an AssociationCall, which borrows the caller's pointers; runAssociation turns it into
// a filter, sends the Enumerate request and pulls the results into an array that becomes the
// enumeration. When the server's fault says the filter is refused and enough texts were given, the
// answer is computed on the client instead. Other faults are turned into a status.
struct AssociationCall {
    const CMPIObjectPath* source = nullptr;
    bool references = false;  // AssociationInstances; else AssociatedInstances
    bool names = false;
    const char* assocClass = nullptr;
    const char* resultClass = nullptr;
    const char* role = nullptr;
    const char* resultRole = nullptr;
    const NativePropertyList* properties = nullptr;
};

// A null pointer becomes an absent value, while an empty text stays present: given(nullptr) is
// nullopt, given("") holds an empty string.
std::optional<std::string> given(const char* text)
{
    return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}

// The source as the filter's Object: its class name as resource URI and its
// keys as text selectors.
std::string pathToFilterEpr(const CMPIObjectPath& path)
{
    std::optional<std::string> text = buildEprText(path, false);
    // A missing text is raised as an allocation failure, so that the handler in runAssociation
    // reports it through rc.
    if (!text) {
        throw std::bad_alloc();
    }
    return *text;
}

RequestOptions associationOptions(const AssociationCall& call)
{
    RequestOptions options;
    setNamespaceOption(*call.source, options);
    AssociationFilter filter;
    filter.associationInstances = call.references;
    filter.objectEpr = pathToFilterEpr(*call.source);
    // For references, resultClass names the association class itself and there is no far end to
    // describe, so these two fields stay absent.
    if (!call.references) {
        filter.associationClassName = given(call.assocClass);
        filter.resultRole = given(call.resultRole);
    }
    filter.resultClassName = given(call.resultClass);
    filter.role = given(call.role);
    // The filter is moved into the options, so its fields must be complete before this line.
    options.filter = RequestFilter{wsns::kAssociationDialect, std::string(), std::move(filter)};
    // Names need just endpoint references. Instances are asked for together with theirs, and the
    // optimized form lets the server put the first ones, up to kInstanceBatch, into the Enumerate
    // reply.
    if (call.names) {
        options.flags = kFlagEnumerateEpr;
    } else {
        options.flags = kFlagEnumerateObjectAndEpr | kFlagOptimizeEnumeration;
        options.maxElements = kInstanceBatch;
    }
    return options;
}

// True for the three subcodes that mean the request's filter or feature was turned down. A reply
// without a subcode gives false, and so does a different fault, which the fallback must not hide.
bool filterRefused(const xmlDoc* reply)
{
    const std::optional<std::string> subcode = readFaultSubcode(reply);
    return subcode && (*subcode == "wsen:FilterDialectRequestedUnavailable" || *subcode == "wsen:CannotProcessFilter" ||
                       *subcode == "wsman:UnsupportedFeature");
}

// The fallback functions need their texts, so a null one rules them out. Associators with
// assocClass, resultClass and role but no resultRole give false, and the server's fault is then
// reported; references with resultClass and role give true.
bool fallbackPossible(const AssociationCall& call)
{
    if (call.references) {
        return call.resultClass != nullptr && call.role != nullptr;
    }
    return call.assocClass != nullptr && call.resultClass != nullptr && call.role != nullptr &&
           call.resultRole != nullptr;
}

// Requires that fallbackPossible returned true for this call. For references, resultClass is
// passed as the association class to enumerate.
CMPIPtr<CMPIEnumeration> computeOnClient(NativeClient& client, const AssociationCall& call, CMPIStatus* rc)
{
    if (call.references) {
        return referencesByEnumeration(client, *call.source, call.resultClass, call.role, call.names, rc);
    }
    return associatorsByEnumeration(client, *call.source, call.assocClass, call.resultClass, call.role,
                                    call.resultRole, call.names, rc);
}

CMPIPtr<CMPIEnumeration> runAssociation(NativeClient* client, const AssociationCall& call, CMPIStatus* rc)
{
    // Comes first because the code below dereferences client and call.source.
    if (!checkArguments(client, call.source, rc)) {
        return nullptr;
    }
    try {
        RequestOptions options = associationOptions(call);
        EnumerateReply reply = clientEnumerate(*client, wsns::kAllClassesUri, options, rc);
        if (!reply.reply) {
            return nullptr;
        }
        if (!reply.succeeded) {
            if (filterRefused(reply.reply.get()) && fallbackPossible(call)) {
                // The fault has been examined, so its document is freed before the fallback
                // starts.
                reply.reply.reset();
                return computeOnClient(*client, call, rc);
            }
            judgeReply(*client, reply.reply.get(), rc);
            return nullptr;
        }
        CMPIPtr<CMPIArray> result = newResultArray(call.names ? CMPI_ref : CMPI_instance);
        if (!result) {
            setStatus(rc, CMPI_RC_ERR_FAILED, kAllocationFailedText);
            return nullptr;
        }
        // Paths start from the enumeration context alone. Instances get the whole reply, since an
        // optimized Enumerate may already carry the first batch.
        const CMPIStatus pulled =
            call.names ? pullObjectPaths(*client, wsns::kAllClassesUri, options,
                                         enumerationContext(replyBody(reply.reply.get())), *result)
                       : pullInstances(*client, wsns::kAllClassesUri, options, call.properties, *result,
                                       reply.reply.get());
        // A failure part way through drops what was gathered: the caller gets the status and no
        // partial list.
        if (pulled.rc != CMPI_RC_OK) {
            setStatus(rc, pulled);
            return nullptr;
        }
        return finishEnumeration(std::move(result), rc);
    } catch (const std::bad_alloc&) {
        setStatus(rc, CMPI_RC_ERR_FAILED, kAllocationFailedText);
        return nullptr;
    }
}

}  // namespace

// The flags argument is unnamed and has no effect on the request.
CMPIPtr<CMPIEnumeration> wsmanAssociators(NativeClient* client, const CMPIObjectPath* path, const char* assocClass,
                                          const char* resultClass, const char* role, const char* resultRole,
                                          std::uint32_t, const NativePropertyList* properties, CMPIStatus* rc)
{
    return runAssociation(client,
                          AssociationCall{.source = path, .references = false, .names = false, .assocClass = assocClass,
                                          .resultClass = resultClass, .role = role, .resultRole = resultRole,
                                          .properties = properties},
                          rc);
}

CMPIPtr<CMPIEnumeration> wsmanAssociatorNames(NativeClient* client, const CMPIObjectPath* path,
                                              const char* assocClass, const char* resultClass, const char* role,
                                              const char* resultRole, CMPIStatus* rc)
{
    return runAssociation(client,
                          AssociationCall{.source = path, .references = false, .names = true, .assocClass = assocClass,
                                          .resultClass = resultClass, .role = role, .resultRole = resultRole},
                          rc);
}

// The association class and result role keep their null defaults; flags are ignored here too.
CMPIPtr<CMPIEnumeration> wsmanReferences(NativeClient* client, const CMPIObjectPath* path, const char* resultClass,
                                         const char* role, std::uint32_t, const NativePropertyList* properties,
                                         CMPIStatus* rc)
{
    return runAssociation(client,
                          AssociationCall{.source = path, .references = true, .names = false,
                                          .resultClass = resultClass, .role = role, .properties = properties},
                          rc);
}

CMPIPtr<CMPIEnumeration> wsmanReferenceNames(NativeClient* client, const CMPIObjectPath* path,
                                             const char* resultClass, const char* role, CMPIStatus* rc)
{
    return runAssociation(
        client, AssociationCall{.source = path, .references = true, .names = true, .resultClass = resultClass, .role = role},
        rc);
}

}  // namespace pelk
