// The constant table of client operations, the release of a client and the
// entries this client does not support.
#include "wsman/client/ClientOperations.h"

#include "wsman/soap/WsManDebug.h"
#include "wsman/soap/WsManSend.h"

namespace pelk {

namespace {

// Builds the operation table and ends the life of client records. wsmanOperationTable fills the
// table once through makeTable and hands out the same constant object from then on.
// NativeClientReleaser frees a record through the release entry of the record's own table; in the
// table built here that is wsmanReleaseClient, which gives up the transport and then deletes the
// record. The unsupported entries ignore their inputs, set a status and return null.
ClientOperationTable makeTable()
{
    ClientOperationTable table;
    table.release = wsmanReleaseClient;
    table.clone = wsmanCloneClient;
    table.getClass = wsmanGetClass;
    table.enumClassNames = wsmanEnumClasses;
    table.enumClasses = wsmanEnumClasses;
    table.getInstance = wsmanGetInstance;
    table.createInstance = wsmanCreateInstance;
    table.modifyInstance = wsmanModifyInstance;
    table.deleteInstance = wsmanDeleteInstance;
    table.execQuery = wsmanExecQuery;
    table.enumInstanceNames = wsmanEnumInstanceNames;
    table.enumInstances = wsmanEnumInstances;
    table.associators = wsmanAssociators;
    table.associatorNames = wsmanAssociatorNames;
    table.references = wsmanReferences;
    table.referenceNames = wsmanReferenceNames;
    table.invokeMethod = wsmanInvokeMethod;
    table.setProperty = wsmanSetProperty;
    table.getProperty = wsmanGetProperty;
    table.subscribe = wsmanSubscribe;
    table.subscribeWithArgs = wsmanSubscribeWithArgs;
    table.unsubscribe = wsmanUnsubscribe;
    table.renewSubscription = wsmanRenewSubscription;
    table.getHostName = wsmanGetHostName;
    table.getPort = wsmanGetPort;
    table.getUser = wsmanGetUser;
    table.getPassword = wsmanGetPassword;
    table.getAuthMethod = wsmanGetAuthMethod;
    table.getNamespace = wsmanGetNamespace;
    table.getInteropNamespace = wsmanGetInteropNamespace;
    table.setTimeout = wsmanSetTimeout;
    table.getTimeout = wsmanGetTimeout;
    table.setConnectionFlag = wsmanSetConnectionFlag;
    // version and reserved are not assigned above and keep their defaults, 1 and null.
    return table;
}

}  // namespace

const ClientOperationTable& wsmanOperationTable()
{
    // Built on the first call; the language guarantees a single construction even when several
    // threads arrive together.
    static const ClientOperationTable table = makeTable();
    return table;
}

void NativeClientReleaser::operator()(NativeClient* client) const
{
    if (client == nullptr) {
        return;
    }
    // The function pointer is copied out before the call, because releasing the record also
    // destroys the table it came from. A record without a table, or with an empty release entry,
    // falls back to wsmanReleaseClient.
    auto release = client->ft && client->ft->release ? client->ft->release : wsmanReleaseClient;
    release(client);
}

CMPIStatus wsmanReleaseClient(NativeClient* client)
{
    // A null client skips the deletion, but the debug file is still flushed and status 0 returned.
    if (client != nullptr) {
        wsman_client_release(std::move(client->wsman));
        delete client;
    }
    // The debug file may be standard output: never closed here.
    flushAndForgetWsManDebugFile();
    return {};
}

NativeClient* wsmanCloneClient(NativeClient*, CMPIStatus* rc)
{
    setStatus(rc, CMPI_RC_OPERATION_NOT_SUPPORTED);
    return nullptr;
}

CMPIPtr<CMPIInstance> wsmanGetClass(NativeClient*, const CMPIObjectPath*, std::uint32_t, const NativePropertyList*,
                                    CMPIStatus* rc)
{
    setStatus(rc, CMPI_RC_OPERATION_NOT_SUPPORTED);
    return nullptr;
}

CMPIPtr<CMPIEnumeration> wsmanEnumClasses(NativeClient*, const CMPIObjectPath*, std::uint32_t, CMPIStatus* rc)
{
    setStatus(rc, CMPI_RC_OPERATION_NOT_SUPPORTED);
    return nullptr;
}

}  // namespace pelk
