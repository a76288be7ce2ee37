// A CIM client over an in-memory fixture, for unit tests and benchmarks of
// the object layer: it answers the operations the layer uses, records every
// request it receives, and fails chosen operations on chosen classes.
#pragma once

#include "cim/core/testing/FixtureRepository.h"
#include "wsman/IClient.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelk::testing {

// One request as the client received it.
struct RecordedRequest {
    std::string operation;  // "Enumerate", "Get", "Associators", "AssociatorNames", "Put", "Delete", method name
    std::string className;  // class of the path (result class for association requests)
    std::vector<std::string> properties;
};

// A fault of the system (wsman:InternalError), a lost connection, a reply
// that cannot be read, and the two faults by which a system says it lacks a
// class or association (wsa:DestinationUnreachable) or refuses the
// association filter (wsen:FilterDialectRequestedUnavailable).
enum class FaultKind { cimFault, connectionLost, unreadableReply, destinationUnreachable, filterRefused };

class InMemoryClient : public IClient {
public:
    using MethodHandler = std::function<CCIMPropertyValue(FixtureInstance& target, const CCIMArgument& in,
                                                          CCIMArgument* out)>;

    explicit InMemoryClient(FixtureRepository repository, std::string nameSpace = "root/cimv2",
                            std::string interopNamespace = "root/interop");

    // Fails `operation` (or "*") on `className` (or "*") as `kind` says
    // (ECIMError or EConnectionFailed, or no result for the try operations).
    // Association requests match the association class or the result class.
    void addFault(const std::string& className, const std::string& operation, FaultKind kind = FaultKind::cimFault);
    // Ends the faults added so far: a system that answers again.
    void clearFaults() { faults_.clear(); }
    // Answers a method of a class (and its subclasses) with `handler`.
    void onMethod(const std::string& className, const std::string& method, MethodHandler handler);
    // RequestStateChange answers 4096 with a job that reaches `finalState`
    // on its `polls`-th Get (a job counts its own Gets); a Get before that
    // reads Running (4), the first one `firstRead` when given, as a job that
    // shows another state of its run once (Query Pending, a vendor's).
    void setJobBehaviour(int polls, std::uint16_t finalState, std::optional<std::uint16_t> firstRead = std::nullopt);

    const std::vector<RecordedRequest>& requests() const { return requests_; }
    std::size_t countOf(const std::string& operation) const;
    void clearRequests() { requests_.clear(); }
    FixtureRepository& repository() { return repository_; }

    CIMKeyIterator<CCIMObjectPath> enumerateInstanceNames(const CCIMObjectPath& classPath,
                                                          const PropertyList& properties) override;
    CIMKeyIterator<CCIMObjectPath> enumerateInstanceNamesRaw(const CCIMObjectPath& classPath) override;
    CIMKeyIterator<CCIMInstance> enumerateInstances(const CCIMObjectPath& classPath, std::uint32_t flags,
                                                    const PropertyList& properties) override;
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
    CCIMPropertyValue invokeMethod(const CCIMObjectPath& path, const std::string& method, const CCIMArgument& in,
                                   CCIMArgument* out) override;
    void setProperty(const CCIMObjectPath& path, const std::string& name, const CCIMData& value) override;
    CCIMData getProperty(const CCIMObjectPath& path, const std::string& name) override;
    std::string subscribe(const CCIMObjectPath& path, const std::string& notifyTo, std::uint32_t deliveryMode,
                          float heartbeatSeconds, float expirySeconds, const std::string& filterDialect,
                          const std::string& filterQuery) override;
    std::string subscribeWithArguments(const CCIMObjectPath& path, const std::vector<std::string>& arguments) override;
    void unsubscribe(const CCIMObjectPath& subscription) override;
    void renew(const CCIMObjectPath& subscription, const std::string& expiry) override;

    std::string getHostName() override { return "127.0.0.1"; }
    int getPort() override { return 0; }
    std::string getUser() override { return {}; }
    std::string getPassword() override { return {}; }
    std::string getAuthMethod() override { return "none"; }
    std::string getNamespace() override { return nameSpace_; }
    std::string getInteropNamespace() override { return interopNamespace_; }
    void setTimeout(int seconds) override { timeout_ = seconds; }
    int getTimeout() override { return timeout_; }
    void setConnectionFlag(bool) override {}

    std::optional<CIMKeyIterator<CCIMInstance>> tryEnumerateInstances(const CCIMObjectPath& classPath,
                                                                      std::uint32_t flags,
                                                                      const PropertyList& properties) override;
    // The fault the last tryEnumerateInstances gave, as a real client describes it.
    EnumerationFailure lastEnumerationFailure() const override { return lastEnumerationFailure_; }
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
    struct Fault {
        std::string className;
        std::string operation;
        FaultKind kind;
    };
    struct Job {
        int gets = 0;
    };

    // Records the request and raises its fault, if one matches.
    void receive(const std::string& operation, const std::vector<std::string>& classNames,
                 const PropertyList& properties);
    FixtureInstance& mustFind(const CCIMObjectPath& path);
    std::vector<std::pair<FixtureInstance*, std::string>> linksOf(const CCIMObjectPath& path,
                                                                  const std::string& assocClass,
                                                                  const std::string& role);
    std::vector<FixtureInstance*> associated(const CCIMObjectPath& path, const std::string& assocClass,
                                             const std::string& resultClass, const std::string& role,
                                             const std::string& resultRole);
    CCIMPropertyValue requestStateChange(FixtureInstance& target, const CCIMArgument& in, CCIMArgument* out);
    void advanceJob(FixtureInstance& instance);

    FixtureRepository repository_;
    std::string nameSpace_;
    std::string interopNamespace_;
    int timeout_ = 10;
    std::vector<Fault> faults_;
    std::vector<RecordedRequest> requests_;
    EnumerationFailure lastEnumerationFailure_;
    std::map<std::string, std::map<std::string, MethodHandler>> methods_;
    int jobPolls_ = 1;
    std::uint16_t jobFinalState_ = 7;
    std::optional<std::uint16_t> jobFirstRead_;
    int jobCount_ = 0;
    std::map<const FixtureInstance*, Job> jobs_;
};

}  // namespace pelk::testing
