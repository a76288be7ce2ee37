// Handle of a native CIM instance, with the object path cached for it:
// copies share the instance and the cached path, the last copy releases both.
#pragma once

#include "wsman/CIMData.h"
#include "wsman/CIMObjectPath.h"
#include "wsman/CIMPropertyValue.h"
#include "wsman/cmpi/CMPIInstance.h"

#include <memory>
#include <string>

namespace pelk {

class CCIMInstance {
public:
    // A new owned instance for the path, caching a copy of the path.
    explicit CCIMInstance(const CCIMObjectPath& path);
    // Wraps a native instance without a cached path.
    CCIMInstance(CMPIInstance* instance, bool owns);
    CCIMInstance(const CCIMInstance& other) = default;
    CCIMInstance& operator=(const CCIMInstance& other) = default;
    CCIMInstance(CCIMInstance&& other) noexcept = default;
    CCIMInstance& operator=(CCIMInstance&& other) noexcept = default;
    ~CCIMInstance() = default;

    // A new instance owning a native copy, with a copy of the cached path.
    std::unique_ptr<CCIMInstance> clone() const;
    // Values are borrowed from the instance and valid while it lives; a
    // property the instance lacks raises ECIMError 12.
    CCIMPropertyValue getProperty(const std::string& name) const;
    CMPICount getPropertyCount() const;
    CCIMPropertyValue getPropertyAt(CMPICount index, std::string& name) const;
    void setProperty(const std::string& name, const CCIMData& value);
    // The cached path, or else a new path from the native instance.
    CCIMObjectPath getObjectPath() const;
    // Caches a path of the native instance's keys plus the key properties the
    // class-keys table lists for `className`. A listed property that is
    // missing or unusable leaves no cached path; nothing is thrown for it.
    void buildKeyedObjectPath(const std::string& className);

    bool isEmpty() const { return shared_ == nullptr; }
    // The native instance; null when empty.
    CMPIInstance* native() const { return shared_ ? shared_->instance : nullptr; }

private:
    CMPIInstance& instance() const;

    struct Shared {
        CMPIInstance* instance;
        bool owns;
        std::unique_ptr<CCIMObjectPath> cachedPath;
        Shared(CMPIInstance* i, bool o) : instance(i), owns(o) {}
        Shared(const Shared&) = delete;
        Shared& operator=(const Shared&) = delete;
        ~Shared()
        {
            if (owns) {
                CMPIReleaser()(instance);
            }
        }
    };
    std::shared_ptr<Shared> shared_;
};

}  // namespace pelk
