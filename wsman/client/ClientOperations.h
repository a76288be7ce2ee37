// The C client of a managed system: its record and the table of operations
// that the CIM client interface calls, one WS-Management exchange (or a
// short series of them) per entry. Entries report statuses, they never throw.
#pragma once

#include "wsman/cmpi/CMPIArgs.h"
#include "wsman/cmpi/CMPIEnumeration.h"
#include "wsman/cmpi/CMPIInstance.h"
#include "wsman/cmpi/CMPIObjectPath.h"
#include "wsman/cmpi/CMPITypes.h"
#include "wsman/soap/WsManClient.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

struct ClientOperationTable;

// The client record every entry receives. Made by the connect code, destroyed
// only through the table's release entry (NativeClientPtr does that).
struct NativeClient {
    void* hdl = nullptr;
    // The client's own copy of the operation table.
    std::unique_ptr<ClientOperationTable> ft;
    // Connection settings, reply state and the transport.
    std::unique_ptr<WsManClient> wsman;
    // Found at connect; either may be absent.
    std::optional<std::string> implementationNamespace;
    std::optional<std::string> interopNamespace;
    // The namespace an empty instance enumeration moved to, by resource URI:
    // a class found in the other namespace says nothing of where the rest
    // live. Whether that move was tried (once per client; connect clears both).
    std::map<std::string, std::string> fallbackNamespaces;
    bool fallbackAttempted = false;
    // Raised by callers around long runs; nothing reads it.
    bool connectionFlag = false;
};

// Releases a client record through its own table.
struct NativeClientReleaser {
    void operator()(NativeClient* client) const;
};
using NativeClientPtr = std::unique_ptr<NativeClient, NativeClientReleaser>;

// Null-terminated lists of the C interface are vectors here: a null pointer
// is "no list", an empty vector a list without names.
using NativePropertyList = std::vector<std::string>;
// Subscription settings by position; an absent text is the caller's "NULL".
using SubscribeArgs = std::vector<std::optional<std::string>>;

// Version 1: 34 entries in this order. Returned native objects belong to the
// caller; a status out-parameter may be null. Text arguments given as null
// pointers are absent.
struct ClientOperationTable {
    int version = 1;

    // 1: destroys the record (transport included). Status 0.
    CMPIStatus (*release)(NativeClient* client) = nullptr;
    // 2-5: not supported (status 301, no message, no result).
    NativeClient* (*clone)(NativeClient* client, CMPIStatus* rc) = nullptr;
    CMPIPtr<CMPIInstance> (*getClass)(NativeClient* client, const CMPIObjectPath* path, std::uint32_t flags,
                                      const NativePropertyList* properties, CMPIStatus* rc) = nullptr;
    CMPIPtr<CMPIEnumeration> (*enumClassNames)(NativeClient* client, const CMPIObjectPath* path,
                                               std::uint32_t flags, CMPIStatus* rc) = nullptr;
    CMPIPtr<CMPIEnumeration> (*enumClasses)(NativeClient* client, const CMPIObjectPath* path, std::uint32_t flags,
                                            CMPIStatus* rc) = nullptr;

    // 6-9: instances.
    CMPIPtr<CMPIInstance> (*getInstance)(NativeClient* client, const CMPIObjectPath* path, std::uint32_t flags,
                                         const NativePropertyList* properties, CMPIStatus* rc) = nullptr;
    CMPIPtr<CMPIObjectPath> (*createInstance)(NativeClient* client, const CMPIObjectPath* path,
                                              const CMPIInstance* instance, CMPIStatus* rc) = nullptr;
    CMPIStatus (*modifyInstance)(NativeClient* client, const CMPIObjectPath* path,
                                 const CMPIInstance* instance) = nullptr;
    CMPIStatus (*deleteInstance)(NativeClient* client, const CMPIObjectPath* path) = nullptr;

    // 10-16: enumerations, query and associations.
    CMPIPtr<CMPIEnumeration> (*execQuery)(NativeClient* client, const CMPIObjectPath* path, const char* query,
                                          const char* language, CMPIStatus* rc) = nullptr;
    CMPIPtr<CMPIEnumeration> (*enumInstanceNames)(NativeClient* client, const CMPIObjectPath* path,
                                                  CMPIStatus* rc) = nullptr;
    CMPIPtr<CMPIEnumeration> (*enumInstances)(NativeClient* client, const CMPIObjectPath* path, std::uint32_t flags,
                                              const NativePropertyList* properties, CMPIStatus* rc) = nullptr;
    CMPIPtr<CMPIEnumeration> (*associators)(NativeClient* client, const CMPIObjectPath* path, const char* assocClass,
                                            const char* resultClass, const char* role, const char* resultRole,
                                            std::uint32_t flags, const NativePropertyList* properties,
                                            CMPIStatus* rc) = nullptr;
    CMPIPtr<CMPIEnumeration> (*associatorNames)(NativeClient* client, const CMPIObjectPath* path,
                                                const char* assocClass, const char* resultClass, const char* role,
                                                const char* resultRole, CMPIStatus* rc) = nullptr;
    CMPIPtr<CMPIEnumeration> (*references)(NativeClient* client, const CMPIObjectPath* path, const char* resultClass,
                                           const char* role, std::uint32_t flags,
                                           const NativePropertyList* properties, CMPIStatus* rc) = nullptr;
    CMPIPtr<CMPIEnumeration> (*referenceNames)(NativeClient* client, const CMPIObjectPath* path,
                                               const char* resultClass, const char* role, CMPIStatus* rc) = nullptr;

    // 17-19: methods and single properties. The data returned holds a native
    // string the caller owns (type 0: no value).
    CMPIData (*invokeMethod)(NativeClient* client, const CMPIObjectPath* path, const char* method,
                             const CMPIArgs* in, CMPIArgs* out, CMPIStatus* rc) = nullptr;
    CMPIStatus (*setProperty)(NativeClient* client, const CMPIObjectPath* path, const char* name,
                              const CMPIValue* value, CMPIType type) = nullptr;
    CMPIData (*getProperty)(NativeClient* client, const CMPIObjectPath* path, const char* name,
                            CMPIStatus* rc) = nullptr;

    // 20-23: subscriptions. The identifier is none on failure.
    std::optional<std::string> (*subscribe)(NativeClient* client, const CMPIObjectPath* path, const char* notifyTo,
                                            int deliveryMode, float heartbeatSeconds, float expirySeconds,
                                            const char* filterDialect, const char* filterQuery,
                                            CMPIStatus* rc) = nullptr;
    std::optional<std::string> (*subscribeWithArgs)(NativeClient* client, const CMPIObjectPath* path,
                                                    const SubscribeArgs& args, CMPIStatus* rc) = nullptr;
    CMPIStatus (*unsubscribe)(NativeClient* client, const CMPIObjectPath* subscription) = nullptr;
    CMPIStatus (*renewSubscription)(NativeClient* client, const CMPIObjectPath* subscription,
                                    const char* expiry) = nullptr;

    // 24-33: accessors. Texts belong to the client (null when absent).
    const char* (*getHostName)(NativeClient* client) = nullptr;
    int (*getPort)(NativeClient* client) = nullptr;
    const char* (*getUser)(NativeClient* client) = nullptr;
    const char* (*getPassword)(NativeClient* client) = nullptr;
    const char* (*getAuthMethod)(NativeClient* client) = nullptr;
    const char* (*getNamespace)(NativeClient* client) = nullptr;
    const char* (*getInteropNamespace)(NativeClient* client) = nullptr;
    void (*setTimeout)(NativeClient* client, int seconds) = nullptr;
    int (*getTimeout)(NativeClient* client) = nullptr;
    void (*setConnectionFlag)(NativeClient* client, int flag) = nullptr;

    // 34: no operation.
    void (*reserved)() = nullptr;
};

// The constant table; every client holds its own copy of it.
const ClientOperationTable& wsmanOperationTable();

// The entries, for the table and for the connect code.
CMPIStatus wsmanReleaseClient(NativeClient* client);
NativeClient* wsmanCloneClient(NativeClient* client, CMPIStatus* rc);
CMPIPtr<CMPIInstance> wsmanGetClass(NativeClient* client, const CMPIObjectPath* path, std::uint32_t flags,
                                    const NativePropertyList* properties, CMPIStatus* rc);
CMPIPtr<CMPIEnumeration> wsmanEnumClasses(NativeClient* client, const CMPIObjectPath* path, std::uint32_t flags,
                                          CMPIStatus* rc);
CMPIPtr<CMPIInstance> wsmanGetInstance(NativeClient* client, const CMPIObjectPath* path, std::uint32_t flags,
                                       const NativePropertyList* properties, CMPIStatus* rc);
CMPIPtr<CMPIObjectPath> wsmanCreateInstance(NativeClient* client, const CMPIObjectPath* path,
                                            const CMPIInstance* instance, CMPIStatus* rc);
CMPIStatus wsmanModifyInstance(NativeClient* client, const CMPIObjectPath* path, const CMPIInstance* instance);
CMPIStatus wsmanDeleteInstance(NativeClient* client, const CMPIObjectPath* path);
CMPIPtr<CMPIEnumeration> wsmanExecQuery(NativeClient* client, const CMPIObjectPath* path, const char* query,
                                        const char* language, CMPIStatus* rc);
CMPIPtr<CMPIEnumeration> wsmanEnumInstanceNames(NativeClient* client, const CMPIObjectPath* path, CMPIStatus* rc);
CMPIPtr<CMPIEnumeration> wsmanEnumInstances(NativeClient* client, const CMPIObjectPath* path, std::uint32_t flags,
                                            const NativePropertyList* properties, CMPIStatus* rc);
CMPIPtr<CMPIEnumeration> wsmanAssociators(NativeClient* client, const CMPIObjectPath* path, const char* assocClass,
                                          const char* resultClass, const char* role, const char* resultRole,
                                          std::uint32_t flags, const NativePropertyList* properties,
                                          CMPIStatus* rc);
CMPIPtr<CMPIEnumeration> wsmanAssociatorNames(NativeClient* client, const CMPIObjectPath* path,
                                              const char* assocClass, const char* resultClass, const char* role,
                                              const char* resultRole, CMPIStatus* rc);
CMPIPtr<CMPIEnumeration> wsmanReferences(NativeClient* client, const CMPIObjectPath* path, const char* resultClass,
                                         const char* role, std::uint32_t flags, const NativePropertyList* properties,
                                         CMPIStatus* rc);
CMPIPtr<CMPIEnumeration> wsmanReferenceNames(NativeClient* client, const CMPIObjectPath* path,
                                             const char* resultClass, const char* role, CMPIStatus* rc);
CMPIData wsmanInvokeMethod(NativeClient* client, const CMPIObjectPath* path, const char* method, const CMPIArgs* in,
                           CMPIArgs* out, CMPIStatus* rc);
CMPIStatus wsmanSetProperty(NativeClient* client, const CMPIObjectPath* path, const char* name,
                            const CMPIValue* value, CMPIType type);
CMPIData wsmanGetProperty(NativeClient* client, const CMPIObjectPath* path, const char* name, CMPIStatus* rc);
std::optional<std::string> wsmanSubscribe(NativeClient* client, const CMPIObjectPath* path, const char* notifyTo,
                                          int deliveryMode, float heartbeatSeconds, float expirySeconds,
                                          const char* filterDialect, const char* filterQuery, CMPIStatus* rc);
std::optional<std::string> wsmanSubscribeWithArgs(NativeClient* client, const CMPIObjectPath* path,
                                                  const SubscribeArgs& args, CMPIStatus* rc);
CMPIStatus wsmanUnsubscribe(NativeClient* client, const CMPIObjectPath* subscription);
CMPIStatus wsmanRenewSubscription(NativeClient* client, const CMPIObjectPath* subscription, const char* expiry);
const char* wsmanGetHostName(NativeClient* client);
int wsmanGetPort(NativeClient* client);
const char* wsmanGetUser(NativeClient* client);
const char* wsmanGetPassword(NativeClient* client);
const char* wsmanGetAuthMethod(NativeClient* client);
const char* wsmanGetNamespace(NativeClient* client);
const char* wsmanGetInteropNamespace(NativeClient* client);
void wsmanSetTimeout(NativeClient* client, int seconds);
int wsmanGetTimeout(NativeClient* client);
void wsmanSetConnectionFlag(NativeClient* client, int flag);

}  // namespace pelk
