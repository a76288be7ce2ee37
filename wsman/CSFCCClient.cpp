// The CIM client interface over the C client's operation table.
#include "wsman/CSFCCClient.h"

#include "wsman/PelkError.h"
#include "wsman/NativeText.h"

namespace pelk {

// It is atomic because clients on different threads share it. A thread that reads false just
// before another sets it makes one more refused call and then sets it again, which changes
// nothing.
std::atomic<bool> namesFallbackActive{false};

namespace {

// Compared with the whole status message, so a message that merely contains this text does not
// start the fallback.
constexpr const char* kUnsupportedFeature = "wsman:UnsupportedFeature";

// 300 is a failed exchange (no answer, or one that cannot be used); any
// other failure a CIM error.
void throwOnStatus(const CMPIStatus& status)
{
    // This test has to come first: a failed exchange is also not CMPI_RC_OK, so the test below
    // would turn it into an ECIMError.
    if (status.rc == CMPI_RC_EXCHANGE_FAILED) {
        throwExchangeFailure(status);
    }
    if (status.rc != CMPI_RC_OK) {
        throw ECIMError(status);
    }
}

// Callers pass the native call as the first argument and the status it fills as the second. The
// status is bound by reference, so the call has finished writing it before the body reads it. What
// comes back is non-null, so callers need no check of their own.
template <class T>
T requireResult(T result, const CMPIStatus& status)
{
    // The status is checked before the result, so a reported failure keeps its own exception type.
    // A null result under an OK status still throws below, as an ECIMError carrying that status.
    throwOnStatus(status);
    if (!result) {
        throw ECIMError(status);
    }
    return result;
}

// The error the throwing form raises for the status, described.
EnumerationFailure describeFailure(const CMPIStatus& status)
{
    // The same return code covers two cases, told apart by `answered`: a reply came but cannot be
    // used, or no answer came. The exceptions are built but not thrown, so their texts and reasons
    // can be copied.
    if (status.rc == CMPI_RC_EXCHANGE_FAILED && status.answered) {
        const EUnusableReply failure(status);
        return {failure.what(), failure.reason(), status};
    }
    if (status.rc == CMPI_RC_EXCHANGE_FAILED) {
        const EConnectionFailed failure(status);
        return {failure.what(), failure.reason(), status};
    }
    const ECIMError error(status);
    return {error.what(), error.reason(), status};
}

// Keeps the outcome of a try form for lastEnumerationFailure: why it gave no
// result, or nothing when it gave one. True when it gave one.
bool noteOutcome(EnumerationFailure& last, const CMPIStatus& status, bool gotEnumeration)
{
    // As in requireResult, an OK status without an enumeration counts as a failure;
    // describeFailure then takes its last branch and words it as an ECIMError.
    if (status.rc != CMPI_RC_OK || !gotEnumeration) {
        last = describeFailure(status);
        return false;
    }
    // Clears the reason left by an earlier failure, which would otherwise seem to belong to this
    // successful call.
    last = {};
    return true;
}

// Building a std::string from a null pointer is undefined, so the text getters pass their results
// through here. Null and "" both come back as an empty string.
std::string textOrEmpty(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

// Stops a path without a native form before it reaches the operation table. The pointer is
// borrowed from `path` and is not released here. Callers of the try forms must test for null
// themselves, because this throws.
const CMPIObjectPath* nativePath(const CCIMObjectPath& path)
{
    if (path.native() == nullptr) {
        throw ECIMError(CMPIStatus{CMPI_RC_ERR_INVALID_PARAMETER, std::nullopt});
    }
    return path.native();
}

// release() gives up the smart pointer's claim as the handle takes over, so the native enumeration
// has one owner throughout.
CCIMEnumeration wrap(CMPIPtr<CMPIEnumeration> enumeration)
{
    return CCIMEnumeration(enumeration.release(), true);
}

// Common last step of the instance enumerations, throwing and try forms alike. The class name has
// to be set before the set is moved into the iterator; when the caller named no class, it is left
// unset.
template <class T>
CIMKeyIterator<T> instanceResult(CMPIPtr<CMPIEnumeration> enumeration, const std::string& className)
{
    CCIMEnumeration wrapped = wrap(std::move(enumeration));
    if (!className.empty()) {
        wrapped.setClassName(className);
    }
    return makeKeyIterator<T>(std::move(wrapped));
}

// The Get result keyed by the request path: its keys mark the instance's
// properties as keys, so its object path names the instance that was read.
CCIMInstance keyedByRequest(CMPIPtr<CMPIInstance> instance, const CMPIObjectPath& request)
{
    // The keys are added while the native instance is still held here, before it is wrapped and
    // handed out.
    instance->addKeysOf(request);
    CCIMInstance result(instance.get(), true);
    // Released only after the handle exists: if building the handle throws, the smart pointer
    // still frees the instance, and once it is built, keeping both would free it twice.
    instance.release();
    return result;
}

// Only the exact text "NULL" stands for an absent argument; an empty string stays an empty string.
// For example "a", "NULL", "" becomes "a", no value, "". Position and count are kept.
SubscribeArgs subscribeArgs(const std::vector<std::string>& arguments)
{
    SubscribeArgs args;
    args.reserve(arguments.size());
    for (const std::string& argument : arguments) {
        args.push_back(argument == "NULL" ? std::nullopt : std::optional<std::string>(argument));
    }
    return args;
}

}  // namespace

// shared_ptr runs the given releaser on the pointer even if allocating its control block fails, so
// the released client is not leaked.
CSFCCClient::CSFCCClient(NativeClientPtr client) : client_(client.release(), NativeClientReleaser()) {}

// Tries the cheaper call for names first and turns to instances only on the one refusal that means
// names are unsupported. The caller sees no error from that refusal, only the result of the second
// call.
CIMKeyIterator<CCIMObjectPath> CSFCCClient::enumerateInstanceNames(const CCIMObjectPath& classPath,
                                                                   const PropertyList& properties)
{
    if (!namesFallbackActive.load()) {
        try {
            return enumerateInstanceNamesRaw(classPath);
        } catch (const ECIMError& error) {
            // Any other CIM error, such as an invalid path, goes on to the caller unchanged and
            // leaves the flag alone. A failed exchange is not caught here unless its exception
            // derives from ECIMError.
            if (error.statusMessage() != kUnsupportedFeature) {
                throw;
            }
            namesFallbackActive.exchange(true);
        }
    }
    // Reached right after the first refusal and on every later call once the flag is set. The
    // object paths are then taken from the enumerated instances, and this is where `properties` is
    // used.
    CMPIStatus status;
    CMPIPtr<CMPIEnumeration> enumeration = requireResult(callEnumInstances(classPath, properties, status), status);
    return makeKeyIterator<CCIMObjectPath>(wrap(std::move(enumeration)));
}

CIMKeyIterator<CCIMObjectPath> CSFCCClient::enumerateInstanceNamesRaw(const CCIMObjectPath& classPath)
{
    // Each operation starts with a fresh status, so a result code from an earlier call cannot be
    // mistaken for this one's.
    CMPIStatus status;
    CMPIPtr<CMPIEnumeration> enumeration =
        requireResult(table().enumInstanceNames(native(), nativePath(classPath), &status), status);
    CCIMEnumeration wrapped = wrap(std::move(enumeration));
    // Must be set before the enumeration is moved into the iterator. It hands the result set the
    // namespace that was asked for.
    wrapped.setNamespaceFix(classPath.getNameSpace());
    return makeKeyIterator<CCIMObjectPath>(std::move(wrapped));
}

CMPIPtr<CMPIEnumeration> CSFCCClient::callEnumInstances(const CCIMObjectPath& classPath,
                                                        const PropertyList& properties, CMPIStatus& status)
{
    // Flags are fixed at 0, and the list is passed by address even when empty. The status is left
    // unchecked for the caller.
    return table().enumInstances(native(), nativePath(classPath), 0, &properties, &status);
}

CIMKeyIterator<CCIMInstance> CSFCCClient::enumerateInstances(const CCIMObjectPath& classPath, std::uint32_t flags,
                                                             const PropertyList& properties)
{
    CMPIStatus status;
    CMPIPtr<CMPIEnumeration> enumeration = requireResult(
        table().enumInstances(native(), nativePath(classPath), flags, &properties, &status), status);
    // The class that was asked for is passed on, so the result set can be tied to an entry in the
    // class-keys table.
    return instanceResult<CCIMInstance>(std::move(enumeration), classPath.getClassName());
}

CCIMInstance CSFCCClient::getInstance(const CCIMObjectPath& path, std::uint32_t flags, const PropertyList& properties)
{
    CMPIStatus status;
    // Kept in a variable because it is needed twice: for the call itself and afterwards as the
    // source of the instance's keys.
    const CMPIObjectPath* request = nativePath(path);
    // An empty property list is sent as null here, whereas the enumerating calls pass the address
    // of the empty list.
    CMPIPtr<CMPIInstance> instance = requireResult(
        table().getInstance(native(), request, flags, properties.empty() ? nullptr : &properties, &status), status);
    return keyedByRequest(std::move(instance), *request);
}

CCIMObjectPath CSFCCClient::createInstance(const CCIMObjectPath& path, const CCIMInstance& instance)
{
    CMPIStatus status;
    CMPIPtr<CMPIObjectPath> created =
        requireResult(table().createInstance(native(), nativePath(path), instance.native(), &status), status);
    // Same order as in keyedByRequest: build the owning handle first, then let go, so that neither
    // a throw nor a normal return loses the path or frees it twice.
    CCIMObjectPath result(created.get(), true);
    created.release();
    return result;
}

void CSFCCClient::modifyInstance(const CCIMObjectPath& path, const CCIMInstance& instance, std::uint32_t,
                                 const PropertyList&)
{
    // These operations return their status directly instead of filling one in, and have no result
    // to wrap.
    throwOnStatus(table().modifyInstance(native(), nativePath(path), instance.native()));
}

void CSFCCClient::deleteInstance(const CCIMObjectPath& path)
{
    throwOnStatus(table().deleteInstance(native(), nativePath(path)));
}

CMPIPtr<CMPIEnumeration> CSFCCClient::callAssociators(const CCIMObjectPath& path, const std::string& assocClass,
                                                      const std::string& resultClass, const std::string& role,
                                                      const std::string& resultRole, const PropertyList& properties,
                                                      CMPIStatus& status)
{
    // An empty `resultClass` is sent as an empty string, while the other three filters go through
    // absentWhenEmpty. associatorNames treats all four the same way, so the two calls differ when
    // no result class is given.
    return table().associators(native(), nativePath(path), absentWhenEmpty(assocClass), resultClass.c_str(),
                               absentWhenEmpty(role), absentWhenEmpty(resultRole), 0, &properties, &status);
}

CIMKeyIterator<CCIMInstance> CSFCCClient::associators(const CCIMObjectPath& path, const std::string& assocClass,
                                                      const std::string& resultClass, const std::string& role,
                                                      const std::string& resultRole, std::uint32_t,
                                                      const PropertyList& properties)
{
    CMPIStatus status;
    CMPIPtr<CMPIEnumeration> enumeration = requireResult(
        callAssociators(path, assocClass, resultClass, role, resultRole, properties, status), status);
    // The result class, not the class of `path`, names the returned instances. With an empty
    // `resultClass` no class name is set.
    return instanceResult<CCIMInstance>(std::move(enumeration), resultClass);
}

CIMKeyIterator<CCIMObjectPath> CSFCCClient::associatorNames(const CCIMObjectPath& path, const std::string& assocClass,
                                                            const std::string& resultClass, const std::string& role,
                                                            const std::string& resultRole)
{
    CMPIStatus status;
    CMPIPtr<CMPIEnumeration> enumeration = requireResult(
        table().associatorNames(native(), nativePath(path), absentWhenEmpty(assocClass), absentWhenEmpty(resultClass),
                                absentWhenEmpty(role), absentWhenEmpty(resultRole), &status),
        status);
    // Names carry their own object paths, so the set is wrapped directly, without the class name
    // that instance results get.
    return makeKeyIterator<CCIMObjectPath>(wrap(std::move(enumeration)));
}

CMPIPtr<CMPIEnumeration> CSFCCClient::callReferences(const CCIMObjectPath& path, const std::string& resultClass,
                                                     const std::string& role, const PropertyList& properties,
                                                     CMPIStatus& status)
{
    // As in callAssociators, an empty `resultClass` goes out as an empty string and an empty
    // `role` through absentWhenEmpty.
    return table().references(native(), nativePath(path), resultClass.c_str(), absentWhenEmpty(role), 0,
                              &properties, &status);
}

CIMKeyIterator<CCIMInstance> CSFCCClient::references(const CCIMObjectPath& path, const std::string& resultClass,
                                                     const std::string& role, std::uint32_t,
                                                     const PropertyList& properties)
{
    CMPIStatus status;
    CMPIPtr<CMPIEnumeration> enumeration =
        requireResult(callReferences(path, resultClass, role, properties, status), status);
    return instanceResult<CCIMInstance>(std::move(enumeration), resultClass);
}

CIMKeyIterator<CCIMObjectPath> CSFCCClient::referenceNames(const CCIMObjectPath& path, const std::string& resultClass,
                                                           const std::string& role)
{
    CMPIStatus status;
    CMPIPtr<CMPIEnumeration> enumeration = requireResult(
        table().referenceNames(native(), nativePath(path), absentWhenEmpty(resultClass), absentWhenEmpty(role),
                               &status),
        status);
    return makeKeyIterator<CCIMObjectPath>(wrap(std::move(enumeration)));
}

CCIMPropertyValue CSFCCClient::invokeMethod(const CCIMObjectPath& path, const std::string& method,
                                            const CCIMArgument& in, CCIMArgument* out)
{
    CMPIStatus status;
    // `out` is optional: a null pointer is passed on as null, otherwise its native form is handed
    // to the call.
    const CMPIData data = table().invokeMethod(native(), nativePath(path), method.c_str(), in.native(),
                                               out != nullptr ? out->native() : nullptr, &status);
    // Ownership is taken before the status is checked. If throwOnStatus came first, whatever value
    // the call returned along with a failure would have no owner when the exception leaves.
    CCIMPropertyValue result = CCIMPropertyValue::takeOwnership(data);
    throwOnStatus(status);
    return result;
}

void CSFCCClient::setProperty(const CCIMObjectPath& path, const std::string& name, const CCIMData& value)
{
    throwOnStatus(table().setProperty(native(), nativePath(path), name.c_str(), value.valuePtr(), value.getType()));
}

CCIMData CSFCCClient::getProperty(const CCIMObjectPath& path, const std::string& name)
{
    CMPIStatus status;
    const CMPIData data = table().getProperty(native(), nativePath(path), name.c_str(), &status);
    // The value is wrapped before the status check for the same reason as in invokeMethod: the
    // handle then cleans up if the check throws.
    CCIMData result(data.value, data.type, true);
    throwOnStatus(status);
    return result;
}

std::string CSFCCClient::subscribe(const CCIMObjectPath& path, const std::string& notifyTo, std::uint32_t deliveryMode,
                                   float heartbeatSeconds, float expirySeconds, const std::string& filterDialect,
                                   const std::string& filterQuery)
{
    CMPIStatus status;
    const std::optional<std::string> identifier =
        table().subscribe(native(), nativePath(path), notifyTo.c_str(), static_cast<int>(deliveryMode),
                          heartbeatSeconds, expirySeconds, absentWhenEmpty(filterDialect),
                          absentWhenEmpty(filterQuery), &status);
    throwOnStatus(status);
    // A successful subscription may come back without an identifier; the caller then gets the text
    // "N/A", so that text must not be used as a real identifier.
    return identifier.value_or("N/A");
}

std::string CSFCCClient::subscribeWithArguments(const CCIMObjectPath& path, const std::vector<std::string>& arguments)
{
    CMPIStatus status;
    // The arguments are converted in place, and the temporary list lives until the call returns.
    const std::optional<std::string> identifier =
        table().subscribeWithArgs(native(), nativePath(path), subscribeArgs(arguments), &status);
    throwOnStatus(status);
    return identifier.value_or("N/A");
}

void CSFCCClient::unsubscribe(const CCIMObjectPath& subscription)
{
    throwOnStatus(table().unsubscribe(native(), nativePath(subscription)));
}

void CSFCCClient::renew(const CCIMObjectPath& subscription, const std::string& expiry)
{
    throwOnStatus(table().renewSubscription(native(), nativePath(subscription), expiry.c_str()));
}

std::string CSFCCClient::getHostName() { return textOrEmpty(table().getHostName(native())); }

int CSFCCClient::getPort() { return table().getPort(native()); }

std::string CSFCCClient::getUser() { return textOrEmpty(table().getUser(native())); }

std::string CSFCCClient::getPassword() { return textOrEmpty(table().getPassword(native())); }

std::string CSFCCClient::getAuthMethod() { return textOrEmpty(table().getAuthMethod(native())); }

std::string CSFCCClient::getNamespace() { return textOrEmpty(table().getNamespace(native())); }

std::string CSFCCClient::getInteropNamespace() { return textOrEmpty(table().getInteropNamespace(native())); }

void CSFCCClient::setTimeout(int seconds) { table().setTimeout(native(), seconds); }

int CSFCCClient::getTimeout() { return table().getTimeout(native()); }

// The native call takes a number, so the flag is sent as 1 or 0.
void CSFCCClient::setConnectionFlag(bool flag) { table().setConnectionFlag(native(), flag ? 1 : 0); }

// Returns a copy, so a later try call does not change what the caller already holds.
EnumerationFailure CSFCCClient::lastEnumerationFailure() const { return *lastEnumerationFailure_; }

std::optional<CIMKeyIterator<CCIMInstance>> CSFCCClient::tryEnumerateInstances(const CCIMObjectPath& classPath,
                                                                               std::uint32_t flags,
                                                                               const PropertyList& properties)
{
    // Tested here because nativePath would throw, and a try form answers a path without a native
    // form with no result.
    if (classPath.native() == nullptr) {
        return std::nullopt;
    }
    CMPIStatus status;
    CMPIPtr<CMPIEnumeration> enumeration =
        table().enumInstances(native(), classPath.native(), flags, &properties, &status);
    // The outcome is noted before the enumeration is used. When this returns true the pointer is
    // known to be non-null and can be wrapped.
    if (!noteOutcome(*lastEnumerationFailure_, status, enumeration != nullptr)) {
        return std::nullopt;
    }
    return instanceResult<CCIMInstance>(std::move(enumeration), classPath.getClassName());
}

std::optional<CIMKeyIterator<CCIMInstance>> CSFCCClient::tryAssociators(
    const CCIMObjectPath& path, const std::string& assocClass, const std::string& resultClass, const std::string& role,
    const std::string& resultRole, std::uint32_t, const PropertyList& properties)
{
    if (path.native() == nullptr) {
        return std::nullopt;
    }
    CMPIStatus status;
    // Uses the same helper as associators, so both forms send the same request and differ only in
    // how they report failure.
    CMPIPtr<CMPIEnumeration> enumeration =
        callAssociators(path, assocClass, resultClass, role, resultRole, properties, status);
    if (!noteOutcome(*lastEnumerationFailure_, status, enumeration != nullptr)) {
        return std::nullopt;
    }
    return instanceResult<CCIMInstance>(std::move(enumeration), resultClass);
}

std::optional<CIMKeyIterator<CCIMInstance>> CSFCCClient::tryReferences(const CCIMObjectPath& path,
                                                                       const std::string& resultClass,
                                                                       const std::string& role, std::uint32_t,
                                                                       const PropertyList& properties)
{
    if (path.native() == nullptr) {
        return std::nullopt;
    }
    CMPIStatus status;
    // Shares callReferences with the throwing form; the status comes back unchecked, so
    // noteOutcome can record it instead of raising it.
    CMPIPtr<CMPIEnumeration> enumeration = callReferences(path, resultClass, role, properties, status);
    if (!noteOutcome(*lastEnumerationFailure_, status, enumeration != nullptr)) {
        return std::nullopt;
    }
    return instanceResult<CCIMInstance>(std::move(enumeration), resultClass);
}

}  // namespace pelk
