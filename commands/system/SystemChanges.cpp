// Account, boot-configuration and opaque-data changes of a computer system.
#include "commands/system/SystemChanges.h"

#include "cim/core/SecondaryRead.h"
#include "cim/core/classes/CIM_AccountManagementService.h"
#include "cim/profiles/BootControl.h"
#include "cim/profiles/BootService.h"
#include "cim/profiles/classes/CIM_OpaqueManagementData.h"
#include "commands/profiles/OpaqueDataWords.h"
#include "wsman/PelkError.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace vantrel {

void createSystemAccount(const pelk::CIMHandle<pelk::CIM_ComputerSystem>& system, const std::string& userId,
                         const platform::Secret& password, const std::string& organization)
{
    pelk::CIM_AccountManagementService::createAccount(system, userId, password, organization);
}

namespace {

using ConfigHandle = pelk::CIMHandle<pelk::CIM_BootConfigSetting>;

// The configuration at `index` among the system's; empty past the last one.
ConfigHandle systemBootConfig(const pelk::CIMHandle<pelk::CIM_ComputerSystem>& system, std::int32_t index)
{
    // The index counts from zero: 0 takes the first configuration without a step, 2 calls next()
    // twice. A negative index would skip the loop and give the first one as well, so callers must
    // pass only numbers that parseBootInstanceNumber accepted.
    auto cursor = pelk::CIM_ComputerSystem::getBootConfigSettings(system->getClient(), system);
    for (std::int32_t step = 0; step < index && !cursor.isEnd(); ++step) {
        cursor.next();
    }
    // isEnd() is asked again because the loop also stops when the configurations run out; an
    // exhausted cursor has no object to read.
    return cursor.isEnd() ? ConfigHandle() : pelk::CIM_BootConfigSetting::fromObject(pelk::getBootConfigSetting(cursor));
}

// Whole non-negative decimals below `count`, none twice (a source cannot
// boot twice in one order); nothing when one is not.
std::optional<std::vector<std::size_t>> readOrderPositions(const std::vector<std::string>& words, std::size_t count)
{
    std::vector<std::size_t> positions;
    for (const std::string& word : words) {
        // strtol sets errno on overflow but does not clear it on success, so a value left by an
        // earlier word would otherwise refuse this one.
        errno = 0;
        char* end = nullptr;
        const long value = std::strtol(word.c_str(), &end, 10);
        // The empty word needs its own test: strtol reads it as 0 with `end` at the terminator,
        // which would pass as position 0. With a count of 3, "2" is taken, "3" is too large and
        // "1x" stops at the x.
        if (word.empty() || *end != '\0' || errno == ERANGE || value < 0 || static_cast<unsigned long>(value) >= count) {
            return std::nullopt;
        }
        const auto position = static_cast<std::size_t>(value);
        // Numbers are compared, not their spelling, so "1" and "01" count as the same source.
        if (std::find(positions.begin(), positions.end(), position) != positions.end()) {
            return std::nullopt;
        }
        positions.push_back(position);
    }
    return positions;
}

}  // namespace

std::optional<BootConfigRequest> readBootConfigRequest(const std::vector<std::string>& words)
{
    // A missing word and an unreadable one both become -1, so one test below answers both.
    const std::int32_t instance = words.size() > 2 ? parseBootInstanceNumber(words[2]) : -1;
    if (instance == -1) {
        return std::nullopt;
    }
    BootConfigRequest request;
    request.templateInstance = instance;
    // Only the exact text "true" sets a role. Another spelling, such as "True", leaves it off
    // without an error.
    request.makeDefault = words.size() > 3 && words[3] == "true";
    request.makeNext = words.size() > 4 && words[4] == "true";
    // The positions stay text here, because their upper limit is known only once
    // addSystemBootConfig has read the template's order.
    if (words.size() > 5) {
        request.orderWords.assign(words.begin() + 5, words.end());
    }
    return request;
}

BootConfigAdded addSystemBootConfig(const pelk::CIMHandle<pelk::CIM_ComputerSystem>& system,
                                    const BootConfigRequest& request)
{
    const ConfigHandle start = systemBootConfig(system, request.templateInstance);
    if (start.empty()) {
        // Configurations that could not be read are no instance missing.
        pelk::raiseNotedFailure();
        return BootConfigAdded::invalidInstance;
    }
    // No order words give an empty list, not nullopt, so a request without an order passes this
    // check and is created with the order it gets from the template.
    const auto positions = readOrderPositions(request.orderWords, pelk::changeBootOrderFromList(start).size());
    if (!positions) {
        return BootConfigAdded::invalidOrderIndex;
    }
    const ConfigHandle created = pelk::addBootConfig(system, start);
    if (request.makeDefault) {
        pelk::setDefaultBoot(created);
    }
    if (request.makeNext) {
        pelk::setNextBoot(created);
    }
    if (positions->empty()) {
        return BootConfigAdded::added;
    }
    // The order is read again from the new configuration, since changeBootOrder works on that
    // one's sources and not on the template's.
    const std::vector<pelk::OrderedBootSource> current = pelk::changeBootOrderFromList(created);
    std::vector<pelk::OrderedBootSource> wanted;
    for (std::size_t position : *positions) {
        // The earlier check used the template's count, and this list is a separate read that could
        // be shorter. When this returns, the configuration already exists with the roles set
        // above.
        if (position >= current.size()) {
            return BootConfigAdded::invalidOrderIndex;
        }
        // Words "2" and "0" over sources A, B, C make `wanted` C, A: the order of the words is
        // kept, and B appears only in `current`.
        wanted.push_back(current[position]);
    }
    pelk::changeBootOrder(created, current, wanted);
    return BootConfigAdded::added;
}

void createSystemOpaqueData(const pelk::CIMHandle<pelk::CIM_ComputerSystem>& system, const std::string& name,
                            std::uint64_t size, const std::string& storageLocation)
{
    pelk::CIM_OpaqueManagementData::Create(system, name, size, storageLocation, "");
}

std::int32_t parseBootInstanceNumber(const std::string& word)
{
    if (word.empty()) {
        return -1;
    }
    for (char c : word) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return -1;
        }
    }
    errno = 0;
    const long value = std::strtol(word.c_str(), nullptr, 10);
    // Where long has 64 bits, 2147483648 does not overflow it and only the INT_MAX test stops it;
    // where long has 32 bits, ERANGE does. Digits alone cannot give a negative value, so -1 is
    // free to mean refusal.
    if (errno == ERANGE || value > INT_MAX) {
        return -1;
    }
    return static_cast<std::int32_t>(value);
}

// `size` is written only on success; after false the caller's variable still holds what it held
// before.
bool parseSize(const std::string& word, std::uint64_t& size)
{
    const std::optional<std::uint64_t> value = parseByteCount(word);
    if (value) {
        size = *value;
    }
    return value.has_value();
}

}  // namespace vantrel
