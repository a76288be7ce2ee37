// Comparing an object path with a reference by class and keys.
#include "cim/core/SameInstance.h"

#include "wsman/CIMPropertyValue.h"
#include "wsman/PelkError.h"
#include "wsman/cmpi/CMPIInstance.h"

#include <strings.h>

#include <cctype>
#include <exception>
#include <map>
#include <string>

namespace pelk {

namespace {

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

std::map<std::string, std::string> keyTexts(const CCIMObjectPath& path)
{
    std::map<std::string, std::string> keys;
    CMPIStatus rc;
    const CMPICount count = path.native()->getKeyCount(&rc);
    checkStatus(rc);
    for (CMPICount i = 0; i < count; ++i) {
        std::string name;
        const CCIMPropertyValue value = path.getKeyAt(i, name);
        keys[lowerCopy(name)] = keyValueText(value);
    }
    return keys;
}

}  // namespace

bool namesSameInstance(const CCIMObjectPath& path, const CCIMObjectPath& reference)
{
    const std::string pathClass = path.getClassName();
    const std::string referenceClass = reference.getClassName();
    if (!pathClass.empty() && !referenceClass.empty() && strcasecmp(pathClass.c_str(), referenceClass.c_str()) != 0) {
        return false;
    }
    const auto wanted = keyTexts(path);
    if (wanted.empty()) {
        return false;
    }
    const auto offered = keyTexts(reference);
    for (const auto& [name, text] : wanted) {
        auto found = offered.find(name);
        if (found == offered.end() || found->second != text) {
            return false;
        }
    }
    return true;
}

}  // namespace pelk
