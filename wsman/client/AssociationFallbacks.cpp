// Client-side associations over enumerations of the association class.
#include "wsman/client/AssociationFallbacks.h"

#include "wsman/client/EnumerationPulls.h"
#include "wsman/client/ExchangeFrame.h"
#include "wsman/cmpi/CMPIArray.h"
#include "wsman/soap/WsManReplyReader.h"

#include <cstring>
#include <map>
#include <optional>
#include <strings.h>
#include <new>

namespace pelk {

namespace {

using Instances = std::vector<CMPIPtr<CMPIInstance>>;

// A failed exchange inside the computed answer (300: a reply cut off, lost,
// timed out or unusable), or a fault for an end it reads. It ends the whole
// association with its status: a skipped instance would be a row missing
// without a word, and no later read may stand in for the lost reply.
struct FallbackEnded {
    CMPIStatus status;
};

void raiseLostExchange(const CMPIStatus& status)
{
    if (status.rc == CMPI_RC_EXCHANGE_FAILED) {
        throw FallbackEnded{status};
    }
}

// Every instance of the class through the client's own enumeration entry;
// `failure` (when given) receives the status of an enumeration that failed.
// Without `failure`, a failed exchange raises and a fault reads as no instances.
Instances instancesOf(NativeClient& client, const char* className, CMPIStatus* failure = nullptr)
{
    Instances instances;
    CMPIPtr<CMPIObjectPath> classPath = CMNewObjectPath(nullptr, className);
    if (!classPath) {
        return instances;
    }
    auto enumerateEntry = client.ft && client.ft->enumInstances ? client.ft->enumInstances : wsmanEnumInstances;
    CMPIStatus status;
    CMPIPtr<CMPIEnumeration> enumeration = enumerateEntry(&client, classPath.get(), 0, nullptr, &status);
    if (failure != nullptr && status.rc != CMPI_RC_OK) {
        *failure = status;
    } else {
        raiseLostExchange(status);
    }
    const CMPIArray* items = enumeration ? enumeration->toArray() : nullptr;
    const CMPICount count = items != nullptr ? items->getSize() : 0;
    for (CMPICount i = 0; i < count; ++i) {
        const CMPIData item = items->getElementAt(i);
        if (item.type == CMPI_instance && item.value.inst != nullptr) {
            instances.push_back(item.value.inst->clone());
        }
    }
    return instances;
}

// A reference the computed answer cannot follow: it holds no key but the
// namespace (a Get for it would name nothing), or the system answers that it
// names no instance. It ends the whole association, as a lost exchange does:
// skipping it would drop a row without a word.
struct FallbackReferenceUnnamed {
    std::string className;
};

std::string classNameOf(const CMPIObjectPath& path) { return path.getClassName().value_or(""); }

bool holdsKey(const CMPIObjectPath& path)
{
    const CMPICount count = path.getKeyCount();
    for (CMPICount i = 0; i < count; ++i) {
        std::string name;
        path.getKeyAt(i, &name);
        if (strcasecmp(name.c_str(), "__cimnamespace") != 0) {
            return true;
        }
    }
    return false;
}

// The text of every part of the Get a path makes (resource URI, namespace,
// selectors): two paths with the same text make the same request.
std::string getRequestText(const CMPIObjectPath& path)
{
    std::string text;
    const auto addPart = [&text](const std::optional<std::string>& part) {
        text += part ? std::to_string(part->size()) + ":" + *part : std::string("-");
    };
    const RequestOptions options = pathOptions(path, true);
    addPart(operationResourceUri(path));
    addPart(options.cimNamespace);
    for (const auto& [name, value] : options.selectors.entries()) {
        addPart(name);
        addPart(std::string(value.isXml ? "xml" : "text"));
        addPart(value.text);
    }
    return text;
}

// What one computed walk has read, so that it sends each request once: the
// replies of its Gets by request, and the classes of the result class's
// instances. A read that failed ends the walk, so only answers are kept.
class WalkReads {
public:
    explicit WalkReads(NativeClient& client) : client_(client) {}

    // The instance at the path, keyed by it (a Get reply carries no
    // reference). A path that names no instance (no key, or the system
    // answers that none or no such selectors exist) raises
    // FallbackReferenceUnnamed; a failed exchange or another fault ends the
    // association with its status. A request sent before is answered from
    // its reply, with the keys of this path.
    CMPIPtr<CMPIInstance> instanceAt(const CMPIObjectPath& path);

    // The class names of the result class's instances, listed on first use.
    // A failed exchange raises; a fault reads as no instances.
    const std::vector<std::string>& resultClassNames(const char* resultClass);

private:
    CMPIPtr<CMPIInstance> read(const CMPIObjectPath& path);

    NativeClient& client_;
    std::map<std::string, CMPIPtr<CMPIInstance>> replies_;
    std::optional<std::vector<std::string>> resultClassNames_;
};

CMPIPtr<CMPIInstance> WalkReads::instanceAt(const CMPIObjectPath& path)
{
    if (!holdsKey(path)) {
        throw FallbackReferenceUnnamed{classNameOf(path)};
    }
    const std::string request = getRequestText(path);
    auto known = replies_.find(request);
    if (known == replies_.end()) {
        known = replies_.emplace(request, read(path)).first;
    }
    if (!known->second) {
        return nullptr;
    }
    CMPIPtr<CMPIInstance> instance = known->second->clone();
    if (!instance) {
        throw std::bad_alloc();
    }
    instance->addKeysOf(path);
    return instance;
}

CMPIPtr<CMPIInstance> WalkReads::read(const CMPIObjectPath& path)
{
    auto getEntry = client_.ft && client_.ft->getInstance ? client_.ft->getInstance : wsmanGetInstance;
    CMPIStatus status;
    CMPIPtr<CMPIInstance> instance = getEntry(&client_, &path, 0, nullptr, &status);
    raiseLostExchange(status);
    if (status.rc == CMPI_RC_ERR_NOT_FOUND || status.rc == CMPI_RC_ERR_INVALID_PARAMETER) {
        throw FallbackReferenceUnnamed{classNameOf(path)};
    }
    if (status.rc != CMPI_RC_OK) {
        // Another fault for an end the association names: no row to skip.
        throw FallbackEnded{status};
    }
    return instance;
}

const std::vector<std::string>& WalkReads::resultClassNames(const char* resultClass)
{
    if (!resultClassNames_) {
        std::vector<std::string> names;
        for (const CMPIPtr<CMPIInstance>& instance : instancesOf(client_, resultClass)) {
            CMPIPtr<CMPIObjectPath> path = instance->getObjectPath();
            if (path) {
                names.push_back(classNameOf(*path));
            }
        }
        resultClassNames_ = std::move(names);
    }
    return *resultClassNames_;
}

const CMPIObjectPath* referenceProperty(const CMPIInstance& instance, const char* name)
{
    CMPIStatus status;
    const CMPIData data = instance.getProperty(name, &status);
    return status.rc == CMPI_RC_OK && data.type == CMPI_ref ? data.value.ref : nullptr;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The role end names the source's class and the result-role end the class
// of one of the result class's instances (names compared as substrings, so
// a bare class name matches its resource URI).
bool associationEndsMatch(WalkReads& reads, const CMPIObjectPath& source, const CMPIObjectPath& roleRef,
                          const CMPIObjectPath& resultRoleRef, const char* resultClass)
{
    if (resultClass == nullptr || !contains(classNameOf(roleRef), classNameOf(source))) {
        return false;
    }
    const std::string resultRoleClass = classNameOf(resultRoleRef);
    for (const std::string& className : reads.resultClassNames(resultClass)) {
        if (contains(resultRoleClass, className)) {
            return true;
        }
    }
    return false;
}

// The instance at `end` is the source itself: both read from the system
// (once each in a walk; one read when they make the same request).
bool endIsSource(WalkReads& reads, const CMPIObjectPath& end, const CMPIObjectPath& source)
{
    CMPIPtr<CMPIInstance> atEnd = reads.instanceAt(end);
    CMPIPtr<CMPIInstance> atSource = reads.instanceAt(source);
    return instancesMatch(atEnd.get(), atSource.get()) == 0;
}

std::string firstWord(const std::string& text) { return text.substr(0, text.find(' ')); }

void appendPath(CMPIArray& result, CMPIPtr<CMPIObjectPath> path)
{
    appendOwned(result, std::move(path));
}

void appendInstance(CMPIArray& result, const CMPIInstance* instance)
{
    if (instance != nullptr) {
        CMPIValue value;
        value.inst = const_cast<CMPIInstance*>(instance);
        appendValue(result, CMPI_instance, value);
    }
}

// The association instance's path with its references as keys.
CMPIPtr<CMPIObjectPath> associationPath(const CMPIInstance& association)
{
    CMPIPtr<CMPIObjectPath> path = association.getObjectPath();
    if (!path) {
        return nullptr;
    }
    const CMPICount count = association.getPropertyCount();
    for (CMPICount i = 0; i < count; ++i) {
        std::string name;
        const CMPIData data = association.getPropertyAt(i, &name);
        if (data.type == CMPI_ref) {
            path->addKey(name.c_str(), &data.value, CMPI_ref);
        }
    }
    return path;
}

CMPIPtr<CMPIEnumeration> failed(CMPIStatus* rc)
{
    setStatus(rc, CMPI_RC_ERR_FAILED);
    return nullptr;
}

CMPIPtr<CMPIEnumeration> ended(const FallbackEnded& lost, CMPIStatus* rc)
{
    setStatus(rc, lost.status);
    return nullptr;
}

CMPIPtr<CMPIEnumeration> unnamedReference(const FallbackReferenceUnnamed& unnamed, CMPIStatus* rc)
{
    const std::string className = unnamed.className.substr(unnamed.className.rfind('/') + 1);
    setStatus(rc, CMPI_RC_REFERENCE_UNNAMED, "a reference names no instance of " + className);
    return nullptr;
}

}  // namespace

CMPIPtr<CMPIEnumeration> associatorsByEnumeration(NativeClient& client, const CMPIObjectPath& source,
                                                  const char* assocClass, const char* resultClass, const char* role,
                                                  const char* resultRole, bool names, CMPIStatus* rc)
{
    try {
        CMPIPtr<CMPIArray> result = newResultArray(names ? CMPI_ref : CMPI_instance);
        if (!result) {
            return failed(rc);
        }
        // An association class that could not be listed is no association
        // without instances: its status is the answer.
        CMPIStatus listed;
        const Instances associations = instancesOf(client, assocClass, &listed);
        if (listed.rc != CMPI_RC_OK) {
            setStatus(rc, listed);
            return nullptr;
        }
        WalkReads reads(client);
        for (const CMPIPtr<CMPIInstance>& association : associations) {
            const CMPIObjectPath* roleRef = referenceProperty(*association, role);
            const CMPIObjectPath* resultRef = referenceProperty(*association, resultRole);
            if (roleRef == nullptr || resultRef == nullptr ||
                !associationEndsMatch(reads, source, *roleRef, *resultRef, resultClass)) {
                continue;
            }
            if (!endIsSource(reads, *roleRef, source)) {
                continue;
            }
            if (names) {
                CMPIPtr<CMPIObjectPath> copy = resultRef->clone();
                if (copy) {
                    copy->setClassName(firstWord(classNameOf(*copy)).c_str());
                }
                appendPath(*result, std::move(copy));
            } else {
                CMPIPtr<CMPIInstance> associated = reads.instanceAt(*resultRef);
                appendInstance(*result, associated.get());
            }
        }
        CMPIPtr<CMPIEnumeration> enumeration = finishEnumeration(std::move(result), rc);
        return enumeration ? std::move(enumeration) : failed(rc);
    } catch (const FallbackEnded& lost) {
        return ended(lost, rc);
    } catch (const FallbackReferenceUnnamed& unnamed) {
        return unnamedReference(unnamed, rc);
    } catch (const std::bad_alloc&) {
        return failed(rc);
    }
}

CMPIPtr<CMPIEnumeration> referencesByEnumeration(NativeClient& client, const CMPIObjectPath& source,
                                                 const char* assocClass, const char* role, bool names,
                                                 CMPIStatus* rc)
{
    try {
        CMPIPtr<CMPIArray> result = newResultArray(names ? CMPI_ref : CMPI_instance);
        if (!result) {
            return failed(rc);
        }
        CMPIStatus listed;
        const Instances associations = instancesOf(client, assocClass, &listed);
        if (listed.rc != CMPI_RC_OK) {
            setStatus(rc, listed);
            return nullptr;
        }
        WalkReads reads(client);
        for (const CMPIPtr<CMPIInstance>& association : associations) {
            const CMPIObjectPath* roleRef = referenceProperty(*association, role);
            if (roleRef == nullptr || classNameOf(*roleRef) != classNameOf(source) ||
                !endIsSource(reads, *roleRef, source)) {
                continue;
            }
            if (names) {
                appendPath(*result, associationPath(*association));
            } else {
                appendInstance(*result, association.get());
            }
        }
        CMPIPtr<CMPIEnumeration> enumeration = finishEnumeration(std::move(result), rc);
        return enumeration ? std::move(enumeration) : failed(rc);
    } catch (const FallbackEnded& lost) {
        return ended(lost, rc);
    } catch (const FallbackReferenceUnnamed& unnamed) {
        return unnamedReference(unnamed, rc);
    } catch (const std::bad_alloc&) {
        return failed(rc);
    }
}

}  // namespace pelk
