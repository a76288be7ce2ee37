// Handle of a native CIM object path.
#include "wsman/CIMObjectPath.h"

#include "wsman/CIMInstance.h"
#include "wsman/PelkError.h"
#include "wsman/ValueErrors.h"
#include "wsman/cmpi/CMPIInstance.h"

namespace pelk {

namespace {

// Builds native object paths, reads their parts and adds keys to them. Copied handles share one
// native path, so addKey through one changes it for the others; clone gives a separate path.
// Member calls reach the native object through path(), which raises ECIMError when it is null.
// fromInstanceKeys uses a CCIMInstance to turn an instance's properties into keys.
const char* orNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

[[noreturn]] void throwFailed() { throw ECIMError(CMPIStatus{CMPI_RC_ERR_FAILED, std::nullopt}); }

}  // namespace

CCIMObjectPath::CCIMObjectPath(const std::string& nameSpace, const std::string& className)
{
    CMPIStatus rc;
    CMPIPtr<CMPIObjectPath> path = CMNewObjectPath(orNull(nameSpace), orNull(className), &rc);
    checkStatus(rc);
    // Shared takes the pointer before release is called, so if make_shared throws, the smart
    // pointer still frees the native path.
    shared_ = std::make_shared<Shared>(path.get(), true);
    path.release();
}

CCIMObjectPath::CCIMObjectPath(const std::string& nameSpace, const std::string& className,
                               const std::map<std::string, CCIMData>& keys)
    : CCIMObjectPath(nameSpace, className)
{
    // The delegated constructor has already finished, so when addKey throws for one key the partly
    // keyed path is released during unwinding.
    for (const auto& [name, value] : keys) {
        addKey(name, value);
    }
}

CCIMObjectPath::CCIMObjectPath(CMPIObjectPath* path, bool owns) : shared_(std::make_shared<Shared>(path, owns)) {}

CMPIObjectPath& CCIMObjectPath::path() const
{
    if (native() == nullptr) {
        throwFailed();
    }
    return *native();
}

std::string CCIMObjectPath::getNameSpace() const
{
    CMPIStatus rc;
    auto nameSpace = path().getNameSpace(&rc);
    checkStatus(rc);
    return nameSpace.value_or("");
}

std::string CCIMObjectPath::getClassName() const
{
    CMPIStatus rc;
    auto className = path().getClassName(&rc);
    checkStatus(rc);
    return className.value_or("");
}

void CCIMObjectPath::addKey(const std::string& name, const CCIMData& value)
{
    checkStatus(path().addKey(name.c_str(), value.valuePtr(), value.getType()));
}

CCIMPropertyValue CCIMObjectPath::getKey(const std::string& name) const
{
    CMPIStatus rc;
    CMPIData data = path().getKey(name.c_str(), &rc);
    checkStatus(rc);
    // Unlike the borrowed values of CCIMInstance::getProperty, key data goes through fromKeyData,
    // which takes ownership when the state is good.
    return CCIMPropertyValue::fromKeyData(data);
}

CCIMPropertyValue CCIMObjectPath::getKeyAt(CMPICount index, std::string& name) const
{
    CMPIStatus rc;
    std::string keyName;
    CMPIData data = path().getKeyAt(index, &keyName, &rc);
    checkStatus(rc);
    name = keyName;
    return CCIMPropertyValue::fromKeyData(data);
}

std::string CCIMObjectPath::toString() const
{
    CMPIStatus rc;
    std::string text = path().toString(&rc);
    checkStatus(rc);
    return text;
}

std::unique_ptr<CCIMObjectPath> CCIMObjectPath::clone() const
{
    CMPIStatus rc;
    CMPIPtr<CMPIObjectPath> copy = path().clone(&rc);
    checkStatus(rc);
    auto handle = std::make_unique<CCIMObjectPath>(copy.get(), true);
    copy.release();
    return handle;
}

CCIMObjectPath CCIMObjectPath::fromInstanceKeys(CMPIInstance* instance, bool owns)
{
    // The holder comes first so that an owned instance is also released when a call below throws.
    CCIMInstance holder(instance, owns);
    // A new holder has no cached path, so this one comes from the native instance. A null instance
    // throws here, before it is dereferenced below.
    CCIMObjectPath result = holder.getObjectPath();
    CMPIStatus rc;
    CMPICount count = instance->getPropertyCount(&rc);
    checkStatus(rc);
    for (CMPICount i = 0; i < count; ++i) {
        std::string name;
        CCIMPropertyValue value = holder.getPropertyAt(i, name);
        // One unusable property stops the whole conversion, whereas keyedPath in CIMInstance.cpp
        // swallows the same exception and returns null.
        if (!isUsableState(value.state())) {
            throw ECIMInvalidData(value.state());
        }
        result.addKey(name, value.data());
        // The bound is read again after each key, so the loop follows the instance's current
        // property count.
        count = instance->getPropertyCount(&rc);
        checkStatus(rc);
    }
    return result;
}

}  // namespace pelk
