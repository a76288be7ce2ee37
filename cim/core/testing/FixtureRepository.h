// The CIM data of one simulated system, loaded from the simulator's JSON
// fixture format: the class schema and the instances of every namespace.
#pragma once

#include "wsman/CIMData.h"
#include "wsman/CIMInstance.h"
#include "wsman/CIMObjectPath.h"

#include <json/json.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelk::testing {

struct FixtureClass {
    std::string superclass;
    bool association = false;
    std::vector<std::string> keys;
    std::map<std::string, std::string> properties;  // name -> declared type
};

struct FixtureInstance {
    std::string nameSpace;
    std::string className;
    Json::Value row;                              // property name -> JSON value
    std::map<std::string, std::string> keyTexts;  // key name -> text form
};

class FixtureRepository {
public:
    // Reads a fixture; std::runtime_error when it cannot be read or parsed.
    static FixtureRepository fromFile(const std::string& path);
    static FixtureRepository fromJson(const Json::Value& root);

    // True when `className` is `ancestor` or derives from it.
    bool isA(const std::string& className, const std::string& ancestor) const;
    // Declared type of a property, looked up through the superclass chain.
    std::optional<std::string> propertyType(const std::string& className, const std::string& name) const;
    std::vector<std::string> keyNames(const std::string& className) const;

    // Instances of the class and its subclasses in one namespace, in fixture order.
    std::vector<FixtureInstance*> instancesOf(const std::string& nameSpace, const std::string& className);
    // The instance a path names (class related either way, same key texts).
    FixtureInstance* find(const CCIMObjectPath& path);
    FixtureInstance& add(FixtureInstance instance);
    void remove(const FixtureInstance* instance);

    // The instance's path, and the instance with its keys and the listed
    // properties (every property for an empty list), unset ones as null.
    CCIMObjectPath pathOf(const FixtureInstance& instance) const;
    CCIMInstance toInstance(const FixtureInstance& instance, const std::vector<std::string>& properties) const;
    // A native value of a declared type from its JSON value.
    CCIMData toValue(const std::string& type, const Json::Value& value, const std::string& nameSpace) const;
    // A path from the fixture's reference form {"class", "namespace", "keys"}.
    CCIMObjectPath toPath(const Json::Value& reference, const std::string& nameSpace) const;
    // The JSON form of a value, for property writes.
    static Json::Value toJson(const CCIMData& value);

    // Key name -> text of a path's keys.
    static std::map<std::string, std::string> keyTextsOf(const CCIMObjectPath& path);

private:
    std::map<std::string, FixtureClass> classes_;
    std::vector<std::unique_ptr<FixtureInstance>> instances_;
};

}  // namespace pelk::testing
