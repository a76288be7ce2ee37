// Comparing an object path with a reference by class and keys.
#include "cim/core/SameInstance.h"

#include "wsman/CIMPropertyValue.h"
#include "wsman/PelkError.h"
#include "wsman/cmpi/CMPIInstance.h"

#include <atomic>
#include <cctype>
#include <exception>

namespace pelk {

namespace {

std::atomic<std::size_t> comparisons{0};

// The error code whose text the message would carry; the reason says it all.
constexpr int kInvalidObjectPath = 13;
constexpr const char* kNamespaceKey = "__cimnamespace";

std::string lowerCopy(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// A key's value as comparable text: strings as they are, references by their
// path text, numbers in decimal; "" for anything else.
std::string keyValueText(const CCIMPropertyValue& value)
{
    const CCIMData& data = value.validData();
    if (data.getType() == CMPI_string) {
        return data.toString();
    }
    if (data.getType() == CMPI_ref && data.getValue().ref != nullptr) {
        return CCIMObjectPath(data.getValue().ref, false).toString();
    }
    try {
        return std::to_string(data.asUint64());
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

EReferenceNamesNoInstance::EReferenceNamesNoInstance(const std::string& className)
    : EPELKError(kInvalidObjectPath)
{
    const std::string text = "a reference names no instance of " + shownClassName(className);
    setMessage(text);
    setReason(text);
}

std::string shownClassName(const std::string& className)
{
    return className.substr(className.rfind('/') + 1);
}

InstanceKeys instanceKeys(const CCIMObjectPath& path)
{
    // An empty handle names nothing.
    if (path.native() == nullptr) {
        return {};
    }
    InstanceKeys keys{lowerCopy(path.getClassName()), {}, {}};
    CMPIStatus rc;
    const CMPICount count = path.native()->getKeyCount(&rc);
    checkStatus(rc);
    for (CMPICount i = 0; i < count; ++i) {
        std::string name;
        const CCIMPropertyValue value = path.getKeyAt(i, name);
        name = lowerCopy(name);
        if (name != kNamespaceKey) {
            keys.keys[name] = keyValueText(value);
        }
    }
    return keys;
}

InstanceKeys instanceKeys(const CCIMInstance& instance)
{
    InstanceKeys keys = instanceKeys(instance.getObjectPath());
    if (!keys.keys.empty()) {
        return keys;
    }
    const CMPICount count = instance.getPropertyCount();
    for (CMPICount i = 0; i < count; ++i) {
        std::string name;
        const CCIMPropertyValue value = instance.getPropertyAt(i, name);
        // A value that cannot be read matches no key.
        try {
            keys.properties[lowerCopy(name)] = keyValueText(value);
        } catch (const std::exception&) {
        }
    }
    return keys;
}

bool namesAnInstance(const InstanceKeys& path) { return !path.keys.empty(); }

const CCIMObjectPath& namedInstancePath(const CCIMObjectPath& path)
{
    if (!namesAnInstance(instanceKeys(path))) {
        throw EReferenceNamesNoInstance(path.getClassName());
    }
    return path;
}

bool namesSameInstance(const InstanceKeys& path, const InstanceKeys& reference)
{
    comparisons.fetch_add(1, std::memory_order_relaxed);
    if (!path.className.empty() && !reference.className.empty() && path.className != reference.className) {
        return false;
    }
    if (reference.keys.empty()) {
        return false;
    }
    // Where the instance's path holds no key, the reference's keys are
    // looked for among its properties.
    const bool byProperties = path.keys.empty();
    const auto& wanted = byProperties ? reference.keys : path.keys;
    const auto& held = byProperties ? path.properties : reference.keys;
    for (const auto& [name, text] : wanted) {
        auto found = held.find(name);
        if (found == held.end() || found->second != text) {
            return false;
        }
    }
    return true;
}

bool namesSameInstance(const CCIMObjectPath& path, const CCIMObjectPath& reference)
{
    return namesSameInstance(instanceKeys(path), instanceKeys(reference));
}

std::size_t sameInstanceComparisonsForTesting() { return comparisons.load(std::memory_order_relaxed); }

}  // namespace pelk
