// Account, boot-configuration and opaque-data changes of a computer system.
#include "commands/system/SystemChanges.h"

#include "cim/core/classes/CIM_AccountManagementService.h"
#include "wsman/PelkError.h"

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

void addSystemBootConfig(const pelk::CIMHandle<pelk::CIM_ComputerSystem>&, std::int32_t)
{
    throw pelk::EFunctionNotSupported("addBootConfig");
}

void createSystemOpaqueData(const pelk::CIMHandle<pelk::CIM_ComputerSystem>&, const std::string&, std::int32_t,
                            const std::string&)
{
    throw pelk::EFunctionNotSupported("Create");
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
    if (errno == ERANGE || value > INT_MAX) {
        return -1;
    }
    return static_cast<std::int32_t>(value);
}

bool parseSize(const std::string& word, std::int32_t& size)
{
    if (word.empty()) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(word.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || value > INT_MAX || value < INT_MIN) {
        return false;
    }
    size = static_cast<std::int32_t>(value);
    return true;
}

}  // namespace vantrel
