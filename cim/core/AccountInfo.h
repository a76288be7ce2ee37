// The accounts of a managed system as the commands show them: the account
// record with the names of its roles, and the reads and state changes of
// single accounts.
#pragma once

#include "cim/classes/CIM_Account.h"
#include "cim/classes/CIM_Role.h"
#include "cim/core/CIMHandle.h"

#include <optional>
#include <string>
#include <vector>

namespace pelk {

struct AccountInfo {
    std::optional<std::string> Name;
    std::optional<std::string> ElementName;
    std::optional<std::string> UserID;
    std::optional<std::string> SystemName;
    std::optional<std::string> SystemCreationClassName;
    std::optional<std::string> CreationClassName;
    std::optional<std::uint16_t> HealthState;
    std::optional<std::string> HealthStateText;
    std::optional<std::uint16_t> OperatingStatus;
    std::optional<std::string> OperatingStatusText;
    std::optional<std::vector<std::uint16_t>> OperationalStatus;
    std::optional<std::vector<std::string>> OperationalStatusTexts;
    std::optional<std::uint16_t> EnabledState;
    std::optional<std::string> EnabledStateText;
    std::optional<std::uint16_t> RequestedState;
    std::optional<std::string> RequestedStateText;
    std::optional<std::uint16_t> EnabledDefault;
    std::optional<std::string> EnabledDefaultText;
    std::optional<CCIMDateTime> TimeOfLastStateChange;
    std::optional<std::vector<std::uint16_t>> AvailableRequestedStates;
    std::optional<std::vector<std::string>> AvailableRequestedStatesTexts;
    std::optional<std::uint16_t> TransitioningToState;
    std::optional<std::string> TransitioningToStateText;
    std::optional<std::vector<std::string>> ObjectClass;
    std::optional<std::vector<std::string>> Descriptions;
    std::optional<std::vector<std::string>> Host;
    std::optional<std::vector<std::string>> LocalityName;
    std::optional<std::vector<std::string>> OrganizationName;
    std::optional<std::vector<std::string>> OU;
    std::optional<std::vector<std::string>> SeeAlso;
    std::optional<std::vector<std::string>> UserCertificate;
    std::optional<std::vector<std::string>> UserPassword;
    std::optional<std::uint16_t> UserPasswordEncryptionAlgorithm;
    std::optional<std::string> UserPasswordEncryptionAlgorithmText;
    std::optional<std::string> OtherUserPasswordEncryptionAlgorithm;
    std::optional<std::vector<std::uint16_t>> ComplexPasswordRulesEnforced;
    std::optional<std::vector<std::string>> ComplexPasswordRulesEnforcedTexts;
    std::optional<std::uint32_t> UserPasswordEncoding;
    std::optional<std::string> UserPasswordEncodingText;
    std::optional<CCIMDateTime> InactivityTimeout;
    std::optional<CCIMDateTime> LastLogin;
    std::optional<std::uint16_t> MaximumSuccessiveLoginFailures;
    std::optional<CCIMDateTime> PasswordExpiration;
    std::optional<std::uint16_t> PasswordHistoryDepth;
    // The ElementName of each role of the account; absent when none was found.
    std::optional<std::vector<std::string>> Roles;
};

// The record of a snapshot; with a handle, also the names of the account's
// roles (a failing role walk leaves Roles absent, without a message).
AccountInfo makeAccountInfo(const CIM_AccountSnapshot& snapshot, const CIMHandle<CIM_Account>* account);

// One record per account in enumeration order, each with its roles; no value
// when the enumeration request failed.
std::optional<std::vector<AccountInfo>> collectAccountInfo(IClient* client);

// The roles of every identity of the account, in walk order (a role reached
// through two identities is listed twice). Errors raise.
std::vector<CIMHandle<CIM_Role>> getAccountRoles(const CIMHandle<CIM_Account>& account);

// Deletes the instance the handle's object holds (WS-Transfer Delete). The
// handle is left as it is. std::logic_error without a client; client errors pass.
void deleteInstance(const COALObject& object);
template <class T, class Members>
void deleteInstance(const CIMHandle<T, Members>& handle)
{
    deleteInstance(static_cast<const COALObject&>(*handle));
}

}  // namespace pelk
