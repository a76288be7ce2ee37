// The CIM client interface through which commands and the object layer talk to
// a managed system: enumerations, instances, associations, methods, single
// properties, subscriptions and the connection's settings.
#pragma once

#include "wsman/CIMArgument.h"
#include "wsman/CIMData.h"
#include "wsman/CIMInstance.h"
#include "wsman/CIMObjectPath.h"
#include "wsman/CIMPropertyValue.h"
#include "wsman/ResultSets.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

using PropertyList = std::vector<std::string>;

inline constexpr std::uint32_t kGetInstanceFlags = 1;

// Why an enumeration gave no result.
struct EnumerationFailure {
    // The text of the error the throwing enumeration raises, with the status's
    // detail (a fault's reason).
    std::string text;
    // The same failure as EPELKError::reason() words it.
    std::string reason;
    // The failed status itself (rc CMPI_RC_OK when nothing failed), so that a
    // caller can raise what the throwing enumeration would have raised.
    CMPIStatus status{};
};

// Raises the error the throwing enumeration would have raised for `failure`
// (EConnectionFailed for a failed exchange, ECIMError otherwise); returns when
// nothing failed.
void throwEnumerationFailure(const EnumerationFailure& failure);

class IClient {
public:
    virtual ~IClient() = default;

    // Names of the class's instances; falls back to an instance enumeration
    // with `properties` once a system has refused name enumerations.
    virtual CIMKeyIterator<CCIMObjectPath> enumerateInstanceNames(const CCIMObjectPath& classPath,
                                                                  const PropertyList& properties) = 0;
    virtual CIMKeyIterator<CCIMObjectPath> enumerateInstanceNamesRaw(const CCIMObjectPath& classPath) = 0;
    virtual CIMKeyIterator<CCIMInstance> enumerateInstances(const CCIMObjectPath& classPath, std::uint32_t flags,
                                                            const PropertyList& properties) = 0;
    // The object layer reads single instances with kGetInstanceFlags.
    virtual CCIMInstance getInstance(const CCIMObjectPath& path, std::uint32_t flags,
                                     const PropertyList& properties) = 0;
    virtual CCIMObjectPath createInstance(const CCIMObjectPath& path, const CCIMInstance& instance) = 0;
    virtual void modifyInstance(const CCIMObjectPath& path, const CCIMInstance& instance, std::uint32_t flags,
                                const PropertyList& properties) = 0;
    virtual void deleteInstance(const CCIMObjectPath& path) = 0;
    virtual CIMKeyIterator<CCIMInstance> associators(const CCIMObjectPath& path, const std::string& assocClass,
                                                     const std::string& resultClass, const std::string& role,
                                                     const std::string& resultRole, std::uint32_t flags,
                                                     const PropertyList& properties) = 0;
    virtual CIMKeyIterator<CCIMObjectPath> associatorNames(const CCIMObjectPath& path, const std::string& assocClass,
                                                           const std::string& resultClass, const std::string& role,
                                                           const std::string& resultRole) = 0;
    virtual CIMKeyIterator<CCIMInstance> references(const CCIMObjectPath& path, const std::string& resultClass,
                                                    const std::string& role, std::uint32_t flags,
                                                    const PropertyList& properties) = 0;
    virtual CIMKeyIterator<CCIMObjectPath> referenceNames(const CCIMObjectPath& path, const std::string& resultClass,
                                                          const std::string& role) = 0;
    // Runs an extrinsic method; `out` (may be null) receives the output arguments.
    virtual CCIMPropertyValue invokeMethod(const CCIMObjectPath& path, const std::string& method,
                                           const CCIMArgument& in, CCIMArgument* out) = 0;
    virtual void setProperty(const CCIMObjectPath& path, const std::string& name, const CCIMData& value) = 0;
    virtual CCIMData getProperty(const CCIMObjectPath& path, const std::string& name) = 0;
    // Subscriptions return the subscription's identifier, "N/A" when none came back.
    virtual std::string subscribe(const CCIMObjectPath& path, const std::string& notifyTo, std::uint32_t deliveryMode,
                                  float heartbeatSeconds, float expirySeconds, const std::string& filterDialect,
                                  const std::string& filterQuery) = 0;
    virtual std::string subscribeWithArguments(const CCIMObjectPath& path, const std::vector<std::string>& arguments) = 0;
    virtual void unsubscribe(const CCIMObjectPath& subscription) = 0;
    virtual void renew(const CCIMObjectPath& subscription, const std::string& expiry) = 0;

    virtual std::string getHostName() = 0;
    virtual int getPort() = 0;
    virtual std::string getUser() = 0;
    virtual std::string getPassword() = 0;
    virtual std::string getAuthMethod() = 0;
    // The implementation and interop namespaces found at connect; empty when none.
    virtual std::string getNamespace() = 0;
    virtual std::string getInteropNamespace() = 0;
    virtual void setTimeout(int seconds) = 0;
    virtual int getTimeout() = 0;
    virtual void setConnectionFlag(bool flag) = 0;

    // Why the last tryEnumerateInstances, tryAssociators or tryReferences gave
    // no result; empty when it gave one. For the report of a target, a
    // sub-target or a list that was not found.
    virtual EnumerationFailure lastEnumerationFailure() const { return {}; }

    // As the operations above, but every failure gives an empty result.
    virtual std::optional<CIMKeyIterator<CCIMInstance>> tryEnumerateInstances(const CCIMObjectPath& classPath,
                                                                              std::uint32_t flags,
                                                                              const PropertyList& properties) = 0;
    virtual std::optional<CIMKeyIterator<CCIMInstance>> tryAssociators(
        const CCIMObjectPath& path, const std::string& assocClass, const std::string& resultClass,
        const std::string& role, const std::string& resultRole, std::uint32_t flags,
        const PropertyList& properties) = 0;
    virtual std::optional<CIMKeyIterator<CCIMInstance>> tryReferences(const CCIMObjectPath& path,
                                                                      const std::string& resultClass,
                                                                      const std::string& role, std::uint32_t flags,
                                                                      const PropertyList& properties) = 0;
};

// Throws EConnectionFailed for a client status of 300; returns otherwise.
void throwIfConnectionFailed(const CMPIStatus& status);

}  // namespace pelk
