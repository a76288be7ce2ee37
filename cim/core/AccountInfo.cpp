// Reading accounts with their roles, enabling, disabling and deleting them.
#include "cim/core/AccountInfo.h"

#include "cim/classes/CIM_Identity.h"
#include "cim/core/Associations.h"
#include "cim/core/CIMClassPattern.h"
#include "cim/core/ValueMaps.h"
#include "wsman/PelkError.h"

#include <exception>

namespace pelk {

namespace {

constexpr std::uint16_t kEnable = 2;
constexpr std::uint16_t kDisable = 3;

int changeState(const CIMHandle<CIM_Account>& account, std::uint16_t state)
{
    if (!account->hasRequestedStatesSupported()) {
        throw EFunctionNotSupported("CIM_Account::RequestStateChange Method not supported");
    }
    const std::uint32_t result = account->requestStateChange(state);
    if (result != 0) {
        throw EFunctionReturnedWithFailure("CIM_Account::RequestStateChange", requestStateChangeResultText(result),
                                           static_cast<int>(result));
    }
    return 0;
}

// The ElementName of every role of every identity of `account`; nothing when
// a step fails. `properties` narrows the role reads.
std::optional<std::vector<std::string>> roleNames(const COALObject& account,
                                                  const std::vector<std::string>& properties)
{
    try {
        std::vector<std::string> names;
        IClient* client = account.getClient();
        for (auto identities = getAssignedIdentities(client, account, {}); !identities.isEnd(); identities.next()) {
            const CIM_Identity identity = identities.getIdentity();
            for (auto roles = getIdentityRoles(identity.getClient(), identity, properties); !roles.isEnd();
                 roles.next()) {
                CIM_Role role = roles.getRole();
                names.push_back(role.getStringProperty("ElementName"));
            }
        }
        if (names.empty()) {
            return std::nullopt;
        }
        return names;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

int CIM_Account::enable(const CIMHandle<CIM_Account>& account) { return changeState(account, kEnable); }

int CIM_Account::disable(const CIMHandle<CIM_Account>& account) { return changeState(account, kDisable); }

AccountInfo makeAccountInfo(const CIM_AccountSnapshot& s, const CIMHandle<CIM_Account>* account)
{
    AccountInfo info;
    info.Name = s.Name;
    info.ElementName = s.ElementName;
    info.UserID = s.UserID;
    info.SystemName = s.SystemName;
    info.SystemCreationClassName = s.SystemCreationClassName;
    info.CreationClassName = s.CreationClassName;
    info.HealthState = s.HealthState;
    info.HealthStateText = s.HealthStateText;
    info.OperatingStatus = s.OperatingStatus;
    info.OperatingStatusText = s.OperatingStatusText;
    info.OperationalStatus = s.OperationalStatus;
    info.OperationalStatusTexts = s.OperationalStatusTexts;
    info.EnabledState = s.EnabledState;
    info.EnabledStateText = s.EnabledStateText;
    info.RequestedState = s.RequestedState;
    info.RequestedStateText = s.RequestedStateText;
    info.EnabledDefault = s.EnabledDefault;
    info.EnabledDefaultText = s.EnabledDefaultText;
    info.TimeOfLastStateChange = s.TimeOfLastStateChange;
    info.AvailableRequestedStates = s.AvailableRequestedStates;
    info.AvailableRequestedStatesTexts = s.AvailableRequestedStatesTexts;
    info.TransitioningToState = s.TransitioningToState;
    info.TransitioningToStateText = s.TransitioningToStateText;
    info.ObjectClass = s.ObjectClass;
    info.Descriptions = s.Descriptions;
    info.Host = s.Host;
    info.LocalityName = s.LocalityName;
    info.OrganizationName = s.OrganizationName;
    info.OU = s.OU;
    info.SeeAlso = s.SeeAlso;
    info.UserCertificate = s.UserCertificate;
    info.UserPassword = s.UserPassword;
    info.UserPasswordEncryptionAlgorithm = s.UserPasswordEncryptionAlgorithm;
    info.UserPasswordEncryptionAlgorithmText = s.UserPasswordEncryptionAlgorithmText;
    info.OtherUserPasswordEncryptionAlgorithm = s.OtherUserPasswordEncryptionAlgorithm;
    info.ComplexPasswordRulesEnforced = s.ComplexPasswordRulesEnforced;
    info.ComplexPasswordRulesEnforcedTexts = s.ComplexPasswordRulesEnforcedTexts;
    info.UserPasswordEncoding = s.UserPasswordEncoding;
    info.UserPasswordEncodingText = s.UserPasswordEncodingText;
    info.InactivityTimeout = s.InactivityTimeout;
    info.LastLogin = s.LastLogin;
    info.MaximumSuccessiveLoginFailures = s.MaximumSuccessiveLoginFailures;
    info.PasswordExpiration = s.PasswordExpiration;
    info.PasswordHistoryDepth = s.PasswordHistoryDepth;
    if (account != nullptr && !account->empty()) {
        info.Roles = roleNames(**account, {});
    }
    return info;
}

std::optional<std::vector<AccountInfo>> collectAccountInfo(IClient* client)
{
    CCIMObjectPath path(client->getNamespace(), CIM_Account::cimClassName);
    auto result = client->tryEnumerateInstances(path, 0, {});
    if (!result) {
        return std::nullopt;
    }
    std::vector<AccountInfo> records;
    for (auto cursor = CIMEnumerationCursor(std::move(*result), client, {}); !cursor.isEnd(); cursor.next()) {
        CIM_Account account = cursor.getAccount();
        account.clearPropertyList(false);
        AccountInfo info = makeAccountInfo(account.snapshot(), nullptr);
        info.Roles = roleNames(account, {"ElementName", "Name"});
        records.push_back(std::move(info));
    }
    return records;
}

std::vector<CIMHandle<CIM_Role>> getAccountRoles(const CIMHandle<CIM_Account>& account)
{
    IClient* client = account->getClient();
    std::vector<CIMHandle<CIM_Role>> roles;
    for (auto identities = getAssignedIdentities(client, *account, {}); !identities.isEnd(); identities.next()) {
        const CIM_Identity identity = identities.getIdentity();
        for (auto cursor = getIdentityRoles(identity.getClient(), identity, {}); !cursor.isEnd(); cursor.next()) {
            roles.push_back(CIM_Role::fromObject(cursor.getRole()));
        }
    }
    return roles;
}

void deleteInstance(const COALObject& object)
{
    IClient* client = object.getClient();
    client->deleteInstance(object.getObjectPath());
}

}  // namespace pelk
