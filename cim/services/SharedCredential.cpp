// Shared credentials.
#include "cim/services/SharedCredential.h"

#include "cim/core/CIMKeyHolder.h"
#include <optional>
#include <utility>

namespace pelk {

namespace {

// The first string-typed property of that exact name; none when there is none.
std::optional<std::string> firstStringProperty(const CCIMInstance& instance, const std::string& wanted)
{
    // Walks by index instead of asking by name, so that a property of the right name but another
    // type can be passed over and the search go on.
    const CMPICount count = instance.getPropertyCount();
    for (CMPICount index = 0; index < count; ++index) {
        std::string name;
        CCIMPropertyValue value = instance.getPropertyAt(index, name);
        if (name != wanted) {
            continue;
        }
        // The value is validated before its type is looked at, so a null property of the wanted
        // name raises an error even when it is not a string.
        const CCIMData& data = value.validData();
        if (data.getType() == CMPI_string) {
            return data.toString();
        }
    }
    return std::nullopt;
}

}  // namespace

bool readSharedCredential(IClient* client, std::vector<std::string> words, CCIMInstance& credential)
{
    // The first two words are not used here; with fewer than three words the class name is empty.
    const std::string className = words.size() > 2 ? words[2] : std::string();
    const std::string nameSpace = words.size() > 3 ? words[3] : std::string();
    CIMKeyHolder<CCIMInstance> result(client->enumerateInstances(CCIMObjectPath(nameSpace, className), 0, {}));
    // The order matters: each test makes sure of what the next one dereferences.
    if (result.atEnd() || result.key() == nullptr || result.key()->current() == nullptr) {
        return false;
    }
    // The result set owns its current element; the caller keeps a copy.
    credential = *result.key()->current()->clone();
    return true;
}

std::string getRemoteID(const CCIMInstance& credential)
{
    return firstStringProperty(credential, "RemoteID").value_or(std::string());
}

platform::Secret getSecret(const CCIMInstance& credential)
{
    // Left non-const so that the text can be moved, not copied, into the secret.
    auto text = firstStringProperty(credential, "Secret");
    return text ? platform::Secret(std::move(*text)) : platform::Secret();
}

}  // namespace pelk
