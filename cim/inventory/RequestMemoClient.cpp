// The memo of reads: keys from the request's arguments, results kept as
// copies and handed out as fresh result sets.
#include "cim/inventory/RequestMemoClient.h"

#include "cim/core/SameInstance.h"
#include "wsman/CIMPropertyValue.h"
#include "wsman/PelkError.h"
#include "wsman/cmpi/CMPIObjectPath.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>

namespace pelk {

namespace {

// A result set over a kept list: each element it stands on is a copy of its
// own, so a reader that changes it leaves the list as it was.
template <class T>
class MemoResultSet final : public IGenericKey<T> {
public:
    // Shares ownership of the list, so a set already handed out stays readable after forget() has
    // emptied the maps.
    explicit MemoResultSet(std::shared_ptr<const std::vector<T>> items) : items_(std::move(items)) {}

    // Null until the first next(). The set owns the element, so the pointer ends with the
    // following next() or with the set itself.
    T* current() override { return current_.get(); }
    // Has no bounds check: the caller must have seen hasNext() return true. Assigning the new copy
    // destroys the one before it.
    void next() override { current_ = (*items_)[position_++].clone(); }
    bool hasNext() override { return position_ < items_->size(); }
    bool equals(const IGenericKey<T>*) const override { return false; }

private:
    std::shared_ptr<const std::vector<T>> items_;
    // Index of the element the following next() will copy, which is one past the current element.
    std::size_t position_ = 0;
    std::unique_ptr<T> current_;
};

template <class T>
CIMKeyIterator<T> replay(std::shared_ptr<const std::vector<T>> items)
{
    // The returned iterator carries the reference taken here, and whoever reads it to the end must
    // release it, as keep() does with the sets it receives.
    auto* set = new MemoResultSet<T>(std::move(items));
    set->addRef();
    CIMKeyIterator<T> result;
    result.key = set;
    // Must be read before next(): on a list of one element hasNext() is already false after the
    // step, and the iterator would look empty. On an empty list the set stays without a current
    // element.
    result.atEnd = !set->hasNext();
    if (!result.atEnd) {
        set->next();
    }
    return result;
}

// Reads the whole result into a list and releases it.
template <class T>
std::shared_ptr<const std::vector<T>> keep(CIMKeyIterator<T> result)
{
    auto items = std::make_shared<std::vector<T>>();
    IGenericKey<T>* set = result.key;
    // No set means an empty list, not a null pointer, because tryList() uses null for a failed
    // read.
    if (set == nullptr) {
        return items;
    }
    // Releases the set on every way out, including an exception thrown by a clone or by a step to
    // the next element.
    struct Release {
        IGenericKey<T>* set;
        ~Release() { set->release(); }
    } release{set};
    if (result.atEnd) {
        return items;
    }
    // The iterator arrives standing on its first element, so the loop takes the current one before
    // it asks for more. Stepping first would lose the first element.
    for (;;) {
        if (T* element = set->current(); element != nullptr) {
            // The copy is needed because the set's own element need not outlive its release. Null
            // elements are skipped, so the list can be shorter than the result.
            items->push_back(*element->clone());
        }
        if (!set->hasNext()) {
            return items;
        }
        set->next();
    }
}

// The property list of an enumeration or association request never reaches
// the system (the reply carries every property; the client filters it), so
// the memo asks for every property once and serves any list from that.
const PropertyList& everyProperty(const PropertyList&)
{
    static const PropertyList every;
    return every;
}

// A Get's property list in a fixed order, so one list in two orders is one key.
std::string listText(PropertyList words)
{
    // The list was taken by value, so sorting leaves the caller's order alone. Repeated names
    // stay, and so {A, A} and {A} are two keys.
    std::sort(words.begin(), words.end());
    std::string text;
    for (const std::string& word : words) {
        // The closing byte keeps {"AB"} apart from {"A", "B"}, which would otherwise both read
        // "AB".
        text += word;
        text += '\x1f';
    }
    return text;
}

// One key per request kind and arguments; fields are parted by a byte no
// class, role or property name holds.
std::string requestKey(std::initializer_list<std::string> parts)
{
    std::string key;
    for (const std::string& part : parts) {
        key += part;
        // An empty part still adds its separator, so an empty role followed by a result role
        // differs from a role followed by an empty result role.
        key += '\x1e';
    }
    return key;
}

// Plain and try enumerations and listedInstance() all use this key, so a list read by one serves
// the others. The property list is left out because the request goes out with everyProperty()
// whatever the caller asked for.
std::string enumerateKey(const CCIMObjectPath& classPath, std::uint32_t flags)
{
    return requestKey({"Enumerate", classPath.toString(), std::to_string(flags)});
}

// Where the path's instance lives: its namespace, or the namespace key that a
// path read from an endpoint reference carries instead.
std::string namespaceOf(const CCIMObjectPath& path)
{
    // A namespace in the path itself wins. Without a native path there are no keys to look in, and
    // the empty name is returned.
    const std::string name = path.getNameSpace();
    if (!name.empty() || path.native() == nullptr) {
        return name;
    }
    CMPIStatus rc;
    const CMPIData key = path.native()->getKey("__cimnamespace", &rc);
    if (rc.rc != CMPI_RC_OK) {
        return name;
    }
    // A key that is present but holds no usable value counts as absent.
    const CCIMPropertyValue value = CCIMPropertyValue::fromKeyData(key);
    return isUsableState(value.state()) ? value.data().toString() : name;
}

// The class of the path: a path read from an endpoint reference names it by
// its resource URI, whose last step is the class name an enumeration takes.
std::string classNameOf(const CCIMObjectPath& path)
{
    const std::string name = path.getClassName();
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so a plain class name comes back
    // whole. "a/b/Fan" has its last slash at 3 and gives "Fan".
    return name.substr(name.rfind('/') + 1);
}

// The path's text with its keys in name order: a reference held by another
// instance may list the keys of its target in another order.
std::string identityOf(const CCIMObjectPath& path)
{
    if (path.native() == nullptr) {
        return {};
    }
    // The map sorts by key name, and that is what makes the text independent of the order in the
    // path. Should a name occur twice, emplace keeps the first value.
    std::map<std::string, CCIMData> keys;
    const CMPICount count = path.native()->getKeyCount();
    for (CMPICount index = 0; index < count; ++index) {
        std::string name;
        const CCIMPropertyValue value = path.getKeyAt(index, name);
        keys.emplace(std::move(name), value.data());
    }
    // The path is built anew from the sorted keys so that both sides of a comparison get their
    // text from the same toString().
    return CCIMObjectPath(path.getNameSpace(), path.getClassName(), keys).toString();
}

// The flags every owner lists a class with; the client sends none of them.
constexpr std::uint32_t kListFlags = 0;

// A failed exchange as a try request reports it.
EnumerationFailure lostExchangeOf(const EConnectionFailed& lost)
{
    CMPIStatus status;
    status.rc = CMPI_RC_EXCHANGE_FAILED;
    // Message and detail are set only when there is text, so an empty one leaves the status field
    // at its default.
    if (!lost.statusMessage().empty()) {
        status.msg = lost.statusMessage();
    }
    if (!lost.statusDetail().empty()) {
        status.detail = lost.statusDetail();
    }
    // Separates a reply that came but could not be used from an exchange that got none.
    // tryExchange() reads this flag to decide whether the connection counts as lost.
    status.answered = dynamic_cast<const EUnusableReply*>(&lost) != nullptr;
    return EnumerationFailure{lost.what(), lost.reason(), std::move(status)};
}

}  // namespace

// Throws the stored loss again, so that a plain read after it fails for the same reason as the
// read that met it. Does nothing while no loss is recorded.
void RequestMemoClient::raiseLostExchange() const
{
    if (lostExchange_) {
        throwEnumerationFailure(*lostExchange_);
    }
}

template <class Ask>
auto RequestMemoClient::exchange(Ask ask) -> decltype(ask())
{
    // Stands before the request: once an exchange is lost, later requests fail here and are not
    // sent.
    raiseLostExchange();
    try {
        return ask();
    } catch (const EUnusableReply&) {
        // The system answered, unusably: this read failed, the connection holds.
        throw;
    } catch (const EConnectionFailed& lost) {
        // Recorded before the rethrow, which keeps the exception's own type. The handler for
        // unusable replies has to come first, since such an exception can also be an
        // EConnectionFailed and would then be stored as a loss.
        lostExchange_ = lostExchangeOf(lost);
        throw;
    }
}

// Runs a request that reports failure by an empty answer, and files the reason under the key. It
// can still throw, because exchange() passes exceptions on.
template <class Ask>
auto RequestMemoClient::tryExchange(const std::string& key, Ask ask) -> decltype(ask())
{
    if (lostExchange_) {
        // Nothing is sent after a loss, but the loss is noted under this key too, so the caller
        // finds a reason for the empty answer.
        enumerationFailures_.insert_or_assign(key, *lostExchange_);
        return std::nullopt;
    }
    auto answer = exchange(ask);
    if (!answer) {
        // Has to be fetched before the client makes another request, as it tells of the latest
        // one.
        EnumerationFailure failure = client_.lastEnumerationFailure();
        // An exchange that failed without an answer blocks all later ones. One that was answered,
        // or refused with another code, is charged to this key alone.
        if (failure.status.rc == CMPI_RC_EXCHANGE_FAILED && !failure.status.answered) {
            lostExchange_ = failure;
        }
        enumerationFailures_.insert_or_assign(key, std::move(failure));
    }
    return answer;
}

// Null stands for a failed read and an empty list for a successful one without instances. Both
// outcomes are kept, so a key is asked once until forget().
template <class Ask>
RequestMemoClient::Instances RequestMemoClient::tryList(const std::string& key, Ask ask)
{
    // Lists are looked up before failures: a plain read may succeed after a try has failed under
    // the same key, and its list must then win over the old failure entry.
    if (const auto kept = instanceLists_.find(key); kept != instanceLists_.end()) {
        return kept->second;
    }
    // Matches both kinds of entry, the null left by a failed try and the exception left by a plain
    // read.
    if (failures_.contains(key)) {
        return nullptr;
    }
    auto result = ask();
    if (!result) {
        // The null exception marks a failure that has nothing to throw. rememberingFault() passes
        // over it and asks again.
        failures_.emplace(key, nullptr);
        return nullptr;
    }
    Instances items = keep(std::move(*result));
    instanceLists_.emplace(key, items);
    return items;
}

// Turns tryList()'s null into an empty optional, and gives the caller a set of its own over the
// shared list otherwise.
template <class Ask>
std::optional<CIMKeyIterator<CCIMInstance>> RequestMemoClient::tryInstances(const std::string& key, Ask ask)
{
    Instances items = tryList(key, ask);
    if (!items) {
        return std::nullopt;
    }
    return replay(std::move(items));
}

// The caller tells an absent answer from a failed one by the failure, so a
// remembered failure is told again with its answer.
template <class Ask>
std::optional<CIMKeyIterator<CCIMInstance>> RequestMemoClient::tryNoting(const std::string& key, Ask ask)
{
    // tryExchange() runs inside tryList(), so it is reached only when neither a list nor a failure
    // is kept for the key.
    auto result = tryInstances(key, [&] { return tryExchange(key, ask); });
    const auto failed = enumerationFailures_.find(key);
    // Set on each call, also when the answer came from the memo. A success resets it, so a failure
    // of an earlier request does not linger.
    lastEnumerationFailure_ = result || failed == enumerationFailures_.end() ? EnumerationFailure{} : failed->second;
    return result;
}

// Sends a plain request and keeps the fault the system answers with. The same key then throws the
// same exception again without a request.
template <class Result, class Ask>
Result RequestMemoClient::rememberingFault(const std::string& key, Ask ask)
{
    // The second test skips null entries, which carry no exception; rethrowing a null exception
    // pointer is undefined.
    if (const auto failed = failures_.find(key); failed != failures_.end() && failed->second) {
        std::rethrow_exception(failed->second);
    }
    try {
        return exchange(ask);
    } catch (const ECIMError&) {
        // The system's answer to this request; a lost connection is not one.
        failures_.insert_or_assign(key, std::current_exception());
        throw;
    }
}

// Serves a plain read of instances from the memo, or sends it once and keeps the list. Each caller
// gets a set with its own position, so two readers of one list do not disturb each other.
template <class Ask>
CIMKeyIterator<CCIMInstance> RequestMemoClient::instances(const std::string& key, Ask ask)
{
    if (const auto kept = instanceLists_.find(key); kept != instanceLists_.end()) {
        return replay(kept->second);
    }
    // The result is read to its end before anything is stored, so an exception halfway leaves no
    // partial list behind. Such an exception is not remembered either, as rememberingFault() has
    // already returned.
    Instances items = keep(rememberingFault<CIMKeyIterator<CCIMInstance>>(key, ask));
    instanceLists_.emplace(key, items);
    return replay(std::move(items));
}

// The counterpart of instances() for object paths. The lists are kept in a map of their own, while
// faults go into the same failures_, where the request kind at the head of each key keeps them
// apart.
template <class Ask>
CIMKeyIterator<CCIMObjectPath> RequestMemoClient::paths(const std::string& key, Ask ask)
{
    if (const auto kept = pathLists_.find(key); kept != pathLists_.end()) {
        return replay(kept->second);
    }
    Paths items = keep(rememberingFault<CIMKeyIterator<CCIMObjectPath>>(key, ask));
    pathLists_.emplace(key, items);
    return replay(std::move(items));
}

CIMKeyIterator<CCIMObjectPath> RequestMemoClient::enumerateInstanceNames(const CCIMObjectPath& classPath,
                                                                         const PropertyList& properties)
{
    // Here the property list is handed to the client as given, so it has to be part of the key.
    return paths(requestKey({"EnumerateNames", classPath.toString(), listText(properties)}),
                 [&] { return client_.enumerateInstanceNames(classPath, properties); });
}

CIMKeyIterator<CCIMObjectPath> RequestMemoClient::enumerateInstanceNamesRaw(const CCIMObjectPath& classPath)
{
    // The separate request kind keeps raw paths from being served to callers of
    // enumerateInstanceNames(), and the reverse.
    return paths(requestKey({"EnumerateNamesRaw", classPath.toString()}),
                 [&] { return client_.enumerateInstanceNamesRaw(classPath); });
}

CIMKeyIterator<CCIMInstance> RequestMemoClient::enumerateInstances(const CCIMObjectPath& classPath,
                                                                   std::uint32_t flags,
                                                                   const PropertyList& properties)
{
    return instances(enumerateKey(classPath, flags),
                     [&] { return client_.enumerateInstances(classPath, flags, everyProperty(properties)); });
}

std::optional<CIMKeyIterator<CCIMInstance>> RequestMemoClient::tryEnumerateInstances(const CCIMObjectPath& classPath,
                                                                                     std::uint32_t flags,
                                                                                     const PropertyList& properties)
{
    const std::string key = enumerateKey(classPath, flags);
    // Uses the shared list directly, then looks up the failure under the key that
    // tryEnumerateList() builds from the same arguments.
    Instances items = tryEnumerateList(classPath, flags, properties);
    const auto failed = enumerationFailures_.find(key);
    lastEnumerationFailure_ = items || failed == enumerationFailures_.end() ? EnumerationFailure{} : failed->second;
    if (!items) {
        return std::nullopt;
    }
    return replay(std::move(items));
}

// Gives out the kept list itself, without copies, and leaves lastEnumerationFailure_ alone. That
// lets listedInstance() search it without changing what the caller of a try request reads
// afterwards.
RequestMemoClient::Instances RequestMemoClient::tryEnumerateList(const CCIMObjectPath& classPath, std::uint32_t flags,
                                                                 const PropertyList& properties)
{
    const std::string key = enumerateKey(classPath, flags);
    return tryList(key, [&] {
        return tryExchange(key,
                           [&] { return client_.tryEnumerateInstances(classPath, flags, everyProperty(properties)); });
    });
}

// Answers a Get from the enumeration of the instance's class, so that many Gets on one class cost
// one request. An empty result tells getInstance() to send the Get itself.
std::optional<CCIMInstance> RequestMemoClient::listedInstance(const CCIMObjectPath& path)
{
    // Paths without keys all read alike: none picks a listed instance.
    if (!namesAnInstance(instanceKeys(path))) {
        return std::nullopt;
    }
    // Built from the resolved namespace and the bare class name, so a path from an endpoint
    // reference reaches the same kept list as a plain class path.
    const CCIMObjectPath classPath(namespaceOf(path), classNameOf(path));
    const Instances listed = tryEnumerateList(classPath, kListFlags, {});
    if (!listed) {
        // Only the system's refusal to enumerate leaves the Get as a second
        // way; a reply cut off, lost or unusable fails the read.
        const auto failed = enumerationFailures_.find(enumerateKey(classPath, kListFlags));
        if (failed != enumerationFailures_.end() && failed->second.status.rc == CMPI_RC_EXCHANGE_FAILED) {
            throwEnumerationFailure(failed->second);
        }
        return std::nullopt;
    }
    const std::string wanted = identityOf(path);
    for (const CCIMInstance& instance : *listed) {
        // Compares namespace, class name and all keys as text. An instance listed under another
        // class name does not match and is left to the Get.
        if (identityOf(instance.getObjectPath()) == wanted) {
            // A copy, so the caller may change it while the list stays as read.
            return *instance.clone();
        }
    }
    return std::nullopt;
}

// Looks in three places in order of cost: the instances already fetched, the list of the class,
// then a Get to the system. Whatever is found is kept under the Get's key.
CCIMInstance RequestMemoClient::getInstance(const CCIMObjectPath& path, std::uint32_t flags,
                                            const PropertyList& properties)
{
    // Flags and property list belong to the key because the Get sends them, unlike the
    // enumerations, which ask for every property.
    const std::string key = requestKey({"Get", path.toString(), std::to_string(flags), listText(properties)});
    if (const auto kept = instances_.find(key); kept != instances_.end()) {
        return *kept->second.clone();
    }
    if (std::optional<CCIMInstance> listed = listedInstance(path)) {
        // Kept under the Get's key as well, so the next call skips the search through the list,
        // which builds a path text for each instance it passes.
        instances_.emplace(key, *listed->clone());
        // The explicit move is needed: returning a dereferenced optional would copy.
        return std::move(*listed);
    }
    CCIMInstance instance =
        rememberingFault<CCIMInstance>(key, [&] { return client_.getInstance(path, flags, properties); });
    // The memo keeps a clone and the caller gets the original, so neither sees changes made to the
    // other.
    instances_.emplace(key, *instance.clone());
    return instance;
}

CIMKeyIterator<CCIMInstance> RequestMemoClient::associators(const CCIMObjectPath& path, const std::string& assocClass,
                                                            const std::string& resultClass, const std::string& role,
                                                            const std::string& resultRole, std::uint32_t flags,
                                                            const PropertyList& properties)
{
    // Must list the same fields in the same order as the key in tryAssociators(); that is what
    // lets the two share lists.
    return instances(requestKey({"Associators", path.toString(), assocClass, resultClass, role, resultRole,
                                 std::to_string(flags)}),
                     [&] {
                         return client_.associators(path, assocClass, resultClass, role, resultRole, flags,
                                                    everyProperty(properties));
                     });
}

std::optional<CIMKeyIterator<CCIMInstance>> RequestMemoClient::tryAssociators(
    const CCIMObjectPath& path, const std::string& assocClass, const std::string& resultClass,
    const std::string& role, const std::string& resultRole, std::uint32_t flags, const PropertyList& properties)
{
    const std::string key =
        requestKey({"Associators", path.toString(), assocClass, resultClass, role, resultRole, std::to_string(flags)});
    // tryNoting() also sets lastEnumerationFailure_, so the caller can tell why an empty optional
    // came back.
    return tryNoting(key, [&] {
        return client_.tryAssociators(path, assocClass, resultClass, role, resultRole, flags, everyProperty(properties));
    });
}

CIMKeyIterator<CCIMObjectPath> RequestMemoClient::associatorNames(const CCIMObjectPath& path,
                                                                  const std::string& assocClass,
                                                                  const std::string& resultClass,
                                                                  const std::string& role,
                                                                  const std::string& resultRole)
{
    // No flags in the key, since the request takes none. Its own request kind keeps it apart from
    // associators() with the same arguments.
    return paths(requestKey({"AssociatorNames", path.toString(), assocClass, resultClass, role, resultRole}),
                 [&] { return client_.associatorNames(path, assocClass, resultClass, role, resultRole); });
}

CIMKeyIterator<CCIMInstance> RequestMemoClient::references(const CCIMObjectPath& path, const std::string& resultClass,
                                                           const std::string& role, std::uint32_t flags,
                                                           const PropertyList& properties)
{
    // Shares its key with tryReferences(), and with it the kept list.
    return instances(requestKey({"References", path.toString(), resultClass, role, std::to_string(flags)}),
                     [&] { return client_.references(path, resultClass, role, flags, everyProperty(properties)); });
}

std::optional<CIMKeyIterator<CCIMInstance>> RequestMemoClient::tryReferences(const CCIMObjectPath& path,
                                                                             const std::string& resultClass,
                                                                             const std::string& role,
                                                                             std::uint32_t flags,
                                                                             const PropertyList& properties)
{
    return tryNoting(requestKey({"References", path.toString(), resultClass, role, std::to_string(flags)}),
                     [&] { return client_.tryReferences(path, resultClass, role, flags, everyProperty(properties)); });
}

CIMKeyIterator<CCIMObjectPath> RequestMemoClient::referenceNames(const CCIMObjectPath& path,
                                                                 const std::string& resultClass,
                                                                 const std::string& role)
{
    return paths(requestKey({"ReferenceNames", path.toString(), resultClass, role}),
                 [&] { return client_.referenceNames(path, resultClass, role); });
}

// Single properties are few and their values borrow native data: not kept.
CCIMData RequestMemoClient::getProperty(const CCIMObjectPath& path, const std::string& name)
{
    // Although nothing is kept, the call goes through exchange(), so it is not sent after a loss
    // and a loss it meets is recorded.
    return exchange([&] { return client_.getProperty(path, name); });
}

// Drops all kept answers and failures but not lostExchange_: a write does not bring a lost
// connection back. Result sets already handed out keep their lists alive and can be read on.
void RequestMemoClient::forget()
{
    instanceLists_.clear();
    failures_.clear();
    enumerationFailures_.clear();
    pathLists_.clear();
    instances_.clear();
}

CCIMObjectPath RequestMemoClient::createInstance(const CCIMObjectPath& path, const CCIMInstance& instance)
{
    // Comes before the request, so the memo is also dropped when the write throws, as the system
    // may have changed by then. The other writing calls below keep this order.
    forget();
    return exchange([&] { return client_.createInstance(path, instance); });
}

void RequestMemoClient::modifyInstance(const CCIMObjectPath& path, const CCIMInstance& instance, std::uint32_t flags,
                                       const PropertyList& properties)
{
    // The whole memo goes, not just this path's entries: the instance may also sit in class lists
    // and association results under other keys.
    forget();
    exchange([&] { client_.modifyInstance(path, instance, flags, properties); });
}

void RequestMemoClient::deleteInstance(const CCIMObjectPath& path)
{
    forget();
    exchange([&] { client_.deleteInstance(path); });
}

CCIMPropertyValue RequestMemoClient::invokeMethod(const CCIMObjectPath& path, const std::string& method,
                                                  const CCIMArgument& in, CCIMArgument* out)
{
    // What a method changes cannot be told from its name or arguments, so every call drops the
    // memo, even one that merely reads.
    forget();
    return exchange([&] { return client_.invokeMethod(path, method, in, out); });
}

void RequestMemoClient::setProperty(const CCIMObjectPath& path, const std::string& name, const CCIMData& value)
{
    forget();
    exchange([&] { client_.setProperty(path, name, value); });
}

std::string RequestMemoClient::subscribe(const CCIMObjectPath& path, const std::string& notifyTo,
                                         std::uint32_t deliveryMode, float heartbeatSeconds, float expirySeconds,
                                         const std::string& filterDialect, const std::string& filterQuery)
{
    // A subscription may itself show up as instances on the system, so lists read earlier may no
    // longer hold.
    forget();
    return exchange([&] {
        return client_.subscribe(path, notifyTo, deliveryMode, heartbeatSeconds, expirySeconds, filterDialect,
                                 filterQuery);
    });
}

std::string RequestMemoClient::subscribeWithArguments(const CCIMObjectPath& path,
                                                      const std::vector<std::string>& arguments)
{
    forget();
    return exchange([&] { return client_.subscribeWithArguments(path, arguments); });
}

void RequestMemoClient::unsubscribe(const CCIMObjectPath& subscription)
{
    forget();
    exchange([&] { client_.unsubscribe(subscription); });
}

void RequestMemoClient::renew(const CCIMObjectPath& subscription, const std::string& expiry)
{
    forget();
    exchange([&] { client_.renew(subscription, expiry); });
}

}  // namespace pelk
