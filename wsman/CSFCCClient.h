// The CIM client over a connected C client: each operation is one call of
// the client's operation table, with arguments converted to native form,
// results wrapped in value handles and failed statuses thrown.
#pragma once

#include "wsman/IClient.h"
#include "wsman/client/ClientOperations.h"

#include <atomic>
#include <memory>

namespace pelk {

// Set by the first name enumeration a system refuses as an unsupported
// feature; from then on every name enumeration of the process enumerates
// instances instead. Never cleared.
extern std::atomic<bool> namesFallbackActive;

// Most operations follow one path: fetch the native path, call through the table, check the
// status, wrap the result. The ordinary forms report failure by throwing. The three try forms
// return no value instead and leave the reason for lastEnumerationFailure. Copies share both the
// client and that reason, so a try call on one copy is visible through the others.
class CSFCCClient : public IClient {
public:
    // Takes over the connected client. Copies share it; the last copy
    // releases it through its table. Used by one thread at a time.
    explicit CSFCCClient(NativeClientPtr client);

    // `properties` matters only when instances are enumerated in place of names; while the system
    // answers name enumerations it is not used.
    CIMKeyIterator<CCIMObjectPath> enumerateInstanceNames(const CCIMObjectPath& classPath,
                                                          const PropertyList& properties) override;
    // Has no fallback: a refusal as an unsupported feature reaches the caller as ECIMError and
    // does not set namesFallbackActive.
    CIMKeyIterator<CCIMObjectPath> enumerateInstanceNamesRaw(const CCIMObjectPath& classPath) override;
    // Flags and properties go to the system as given, and the result set is told the class name
    // from `classPath` when there is one.
    CIMKeyIterator<CCIMInstance> enumerateInstances(const CCIMObjectPath& classPath, std::uint32_t flags,
                                                    const PropertyList& properties) override;
    // The returned instance also carries the keys of `path`, so its own object path can be used
    // for a later modify or delete.
    CCIMInstance getInstance(const CCIMObjectPath& path, std::uint32_t flags, const PropertyList& properties) override;
    CCIMObjectPath createInstance(const CCIMObjectPath& path, const CCIMInstance& instance) override;
    void modifyInstance(const CCIMObjectPath& path, const CCIMInstance& instance, std::uint32_t flags,
                        const PropertyList& properties) override;
    void deleteInstance(const CCIMObjectPath& path) override;
    CIMKeyIterator<CCIMInstance> associators(const CCIMObjectPath& path, const std::string& assocClass,
                                             const std::string& resultClass, const std::string& role,
                                             const std::string& resultRole, std::uint32_t flags,
                                             const PropertyList& properties) override;
    CIMKeyIterator<CCIMObjectPath> associatorNames(const CCIMObjectPath& path, const std::string& assocClass,
                                                   const std::string& resultClass, const std::string& role,
                                                   const std::string& resultRole) override;
    CIMKeyIterator<CCIMInstance> references(const CCIMObjectPath& path, const std::string& resultClass,
                                            const std::string& role, std::uint32_t flags,
                                            const PropertyList& properties) override;
    CIMKeyIterator<CCIMObjectPath> referenceNames(const CCIMObjectPath& path, const std::string& resultClass,
                                                  const std::string& role) override;
    // `out` may be null when the caller does not want output arguments.
    CCIMPropertyValue invokeMethod(const CCIMObjectPath& path, const std::string& method, const CCIMArgument& in,
                                   CCIMArgument* out) override;
    void setProperty(const CCIMObjectPath& path, const std::string& name, const CCIMData& value) override;
    CCIMData getProperty(const CCIMObjectPath& path, const std::string& name) override;
    // Returns the subscription's identifier, or "N/A" when the call succeeds without giving one.
    std::string subscribe(const CCIMObjectPath& path, const std::string& notifyTo, std::uint32_t deliveryMode,
                          float heartbeatSeconds, float expirySeconds, const std::string& filterDialect,
                          const std::string& filterQuery) override;
    // An argument that is exactly "NULL" is passed on as absent, so that text cannot be sent as a
    // value.
    std::string subscribeWithArguments(const CCIMObjectPath& path, const std::vector<std::string>& arguments) override;
    void unsubscribe(const CCIMObjectPath& subscription) override;
    void renew(const CCIMObjectPath& subscription, const std::string& expiry) override;

    std::string getHostName() override;
    int getPort() override;
    std::string getUser() override;
    std::string getPassword() override;
    std::string getAuthMethod() override;
    std::string getNamespace() override;
    std::string getInteropNamespace() override;
    void setTimeout(int seconds) override;
    int getTimeout() override;
    void setConnectionFlag(bool flag) override;

    // Read it straight after a try form returned no value: the next one, on this object or a copy,
    // overwrites it, and a success resets it to an empty value.
    EnumerationFailure lastEnumerationFailure() const override;
    // No value means failure, not an empty result: an enumeration without instances still gives an
    // iterator. Errors raised later, while iterating, are outside what this reports.
    std::optional<CIMKeyIterator<CCIMInstance>> tryEnumerateInstances(const CCIMObjectPath& classPath,
                                                                      std::uint32_t flags,
                                                                      const PropertyList& properties) override;
    std::optional<CIMKeyIterator<CCIMInstance>> tryAssociators(const CCIMObjectPath& path,
                                                               const std::string& assocClass,
                                                               const std::string& resultClass,
                                                               const std::string& role, const std::string& resultRole,
                                                               std::uint32_t flags,
                                                               const PropertyList& properties) override;
    std::optional<CIMKeyIterator<CCIMInstance>> tryReferences(const CCIMObjectPath& path,
                                                              const std::string& resultClass, const std::string& role,
                                                              std::uint32_t flags,
                                                              const PropertyList& properties) override;

private:
    // Borrowed: the pointer stays valid only while some copy of this object is alive, and it must
    // not be released by the caller.
    NativeClient* native() const { return client_.get(); }
    // Dereferences the client without a check, so the object must be built from a non-null client.
    // createSFCCClient refuses a null one before it gets that far.
    const ClientOperationTable& table() const { return *client_->ft; }

    // The three call helpers make the native call and hand back its raw result and status
    // unchecked, so the caller decides what a failure becomes. They still throw for a path without
    // a native form.
    CMPIPtr<CMPIEnumeration> callEnumInstances(const CCIMObjectPath& classPath, const PropertyList& properties,
                                               CMPIStatus& status);
    // Serves both associators and tryAssociators, so a change to the request reaches both.
    CMPIPtr<CMPIEnumeration> callAssociators(const CCIMObjectPath& path, const std::string& assocClass,
                                             const std::string& resultClass, const std::string& role,
                                             const std::string& resultRole, const PropertyList& properties,
                                             CMPIStatus& status);
    // Serves both references and tryReferences in the same way.
    CMPIPtr<CMPIEnumeration> callReferences(const CCIMObjectPath& path, const std::string& resultClass,
                                            const std::string& role, const PropertyList& properties,
                                            CMPIStatus& status);

    // Holds NativeClientReleaser as its deleter, so copying this object does not open a second
    // connection and destroying one copy leaves the others usable.
    std::shared_ptr<NativeClient> client_;
    // Shared by copies, as the client is.
    std::shared_ptr<EnumerationFailure> lastEnumerationFailure_ = std::make_shared<EnumerationFailure>();
};

}  // namespace pelk
