// Native CIM instance: namespace, class name and properties in the order
// added; properties in the key state make up its object path.
#pragma once

#include "wsman/cmpi/CMPINamedValues.h"
#include "wsman/cmpi/CMPIObject.h"
#include "wsman/cmpi/CMPIStringPool.h"

#include <optional>
#include <string>
#include <string_view>

namespace pelk {

class CMPIObjectPath;

class CMPIInstance final : public CMPIObject {
public:
    // An instance of the path's class whose key properties are the path's keys.
    explicit CMPIInstance(const CMPIObjectPath& path);
    // An instance of `className` without namespace or properties, as a
    // reader makes one for every item of a reply.
    explicit CMPIInstance(std::string className);
    CMPIInstance(const CMPIInstance& other) = default;

    // Adds or replaces a property in the key state. A key that repeats the
    // text of a string property only marks that property.
    CMPIStatus addKeyProperty(const char* name, const CMPIValue* value, CMPIType type);
    // Adds every key of `path` (addKeyProperty): an instance read at a path
    // (a Get, whose reply carries no reference) then names what was read.
    void addKeysOf(const CMPIObjectPath& path);
    // Adds or replaces a property; a key property stays a key.
    CMPIStatus setProperty(const char* name, const CMPIValue* value, CMPIType type);
    // As setProperty, taking over the value's native object (made for this
    // instance alone) instead of copying it; on failure it is released.
    CMPIStatus adoptProperty(const char* name, const CMPIValue& value, CMPIType type);
    // As adoptProperty for a name the instance does not hold yet: when it
    // holds it, nothing changes, the value is released and the status is 11,
    // so that a reader learns of a repeated name without a search of its own.
    CMPIStatus adoptNewProperty(const char* name, const CMPIValue& value, CMPIType type);
    // As adoptProperty for a name the caller knows the instance does not
    // hold (a reader filling a new instance with names it has told apart):
    // no search. Not for chars.
    CMPIStatus adoptDistinctProperty(std::string_view name, const CMPIValue& value, CMPIType type);
    // As adoptNewProperty with a string holding a copy of `text` (none when
    // null), made in the instance's own pool: a reader of thousands of
    // properties makes them without an allocation each.
    CMPIStatus addNewStringProperty(const char* name, const char* text);
    // A string holding a copy of `text` (none when null) made in the
    // instance's own pool, for a value this instance alone will hold (an
    // adopted property); null when memory runs out.
    CMPIPtr<CMPIString> newString(const char* text);
    // Values are borrowed from the instance; a missing property is status 12.
    CMPIData getProperty(const char* name, CMPIStatus* rc = nullptr) const;
    CMPIData getPropertyAt(CMPICount index, std::string* name, CMPIStatus* rc = nullptr) const;
    CMPICount getPropertyCount(CMPIStatus* rc = nullptr) const;

    // A new path (the caller owns it) of the instance's namespace and class
    // with exactly the properties in the key state as keys.
    CMPIPtr<CMPIObjectPath> getObjectPath(CMPIStatus* rc = nullptr) const;
    CMPIPtr<CMPIInstance> clone(CMPIStatus* rc = nullptr) const;

    // Makes room for `count` properties in all, so that a reader that knows
    // how many it adds moves nothing while adding them, and sizes the pool
    // for as many strings. A hint: when memory is short it does nothing.
    void reserveProperties(CMPICount count);

private:
    // A key property stays a key when its value is replaced.
    CMPIValueState stateFor(const char* name) const;

    std::optional<std::string> nameSpace_;
    std::optional<std::string> className_;
    // Before the properties, so that it outlives the strings they release.
    CMPIStringPool strings_;
    CMPINamedValues properties_;
};

// A new instance for `path`; a null path gives status 4.
CMPIPtr<CMPIInstance> CMNewInstance(const CMPIObjectPath* path, CMPIStatus* rc = nullptr);

}  // namespace pelk
