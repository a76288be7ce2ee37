// Supported KVM modes of the maker's KVM capabilities.
#include "cim/profiles/KVMModes.h"

#include "cim/core/CIMKeyHolder.h"
#include "cim/core/SecondaryRead.h"
#include "wsman/CIMString.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <exception>
#include <optional>

namespace pelk {

namespace {

// The standard string-to-integer reading: leading blanks and a sign, digits
// up to the first other character; none without digits or outside 32 bits.
std::optional<int> leadingInt(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || value < INT_MIN || value > INT_MAX) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

}  // namespace

std::string kvmModeName(std::uint16_t code)
{
    static constexpr std::array<const char*, 6> kNames{"", "Other", "Unknown", "BootToBios", "OnDemandKVM", "WinREKVM"};
    return code < kNames.size() ? kNames[code] : "";
}

std::vector<std::string> getSupportedKVMModes(IClient* client)
{
    std::vector<std::string> modes;
    if (readsCutShort()) {
        return modes;
    }
    try {
        CIMKeyHolder<CCIMInstance> walked(client->enumerateInstances(CCIMObjectPath(client->getNamespace(), kKVMCapabilitiesClass), 0, {}));
        if (walked.atEnd() || walked.key() == nullptr || walked.key()->current() == nullptr) {
            return modes;
        }
        const CCIMInstance& instance = *walked.key()->current();
        for (CMPICount index = 0; index < instance.getPropertyCount(); ++index) {
            std::string name;
            const CCIMPropertyValue value = instance.getPropertyAt(index, name);
            if (name != "SupportedKVMModes") {
                continue;
            }
            std::vector<std::string> texts;
            for (const CCIMString& text : value.validData().toCIMStringVector()) {
                texts.push_back(text.str());
            }
            modes = std::move(texts);
        }
    } catch (const std::exception& error) {
        // No modes when the system has no capabilities record; a read that
        // failed must not pass for a system without them.
        failedReadUnlessAbsent(kKVMCapabilitiesClass, error);
        return {};
    }
    return modes;
}

bool isWinREKVMSupported(IClient* client)
{
    for (const std::string& mode : getSupportedKVMModes(client)) {
        if (mode == "5") {
            return true;
        }
    }
    raiseNotedFailure();
    return false;
}

std::vector<std::string> getSupportedKVMModeNames(IClient* client)
{
    std::vector<std::string> names;
    for (const std::string& mode : getSupportedKVMModes(client)) {
        if (const std::optional<int> code = leadingInt(mode)) {
            names.push_back(kvmModeName(static_cast<std::uint16_t>(static_cast<unsigned int>(*code) & 0xFFFFu)));
        }
    }
    return names;
}

}  // namespace pelk
