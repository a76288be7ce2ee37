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

InstanceKeys instanceKeys(const CCIMObjectPath& path)
{
    InstanceKeys keys{lowerCopy(path.getClassName()), {}};
    CMPIStatus rc;
    const CMPICount count = path.native()->getKeyCount(&rc);
    checkStatus(rc);
    for (CMPICount i = 0; i < count; ++i) {
        std::string name;
        const CCIMPropertyValue value = path.getKeyAt(i, name);
        keys.keys[lowerCopy(name)] = keyValueText(value);
    }
    return keys;
}

bool namesSameInstance(const InstanceKeys& path, const InstanceKeys& reference)
{
    comparisons.fetch_add(1, std::memory_order_relaxed);
    if (!path.className.empty() && !reference.className.empty() && path.className != reference.className) {
        return false;
    }
    if (path.keys.empty()) {
        return false;
    }
    for (const auto& [name, text] : path.keys) {
        auto found = reference.keys.find(name);
        if (found == reference.keys.end() || found->second != text) {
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
