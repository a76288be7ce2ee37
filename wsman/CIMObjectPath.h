// Handle of a native CIM object path: copies share it, and the last copy
// releases it when the handle owns it. A moved-from path is empty.
#pragma once

#include "wsman/CIMData.h"
#include "wsman/CIMPropertyValue.h"
#include "wsman/cmpi/CMPIObjectPath.h"

#include <map>
#include <memory>
#include <string>

namespace pelk {

class CMPIInstance;

class CCIMObjectPath {
public:
    // A new owned path; an empty namespace or class name is left out.
    CCIMObjectPath(const std::string& nameSpace, const std::string& className);
    // As above, then every key of the map in map order.
    CCIMObjectPath(const std::string& nameSpace, const std::string& className,
                   const std::map<std::string, CCIMData>& keys);
    // Wraps a native path; `owns` says whether the handles release it.
    CCIMObjectPath(CMPIObjectPath* path, bool owns);
    CCIMObjectPath(const CCIMObjectPath& other) = default;
    CCIMObjectPath& operator=(const CCIMObjectPath& other) = default;
    CCIMObjectPath(CCIMObjectPath&& other) noexcept = default;
    CCIMObjectPath& operator=(CCIMObjectPath&& other) noexcept = default;
    ~CCIMObjectPath() = default;

    // "" when the path has none.
    std::string getNameSpace() const;
    std::string getClassName() const;
    // The path keeps its own copy of the value.
    void addKey(const std::string& name, const CCIMData& value);
    CCIMPropertyValue getKey(const std::string& name) const;
    CCIMPropertyValue getKeyAt(CMPICount index, std::string& name) const;
    // The text form; two paths are the same when their texts are.
    std::string toString() const;
    // A new path owning a native copy of this one.
    std::unique_ptr<CCIMObjectPath> clone() const;
    // The instance's path with every property of the instance added as a
    // key, in property order. An owned instance is released before returning.
    static CCIMObjectPath fromInstanceKeys(CMPIInstance* instance, bool owns);

    bool isEmpty() const { return shared_ == nullptr; }
    // The native path; null when empty.
    CMPIObjectPath* native() const { return shared_ ? shared_->path : nullptr; }

private:
    // The native path, or ECIMError when the handle is empty.
    CMPIObjectPath& path() const;

    struct Shared {
        CMPIObjectPath* path;
        bool owns;
        Shared(CMPIObjectPath* p, bool o) : path(p), owns(o) {}
        Shared(const Shared&) = delete;
        Shared& operator=(const Shared&) = delete;
        ~Shared()
        {
            if (owns) {
                CMPIReleaser()(path);
            }
        }
    };
    std::shared_ptr<Shared> shared_;
};

}  // namespace pelk
