// Native CIM object path: namespace, class name, keys in the order added,
// and the text of the endpoint reference the path was read from.
#pragma once

#include "wsman/cmpi/CMPINamedValues.h"
#include "wsman/cmpi/CMPIObject.h"

#include <optional>
#include <string>

namespace pelk {

class CMPIObjectPath final : public CMPIObject {
public:
    CMPIObjectPath(std::optional<std::string> nameSpace, std::optional<std::string> className);
    CMPIObjectPath(const CMPIObjectPath& other) = default;

    std::optional<std::string> getNameSpace(CMPIStatus* rc = nullptr) const;
    // A null text removes the namespace.
    CMPIStatus setNameSpace(const char* nameSpace);
    std::optional<std::string> getClassName(CMPIStatus* rc = nullptr) const;
    CMPIStatus setClassName(const char* className);

    // Adds a copy of the value as a key, or replaces the key of that name.
    CMPIStatus addKey(const char* name, const CMPIValue* value, CMPIType type);
    // Key values are borrowed from the path and carry the key state.
    CMPIData getKey(const char* name, CMPIStatus* rc = nullptr) const;
    CMPIData getKeyAt(CMPICount index, std::string* name, CMPIStatus* rc = nullptr) const;
    CMPICount getKeyCount(CMPIStatus* rc = nullptr) const;
    const CMPINamedValues& keys() const { return keys_; }

    // The endpoint reference text the path came from, sent back unchanged.
    CMPIStatus setEprText(const char* text);
    std::optional<std::string> getEprText(CMPIStatus* rc = nullptr) const;

    // Text form: "ns:" when there is a namespace, the class name, then "."
    // and name=value pairs joined by ","; numbers bare, other values quoted.
    std::string toString(CMPIStatus* rc = nullptr) const;
    CMPIPtr<CMPIObjectPath> clone(CMPIStatus* rc = nullptr) const;

private:
    std::optional<std::string> nameSpace_;
    std::optional<std::string> className_;
    CMPINamedValues keys_;
    std::optional<std::string> eprText_;
};

// A new path; a null namespace or class name leaves it out.
CMPIPtr<CMPIObjectPath> CMNewObjectPath(const char* nameSpace, const char* className, CMPIStatus* rc = nullptr);

}  // namespace pelk
