// Handle of a native CIM instance.
#include "wsman/CIMInstance.h"

#include "wsman/ClassKeys.h"
#include "wsman/PelkError.h"
#include "wsman/ValueErrors.h"

namespace pelk {

namespace {

// Reads and writes the properties of a native instance and answers for its object path. Copied
// handles share one Shared block, so a path cached through one is seen by the others.
// getObjectPath prefers that cached path and otherwise asks the native instance.
// buildKeyedObjectPath fills the cache by reading the listed key properties through keyedPath,
// which turns an exception into a null result.
std::unique_ptr<CCIMObjectPath> keyedPath(const CCIMInstance& instance, CCIMObjectPath path,
                                          const std::vector<std::string>& keyNames)
{
    try {
        for (const std::string& name : keyNames) {
            CCIMPropertyValue value = instance.getProperty(name);
            if (!isUsableState(value.state())) {
                throw ECIMInvalidData(value.state());
            }
            path.addKey(name, value.data());
        }
    } catch (...) {
        return nullptr;
    }
    return std::make_unique<CCIMObjectPath>(std::move(path));
}

}  // namespace

CCIMInstance::CCIMInstance(const CCIMObjectPath& path)
{
    CMPIStatus rc;
    CMPIPtr<CMPIInstance> instance = CMNewInstance(path.native(), &rc);
    checkStatus(rc);
    auto cached = path.clone();
    // The smart pointer gives up the instance only after Shared holds it; with release called
    // first, a throwing make_shared would leak the instance.
    shared_ = std::make_shared<Shared>(instance.get(), true);
    instance.release();
    shared_->cachedPath = std::move(cached);
}

CCIMInstance::CCIMInstance(CMPIInstance* instance, bool owns) : shared_(std::make_shared<Shared>(instance, owns)) {}

CMPIInstance& CCIMInstance::instance() const
{
    if (native() == nullptr) {
        throw ECIMError(CMPIStatus{CMPI_RC_ERR_FAILED, std::nullopt});
    }
    return *native();
}

std::unique_ptr<CCIMInstance> CCIMInstance::clone() const
{
    CMPIStatus rc;
    CMPIPtr<CMPIInstance> copy = instance().clone(&rc);
    checkStatus(rc);
    auto handle = std::make_unique<CCIMInstance>(copy.get(), true);
    copy.release();
    if (shared_->cachedPath) {
        // Copying the handle shares the native path, so a key added through either instance's
        // cached path shows in both; only the instance itself is duplicated.
        handle->shared_->cachedPath = std::make_unique<CCIMObjectPath>(*shared_->cachedPath);
    }
    return handle;
}

CCIMPropertyValue CCIMInstance::getProperty(const std::string& name) const
{
    CMPIStatus rc;
    CMPIData data = instance().getProperty(name.c_str(), &rc);
    checkStatus(rc);
    return CCIMPropertyValue(data, false);
}

CMPICount CCIMInstance::getPropertyCount() const
{
    CMPIStatus rc;
    CMPICount count = instance().getPropertyCount(&rc);
    checkStatus(rc);
    return count;
}

CCIMPropertyValue CCIMInstance::getPropertyAt(CMPICount index, std::string& name) const
{
    CMPIStatus rc;
    std::string propertyName;
    CMPIData data = instance().getPropertyAt(index, &propertyName, &rc);
    checkStatus(rc);
    // Set only after the status check, so a failed read leaves the caller's name as it was.
    name = propertyName;
    return CCIMPropertyValue(data, false);
}

void CCIMInstance::setProperty(const std::string& name, const CCIMData& value)
{
    // A cached path is not rebuilt here, so getObjectPath keeps returning the keys it was cached
    // with.
    checkStatus(instance().setProperty(name.c_str(), value.valuePtr(), value.getType()));
}

CCIMObjectPath CCIMInstance::getObjectPath() const
{
    if (shared_ && shared_->cachedPath) {
        return *shared_->cachedPath;
    }
    CMPIStatus rc;
    CMPIPtr<CMPIObjectPath> path = instance().getObjectPath(&rc);
    checkStatus(rc);
    CCIMObjectPath handle(path.get(), true);
    path.release();
    return handle;
}

void CCIMInstance::buildKeyedObjectPath(const std::string& className)
{
    // The first cached path wins: a later call with another class name changes nothing.
    if (shared_ && shared_->cachedPath) {
        return;
    }
    std::vector<std::string> keyNames = classKeyNames(className);
    if (keyNames.empty()) {
        return;
    }
    CMPIStatus rc;
    CMPIPtr<CMPIObjectPath> native = instance().getObjectPath(&rc);
    checkStatus(rc);
    CCIMObjectPath path(native.get(), true);
    native.release();
    // A null result leaves the cache empty, so getObjectPath falls back to the native instance and
    // a later call here tries again.
    shared_->cachedPath = keyedPath(*this, std::move(path), keyNames);
}

}  // namespace pelk
