// A client that answers a repeated read from memory: the first enumerate,
// get, associators, references or name request with given arguments goes to
// the wrapped client and its whole result (or the system's fault) is kept; an
// identical request later gets a copy of the kept result (or the same fault).
// A get is answered from one enumeration of its class, so owners that read
// each instance of a class again cost one request between them.
// Method calls and every request that changes the system go through unchanged
// and empty the memo, since what was read before may no longer hold. Once an
// exchange failed (a reply cut off, lost or timed out), every later request
// raises that failure without being sent: no other read, retry or new
// connection stands in for the lost reply. An unusable reply fails its own
// read and the reads that would stand in for it; the others go on. Meant for
// one command's run on one thread; the wrapped client must outlive it.
#pragma once

#include "wsman/IClient.h"

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

class RequestMemoClient final : public IClient {
public:
    explicit RequestMemoClient(IClient& client) : client_(client) {}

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

    std::string getHostName() override { return client_.getHostName(); }
    int getPort() override { return client_.getPort(); }
    std::string getUser() override { return client_.getUser(); }
    std::string getPassword() override { return client_.getPassword(); }
    std::string getAuthMethod() override { return client_.getAuthMethod(); }
    std::string getNamespace() override { return client_.getNamespace(); }
    std::string getInteropNamespace() override { return client_.getInteropNamespace(); }
    void setTimeout(int seconds) override { client_.setTimeout(seconds); }
    int getTimeout() override { return client_.getTimeout(); }
    void setConnectionFlag(bool flag) override { client_.setConnectionFlag(flag); }
    // Why the last tryEnumerateInstances asked through the memo gave no
    // result, a repeated one included.
    EnumerationFailure lastEnumerationFailure() const override { return lastEnumerationFailure_; }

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
    using Instances = std::shared_ptr<const std::vector<CCIMInstance>>;
    using Paths = std::shared_ptr<const std::vector<CCIMObjectPath>>;

    // The kept list of `key`, else asks once with `ask` (an optional list:
    // none is a try request's "no result", kept as such and given as null).
    template <class Ask>
    Instances tryList(const std::string& key, Ask ask);
    template <class Ask>
    std::optional<CIMKeyIterator<CCIMInstance>> tryInstances(const std::string& key, Ask ask);
    // tryInstances that keeps why the answer is missing for lastEnumerationFailure.
    template <class Ask>
    std::optional<CIMKeyIterator<CCIMInstance>> tryNoting(const std::string& key, Ask ask);
    template <class Ask>
    CIMKeyIterator<CCIMInstance> instances(const std::string& key, Ask ask);
    template <class Ask>
    CIMKeyIterator<CCIMObjectPath> paths(const std::string& key, Ask ask);
    // `ask()`, unless the system faulted this request before: then that fault
    // again. A fault (ECIMError) is kept; a lost connection is not.
    template <class Result, class Ask>
    Result rememberingFault(const std::string& key, Ask ask);
    // The kept list of a class enumeration, asking for it once; null when the
    // system gave none (its reason kept for lastEnumerationFailure).
    Instances tryEnumerateList(const CCIMObjectPath& classPath, std::uint32_t flags, const PropertyList& properties);
    // The instance at `path` in one enumeration of its class, or none when
    // the class gave no list or the list lacks it.
    std::optional<CCIMInstance> listedInstance(const CCIMObjectPath& path);
    void forget();
    // `ask()` sent through the wrapped client, unless an exchange failed
    // before: then that failure again. A failed exchange is kept.
    template <class Ask>
    auto exchange(Ask ask) -> decltype(ask());
    // As exchange, for a try request: no result, and `key`'s failure is the
    // lost exchange's or the one the wrapped client gives.
    template <class Ask>
    auto tryExchange(const std::string& key, Ask ask) -> decltype(ask());
    // Raises the kept failed exchange, if there is one.
    void raiseLostExchange() const;

    IClient& client_;
    // The first failed exchange; every request after it fails with it.
    std::optional<EnumerationFailure> lostExchange_;
    std::map<std::string, Instances> instanceLists_;
    // A kept fault, or null for a try request that gave no result.
    std::map<std::string, std::exception_ptr> failures_;
    // What the system said to a try enumeration that gave no result.
    std::map<std::string, EnumerationFailure> enumerationFailures_;
    EnumerationFailure lastEnumerationFailure_;
    std::map<std::string, Paths> pathLists_;
    std::map<std::string, CCIMInstance> instances_;
};

}  // namespace pelk
