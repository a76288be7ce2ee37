// The in-memory client: enumerations, instances, associations and methods
// answered from a fixture repository, with request records and faults.
#include "cim/core/testing/InMemoryClient.h"

#include "wsman/CIMArgument.h"
#include "wsman/PelkError.h"
#include "wsman/cmpi/CMPIArgs.h"
#include "wsman/cmpi/CMPIArray.h"
#include "wsman/cmpi/CMPIEnumeration.h"
#include "wsman/cmpi/CMPIInstance.h"
#include "wsman/cmpi/CMPIObjectPath.h"

#include <algorithm>

namespace pelk::testing {

namespace {

// Client calls are answered from the fixture repository instead of a network. A typical operation
// first passes through receive, which records it and throws any configured fault, then finds its
// instances, packs their native forms into a CMPI array and wraps that as an iterator.
// Associations are followed by resolving the reference objects inside stored rows. A state change
// adds a job instance to the same repository, and later Gets of that job move its state along.
// Faults, method handlers and job behaviour are shared settings that are read at the time of each
// call.
constexpr std::uint32_t kJobStarted = 4096;
constexpr std::uint32_t kTimeoutNotSupported = 4098;
// Written to a new job and kept on its Gets until the configured number is reached, apart from a
// special first reading.
constexpr std::uint16_t kJobRunning = 4;

// The noreturn mark matters to callers: invokeMethod ends in this call without a return value, and
// switch cases in receive() use it without a break.
[[noreturn]] void fail(CMPIrc code, const std::string& message) { throw ECIMError(CMPIStatus{code, message}); }

// The size is the final element count, since callers fill the array by index from 0 to size - 1.
CMPIPtr<CMPIArray> newArray(std::size_t size, CMPIType type)
{
    CMPIStatus rc;
    auto array = CMNewArray(static_cast<CMPICount>(size), type, &rc);
    checkStatus(rc);
    return array;
}

// Takes over the filled array and turns it into the typed iterator that the client interface
// returns. Instance queries pass the class they asked for as a label; name queries pass an empty
// text, which leaves the label unset.
template <class T>
CIMKeyIterator<T> resultOf(CMPIPtr<CMPIArray> items, const std::string& className)
{
    CMPIStatus rc;
    auto enumeration = CMNewEnumeration(std::move(items), &rc);
    checkStatus(rc);
    CCIMEnumeration wrapped(enumeration.release(), true);
    if (!className.empty()) {
        wrapped.setClassName(className);
    }
    return makeKeyIterator<T>(std::move(wrapped));
}

CCIMPropertyValue uint32Result(std::uint32_t number)
{
    CMPIData data;
    data.type = CMPI_uint32;
    data.state = CMPI_goodValue;
    data.value.uint32 = number;
    return CCIMPropertyValue(data, false);
}

}  // namespace

InMemoryClient::InMemoryClient(FixtureRepository repository, std::string nameSpace, std::string interopNamespace)
    : repository_(std::move(repository)), nameSpace_(std::move(nameSpace)),
      interopNamespace_(std::move(interopNamespace))
{
}

// Faults add up and are not used up: one that matches keeps failing each matching request. "*"
// works as a wildcard for the class, the operation or both.
void InMemoryClient::addFault(const std::string& className, const std::string& operation, FaultKind kind)
{
    faults_.push_back(Fault{className, operation, kind});
}

// Registering the same class and method again replaces the earlier handler.
void InMemoryClient::onMethod(const std::string& className, const std::string& method, MethodHandler handler)
{
    methods_[className][method] = std::move(handler);
}

// The values are read at each Get, so a change also affects jobs that are already running. With
// polls 3 and a firstRead, the first Get shows firstRead, the second the running state and the
// third finalState. With polls 1 the first Get already shows finalState and firstRead is never
// seen.
void InMemoryClient::setJobBehaviour(int polls, std::uint16_t finalState, std::optional<std::uint16_t> firstRead)
{
    jobPolls_ = polls;
    jobFinalState_ = finalState;
    jobFirstRead_ = firstRead;
}

// Requests that ended in a fault or an error are counted as well, because receive() records before
// anything can throw. Operations share names: setProperty and modifyInstance both count as "Put",
// getInstance and getProperty both as "Get".
std::size_t InMemoryClient::countOf(const std::string& operation) const
{
    return static_cast<std::size_t>(std::count_if(requests_.begin(), requests_.end(),
                                                  [&](const RecordedRequest& r) { return r.operation == operation; }));
}

void InMemoryClient::receive(const std::string& operation, const std::vector<std::string>& classNames,
                             const PropertyList& properties)
{
    // Only the first class name is recorded, while faults are matched against all of them. For
    // associators, whose list is result class then association class, a fault on the association
    // class strikes although the record shows the result class.
    requests_.push_back(RecordedRequest{operation, classNames.empty() ? "" : classNames.front(), properties});
    for (const Fault& fault : faults_) {
        // Names are compared as text with no regard to inheritance, so a fault set on a superclass
        // doesn't strike requests that name a subclass.
        bool classMatches = fault.className == "*" ||
                            std::find(classNames.begin(), classNames.end(), fault.className) != classNames.end();
        if (!classMatches || (fault.operation != "*" && fault.operation != operation)) {
            continue;
        }
        // The first matching fault in the order of addFault decides, since each path through the
        // switch ends in an exception.
        switch (fault.kind) {
        case FaultKind::connectionLost:
            throw EConnectionFailed(CMPIStatus{CMPI_RC_EXCHANGE_FAILED, std::string("Connection reset")});
        case FaultKind::unreadableReply:
            throw EConnectionFailed(CMPIStatus{CMPI_RC_EXCHANGE_FAILED, std::string("Reply is not well-formed XML")});
        case FaultKind::destinationUnreachable:
            fail(CMPI_RC_ERR_NOT_FOUND, "wsa:DestinationUnreachable");
        case FaultKind::filterRefused:
            fail(CMPI_RC_ERR_FAILED, "wsen:FilterDialectRequestedUnavailable");
        case FaultKind::cimFault:
            // Leaves the switch for the general internal error below it.
            break;
        }
        fail(CMPI_RC_ERR_FAILED, "wsman:InternalError");
    }
}

// A path that names nothing fails with the same code and message as the destinationUnreachable
// fault, so callers see one kind of error for both. The returned reference is the stored instance
// itself, and changes made through it persist.
FixtureInstance& InMemoryClient::mustFind(const CCIMObjectPath& path)
{
    FixtureInstance* instance = repository_.find(path);
    if (instance == nullptr) {
        fail(CMPI_RC_ERR_NOT_FOUND, "wsa:DestinationUnreachable");
    }
    return *instance;
}

CIMKeyIterator<CCIMObjectPath> InMemoryClient::enumerateInstanceNames(const CCIMObjectPath& classPath,
                                                                      const PropertyList&)
{
    // Recording is left to the raw variant, so one call makes one "EnumerateNames" record. The
    // property list has no effect on names.
    return enumerateInstanceNamesRaw(classPath);
}

CIMKeyIterator<CCIMObjectPath> InMemoryClient::enumerateInstanceNamesRaw(const CCIMObjectPath& classPath)
{
    const std::string className = classPath.getClassName();
    receive("EnumerateNames", {className}, {});
    auto found = repository_.instancesOf(classPath.getNameSpace(), className);
    auto items = newArray(found.size(), CMPI_ref);
    for (CMPICount i = 0; i < found.size(); ++i) {
        CMPIValue value;
        // The path has to stay alive until setElementAt has run, because value.ref points to its
        // native object.
        CCIMObjectPath path = repository_.pathOf(*found[i]);
        value.ref = path.native();
        checkStatus(items->setElementAt(i, &value, CMPI_ref));
    }
    return resultOf<CCIMObjectPath>(std::move(items), "");
}

CIMKeyIterator<CCIMInstance> InMemoryClient::enumerateInstances(const CCIMObjectPath& classPath, std::uint32_t,
                                                                const PropertyList& properties)
{
    const std::string className = classPath.getClassName();
    receive("Enumerate", {className}, properties);
    // Subclass instances are included, and an empty class name returns the whole namespace. Unlike
    // getInstance, an enumeration doesn't move a job's state, so listing jobs leaves their Get
    // count alone.
    auto found = repository_.instancesOf(classPath.getNameSpace(), className);
    auto items = newArray(found.size(), CMPI_instance);
    for (CMPICount i = 0; i < found.size(); ++i) {
        CCIMInstance instance = repository_.toInstance(*found[i], properties);
        CMPIValue value;
        value.inst = instance.native();
        checkStatus(items->setElementAt(i, &value, CMPI_instance));
    }
    return resultOf<CCIMInstance>(std::move(items), className);
}

std::optional<CIMKeyIterator<CCIMInstance>> InMemoryClient::tryEnumerateInstances(const CCIMObjectPath& classPath,
                                                                                  std::uint32_t flags,
                                                                                  const PropertyList& properties)
{
    // Cleared first, so that after a success no failure from an earlier call is left to read.
    lastEnumerationFailure_ = {};
    try {
        return enumerateInstances(classPath, flags, properties);
    } catch (const EConnectionFailed& failure) {
        // The run-time type of the exception tells whether the other side answered at all: only an
        // EUnusableReply sets the flag, while a plain connection failure leaves it false.
        const CMPIStatus status{.rc = CMPI_RC_EXCHANGE_FAILED, .msg = failure.statusMessage(),
                                .answered = dynamic_cast<const EUnusableReply*>(&failure) != nullptr};
        lastEnumerationFailure_ = {failure.what(), failure.reason(), status};
    } catch (const ECIMError& error) {
        const CMPIStatus status{static_cast<CMPIrc>(error.statusCode()), error.statusMessage()};
        lastEnumerationFailure_ = {error.what(), error.reason(), status};
    } catch (const EPELKError&) {
    }
    return std::nullopt;
}

CCIMInstance InMemoryClient::getInstance(const CCIMObjectPath& path, std::uint32_t, const PropertyList& properties)
{
    receive("Get", {path.getClassName()}, properties);
    FixtureInstance& instance = mustFind(path);
    // Comes after receive and mustFind, so a Get that fails doesn't count as a poll, and before
    // the conversion, so the returned copy already shows the new state.
    advanceJob(instance);
    CCIMInstance result = repository_.toInstance(instance, properties);
    return result;
}

CCIMObjectPath InMemoryClient::createInstance(const CCIMObjectPath& path, const CCIMInstance&)
{
    // The request is recorded and a configured fault gets its chance before the call is refused;
    // modifyInstance and the subscription calls below keep the same order.
    receive("Create", {path.getClassName()}, {});
    throw EFunctionNotSupported("createInstance");
}

void InMemoryClient::modifyInstance(const CCIMObjectPath& path, const CCIMInstance&, std::uint32_t,
                                    const PropertyList&)
{
    receive("Put", {path.getClassName()}, {});
    throw EFunctionNotSupported("modifyInstance");
}

void InMemoryClient::deleteInstance(const CCIMObjectPath& path)
{
    receive("Delete", {path.getClassName()}, {});
    // mustFind throws for an unknown path, so nothing is removed in that case.
    repository_.remove(&mustFind(path));
}

// The association instances of `assocClass` (any when empty) that name the
// instance at `path` in `role` (any reference when empty), each with the
// role that names it.
std::vector<std::pair<FixtureInstance*, std::string>> InMemoryClient::linksOf(const CCIMObjectPath& path,
                                                                              const std::string& assocClass,
                                                                              const std::string& role)
{
    // An unknown source is an error, whereas a known source without associations gives an empty
    // list.
    FixtureInstance& source = mustFind(path);
    const std::string nameSpace = path.getNameSpace().empty() ? source.nameSpace : path.getNameSpace();
    std::vector<std::pair<FixtureInstance*, std::string>> links;
    // With an empty assocClass each instance in the namespace is examined, not just those of
    // classes marked as associations; what counts is whether the row holds an object that resolves
    // to the source.
    for (FixtureInstance* link : repository_.instancesOf(nameSpace, assocClass)) {
        const Json::Value& row = link->row;
        for (const std::string& name : row.getMemberNames()) {
            if (!row[name].isObject() || (!role.empty() && name != role)) {
                continue;
            }
            // Comparing addresses is enough, because find() returns the stored instance and
            // mustFind got the source from the same place.
            if (repository_.find(repository_.toPath(row[name], link->nameSpace)) == &source) {
                links.emplace_back(link, name);
                // One association instance gives one link, even if two of its references name the
                // source. The role kept is the first match in the order of the member names.
                break;
            }
        }
    }
    return links;
}

// Instances reached from `path` through association instances: the source in
// `role` (any reference when empty), the results in `resultRole` (any other
// reference when empty), limited to `resultClass`.
std::vector<FixtureInstance*> InMemoryClient::associated(const CCIMObjectPath& path, const std::string& assocClass,
                                                         const std::string& resultClass, const std::string& role,
                                                         const std::string& resultRole)
{
    // Results are not made unique: a target reached through two association instances appears
    // twice.
    std::vector<FixtureInstance*> results;
    for (const auto& [link, sourceRole] : linksOf(path, assocClass, role)) {
        const Json::Value& row = link->row;
        for (const std::string& name : row.getMemberNames()) {
            // Only the role that led here is left out. In a row with Antecedent A and Dependent B,
            // starting from A gives the source role Antecedent and the result B. If both name A,
            // Dependent still brings back A itself.
            if (!row[name].isObject() || name == sourceRole || (!resultRole.empty() && name != resultRole)) {
                continue;
            }
            FixtureInstance* target = repository_.find(repository_.toPath(row[name], link->nameSpace));
            // A reference that resolves to no stored instance is passed over without an error.
            if (target != nullptr && (resultClass.empty() || repository_.isA(target->className, resultClass))) {
                results.push_back(target);
            }
        }
    }
    return results;
}

CIMKeyIterator<CCIMInstance> InMemoryClient::associators(const CCIMObjectPath& path, const std::string& assocClass,
                                                         const std::string& resultClass, const std::string& role,
                                                         const std::string& resultRole, std::uint32_t,
                                                         const PropertyList& properties)
{
    // Both class names go in, so a fault set on either one applies. The class of the source path
    // is not among them.
    receive("Associators", {resultClass, assocClass}, properties);
    auto found = associated(path, assocClass, resultClass, role, resultRole);
    auto items = newArray(found.size(), CMPI_instance);
    for (CMPICount i = 0; i < found.size(); ++i) {
        CCIMInstance instance = repository_.toInstance(*found[i], properties);
        CMPIValue value;
        value.inst = instance.native();
        checkStatus(items->setElementAt(i, &value, CMPI_instance));
    }
    return resultOf<CCIMInstance>(std::move(items), resultClass);
}

std::optional<CIMKeyIterator<CCIMInstance>> InMemoryClient::tryAssociators(
    const CCIMObjectPath& path, const std::string& assocClass, const std::string& resultClass,
    const std::string& role, const std::string& resultRole, std::uint32_t flags, const PropertyList& properties)
{
    // Reset for the same reason as in tryEnumerateInstances; both calls share this one record, so
    // it describes the latest of them.
    lastEnumerationFailure_ = {};
    try {
        return associators(path, assocClass, resultClass, role, resultRole, flags, properties);
    } catch (const EConnectionFailed& failure) {
        const CMPIStatus status{CMPI_RC_EXCHANGE_FAILED, failure.statusMessage()};
        lastEnumerationFailure_ = {failure.what(), failure.reason(), status};
    } catch (const ECIMError& error) {
        const CMPIStatus status{static_cast<CMPIrc>(error.statusCode()), error.statusMessage()};
        lastEnumerationFailure_ = {error.what(), error.reason(), status};
    } catch (const EPELKError&) {
    }
    return std::nullopt;
}

CIMKeyIterator<CCIMObjectPath> InMemoryClient::associatorNames(const CCIMObjectPath& path,
                                                               const std::string& assocClass,
                                                               const std::string& resultClass,
                                                               const std::string& role,
                                                               const std::string& resultRole)
{
    // Recorded under a name of its own, so faults and counts for "Associators" don't cover this
    // call.
    receive("AssociatorNames", {resultClass, assocClass}, {});
    auto found = associated(path, assocClass, resultClass, role, resultRole);
    auto items = newArray(found.size(), CMPI_ref);
    for (CMPICount i = 0; i < found.size(); ++i) {
        CCIMObjectPath target = repository_.pathOf(*found[i]);
        CMPIValue value;
        value.ref = target.native();
        checkStatus(items->setElementAt(i, &value, CMPI_ref));
    }
    return resultOf<CCIMObjectPath>(std::move(items), "");
}

CIMKeyIterator<CCIMInstance> InMemoryClient::references(const CCIMObjectPath& path, const std::string& resultClass,
                                                        const std::string& role, std::uint32_t,
                                                        const PropertyList& properties)
{
    // resultClass is the association class here, since the result is the linking instances
    // themselves. The source's class is passed as well, so a fault on either name applies.
    receive("References", {resultClass, path.getClassName()}, properties);
    auto found = linksOf(path, resultClass, role);
    auto items = newArray(found.size(), CMPI_instance);
    for (CMPICount i = 0; i < found.size(); ++i) {
        // Just the link instance is used; the role that linksOf pairs with it matters only to
        // associated().
        CCIMInstance instance = repository_.toInstance(*found[i].first, properties);
        CMPIValue value;
        value.inst = instance.native();
        checkStatus(items->setElementAt(i, &value, CMPI_instance));
    }
    return resultOf<CCIMInstance>(std::move(items), resultClass);
}

CIMKeyIterator<CCIMObjectPath> InMemoryClient::referenceNames(const CCIMObjectPath& path,
                                                              const std::string& resultClass, const std::string&)
{
    receive("ReferenceNames", {resultClass, path.getClassName()}, {});
    throw EFunctionNotSupported("referenceNames");
}

std::optional<CIMKeyIterator<CCIMInstance>> InMemoryClient::tryReferences(const CCIMObjectPath&, const std::string&,
                                                                          const std::string&, std::uint32_t,
                                                                          const PropertyList&)
{
    // Returns without calling receive, so the call leaves no request record and meets no
    // configured fault.
    return std::nullopt;
}

CCIMPropertyValue InMemoryClient::invokeMethod(const CCIMObjectPath& path, const std::string& method,
                                               const CCIMArgument& in, CCIMArgument* out)
{
    // The method name serves as the operation name, so addFault and countOf can be given
    // "RequestStateChange" directly.
    receive(method, {path.getClassName()}, {});
    FixtureInstance& target = mustFind(path);
    // Handlers are matched against the class of the stored target, not the class written in the
    // path, and they apply to subclasses too. If several classes match, the order of methods_
    // decides, not the closest ancestor. Registered handlers come before the built-in state change
    // and can replace it.
    for (const auto& [className, handlers] : methods_) {
        auto handler = handlers.find(method);
        if (handler != handlers.end() && repository_.isA(target.className, className)) {
            return handler->second(target, in, out);
        }
    }
    if (method == "RequestStateChange") {
        return requestStateChange(target, in, out);
    }
    fail(CMPI_RC_ERR_METHOD_NOT_FOUND, "wsa:ActionNotSupported");
}

// Starts a job that finishes after a number of its own Gets, as the
// simulator does.
CCIMPropertyValue InMemoryClient::requestStateChange(FixtureInstance& target, const CCIMArgument& in,
                                                     CCIMArgument* out)
{
    CMPIStatus rc;
    CMPIData timeout = in.native()->getArg("TimeoutPeriod", &rc);
    // A timeout that is present and not null is refused before anything changes: the target keeps
    // its state and no job is created.
    if (rc.rc == CMPI_RC_OK && timeout.state != CMPI_nullValue) {
        return uint32Result(kTimeoutNotSupported);
    }
    CMPIData state = in.native()->getArg("RequestedState", &rc);
    // RequestedState is stored only when it arrives as a uint16. If it is missing or has another
    // type the row stays as it is, yet the job is still started.
    if (rc.rc == CMPI_RC_OK && state.type == CMPI_uint16) {
        target.row["RequestedState"] = state.value.uint16;
    }
    Json::Value row;
    // The counter is raised before use, so the first job is "JOB:1". The ID has to be in the row
    // before add(), which works out the key texts from it.
    row["InstanceID"] = "JOB:" + std::to_string(++jobCount_);
    row["JobState"] = kJobRunning;
    // Later Gets can tell jobs apart only if the fixture declares InstanceID as a key of
    // CIM_ConcreteJob or of an ancestor it inherits keys from. The target reference stays valid
    // across this insertion.
    FixtureInstance& job = repository_.add(FixtureInstance{target.nameSpace, "CIM_ConcreteJob", row, {}});
    // Jobs are tracked by the address of the stored instance, which advanceJob looks up with the
    // reference that mustFind returns.
    jobs_[&job] = Job{};
    if (out != nullptr) {
        out->addArg("Job", CCIMData::fromObjectPath(repository_.pathOf(job)));
    }
    return uint32Result(kJobStarted);
}

// Called on each successful getInstance; instances that are not tracked as jobs are left alone.
void InMemoryClient::advanceJob(FixtureInstance& instance)
{
    auto job = jobs_.find(&instance);
    if (job == jobs_.end()) {
        return;
    }
    const int gets = ++job->second.gets;
    // The count includes the current Get, and once the limit is reached every further Get writes
    // the final state again.
    if (gets >= jobPolls_) {
        instance.row["JobState"] = jobFinalState_;
    } else {
        instance.row["JobState"] = gets == 1 && jobFirstRead_ ? *jobFirstRead_ : kJobRunning;
    }
}

void InMemoryClient::setProperty(const CCIMObjectPath& path, const std::string& name, const CCIMData& value)
{
    receive("Put", {path.getClassName()}, {name});
    // The new value goes straight into the stored row, so later reads and enumerations see it.
    mustFind(path).row[name] = FixtureRepository::toJson(value);
}

CCIMData InMemoryClient::getProperty(const CCIMObjectPath& path, const std::string& name)
{
    receive("Get", {path.getClassName()}, {name});
    const FixtureInstance& instance = mustFind(path);
    // Only the named property is converted. The clone is taken because the instance is a temporary
    // that is gone after this statement. The read is recorded as a "Get" but doesn't advance a
    // job.
    return repository_.toInstance(instance, {name}).getProperty(name).data().clone();
}

std::string InMemoryClient::subscribe(const CCIMObjectPath& path, const std::string&, std::uint32_t, float, float,
                                      const std::string&, const std::string&)
{
    receive("Subscribe", {path.getClassName()}, {});
    throw EFunctionNotSupported("subscribe");
}

std::string InMemoryClient::subscribeWithArguments(const CCIMObjectPath& path, const std::vector<std::string>&)
{
    // Shares the operation name with subscribe, so one fault or count covers both ways of
    // subscribing.
    receive("Subscribe", {path.getClassName()}, {});
    throw EFunctionNotSupported("subscribe");
}

void InMemoryClient::unsubscribe(const CCIMObjectPath& subscription)
{
    // Faults are matched against the class in the subscription's own path, not the class that was
    // subscribed to.
    receive("Unsubscribe", {subscription.getClassName()}, {});
    throw EFunctionNotSupported("unsubscribe");
}

void InMemoryClient::renew(const CCIMObjectPath& subscription, const std::string&)
{
    receive("Renew", {subscription.getClassName()}, {});
    throw EFunctionNotSupported("renew");
}

}  // namespace pelk::testing
