// New passwords, role assignment and removal, and account creation.
#include "cim/core/AccountChanges.h"

#include "cim/core/Associations.h"
#include "cim/core/CIMClassPattern.h"
#include "cim/core/MethodCalls.h"
#include "cim/core/RoleMethods.h"
#include "cim/core/SecondaryRead.h"
#include "cim/core/ValueBuilders.h"
#include "cim/core/ValueMaps.h"
#include "cim/core/classes/CIM_AccountManagementCapabilities.h"
#include "cim/core/classes/CIM_AccountManagementService.h"
#include "cim/core/classes/CIM_Identity.h"
#include "cim/core/classes/CIM_Role.h"
#include "wsman/CIMArrayBuilders.h"
#include "wsman/PelkError.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>

namespace pelk {

namespace {

// The class URI for both the rebuilt path of an existing account and the template of a new one, so
// the two address CIM_Account alike.
constexpr const char* kAccountUri = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/CIM_Account";
constexpr int kInvalidRoleName = 10;
constexpr int kAssignRoleFailed = 19;
constexpr std::uint16_t kOperationCreate = 2;

// Reads one key as a name and value pair ready for insertion into a key map. An exception while
// reading it becomes an empty result, so rebuiltAccount leaves that key out and goes on with the
// others.
std::optional<std::pair<std::string, CCIMData>> readKey(const CCIMObjectPath& path, const std::string& name)
{
    try {
        CCIMPropertyValue value = path.getKey(name);
        return std::make_pair(name, value.validData());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A client-side instance of `path` carrying the properties of `source`.
CCIMInstance withPath(const CCIMInstance& source, const CCIMObjectPath& path)
{
    CCIMInstance copy(path);
    const CMPICount count = source.getPropertyCount();
    for (CMPICount i = 0; i < count; ++i) {
        std::string name;
        const CCIMPropertyValue value = source.getPropertyAt(i, name);
        // A property without a usable value is left out of the copy altogether, not set to an
        // empty one.
        if (isUsableState(value.state())) {
            copy.setProperty(name, value.data());
        }
    }
    return copy;
}

// The account's path rebuilt with the keys of the class; nothing when it fails.
std::optional<CIM_Account> rebuiltAccount(const CIM_Account& account)
{
    try {
        const CCIMObjectPath current = account.getObjectPath();
        std::map<std::string, CCIMData> keys;
        // A key that cannot be read is skipped, so the rebuilt path may carry fewer than these
        // three. CreationClassName is not read from the account: it is fixed below.
        for (const char* name : {"Name", "SystemName", "SystemCreationClassName"}) {
            if (auto key = readKey(current, name)) {
                keys.insert(std::move(*key));
            }
        }
        keys.emplace("CreationClassName", CCIMData::fromString("CIM_Account"));
        CCIMObjectPath path(current.getNameSpace(), kAccountUri, keys);
        CIM_Account rebuilt(withPath(account.instance(), path));
        // The rebuilt object needs the client of the old one, since modifyAccount takes its client
        // from the handle after the swap.
        rebuilt.initialize(account.getClient());
        rebuilt.clearPropertyList(false);
        return rebuilt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The first identity of the account; EPELKError 19 when it has none, since
// a role change that cannot be made must not look like one that was made.
// A walk that failed raises: it is no account without an identity.
CIM_Identity firstIdentity(const CIM_Account& account)
{
    // Has to be in place before the walk starts, so that a failed walk does not reach the isEnd
    // test as an empty one.
    RaisingReads raising;
    auto identities = getAssignedIdentities(account.getClient(), account, {});
    if (identities.isEnd()) {
        // Comes before the throw: if it raises, its error takes the place of the claim that the
        // account has no identity.
        raiseNotedFailure();
        throw EPELKError(kAssignRoleFailed, "The account has no identity to carry roles");
    }
    return getIdentity(identities);
}

// The roles the identity holds now. The change sends the whole list, so a
// walk that failed raises: taken for no roles, it would strip them all.
std::vector<CIM_Role> identityRoles(const CIM_Identity& identity)
{
    RaisingReads raising;
    std::vector<CIM_Role> roles;
    for (auto cursor = getIdentityRoles(identity.getClient(), identity, {"ElementName"}); !cursor.isEnd();
         cursor.next()) {
        roles.push_back(getRole(cursor));
    }
    return roles;
}

// Names are compared whole and case-sensitively: "admin" does not match "Admin".
bool contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Shared last step of assignRoles and removeRoles. `roles` is the full set the identity shall hold
// afterwards, not a difference, so a caller must include the roles that stay. `operation` is the
// name reported when the service is missing.
void sendRoles(const CIM_Account& account, const CIM_Identity& identity, const std::vector<CIM_Role>& roles,
               const char* operation)
{
    // An empty placeholder that findRoleBasedAuthorizationService overwrites; it must not be used
    // when that returns false.
    CIM_RoleBasedAuthorizationService service{CCIMInstance(nullptr, false)};
    if (!findRoleBasedAuthorizationService(account, service)) {
        throwNotSupported(operation);
    }
    const std::uint32_t result = invokeAssignRoles(service, identity, roles, {}, {});
    if (result != 0) {
        throw EFunctionReturnedWithFailure("CIM_RoleBasedAuthorizationService::AssignRoles",
                                           assignRolesResultText(result), static_cast<int>(result));
    }
}

}  // namespace

std::string encodeOctetString(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    char length[9];
    // The 4 added to the text's size matches the four bytes that the eight length digits
    // themselves stand for. For "ab" the size is 2, the length 6, and the result "0x000000066162".
    std::snprintf(length, sizeof length, "%08zX", text.size() + 4);
    std::string encoded = std::string("0x") + length;
    for (const char c : text) {
        // Going through unsigned char keeps the index within 0 to 15; a negative char shifted
        // right would index before the table.
        const auto byte = static_cast<unsigned char>(c);
        encoded += kHex[byte >> 4];
        encoded += kHex[byte & 0x0F];
    }
    return encoded;
}

void modifyAccount(CIMHandle<CIM_Account>& account, const platform::Secret& password)
{
    // The result is dropped: the call is there to raise when the account has no client. Inside
    // rebuiltAccount the same exception would be caught and taken for a failed rebuild.
    account->getClient();
    if (auto rebuilt = rebuiltAccount(*account)) {
        // From here on the caller's handle holds the rebuilt account, and it keeps it even if the
        // write below fails.
        account.reset(std::make_unique<CIM_Account>(std::move(*rebuilt)));
    }
    const platform::Secret encoded(encodeOctetString(password.reveal()));
    // Stands before the write, so that if it raises, the password on the system has not been
    // touched.
    raiseUnreportedFailure();
    // The encoded text goes out as an array of one string, while createAccount puts it into its
    // template as a plain string.
    account->getClient()->setProperty(account->getObjectPath(), "UserPassword",
                                      CCIMData::fromArray(makeCIMStringArray({CCIMString(encoded.revealText())})));
}

// Looks up the wanted roles first, then adds the ones already held, and sends the union in one
// call. With "User" held and "Admin" wanted, the list sent is Admin, User. A name that matches no
// role is passed over as long as another name matches.
void assignRoles(const CIMHandle<CIM_Account>& account, const std::vector<std::string>& names)
{
    IClient* client = account->getClient();
    const CIM_Identity identity = firstIdentity(*account);
    std::vector<CIM_Role> roles;
    for (auto cursor = enumerateReadableClassInstances(client, {"ElementName"}, emptyObjectPath(), CIM_Role::cimClassName);
         !cursor.isEnd(); cursor.next()) {
        CIM_Role role = getRole(cursor);
        const std::string name = role.getStringProperty("ElementName");
        for (const std::string& wanted : names) {
            if (wanted == name) {
                roles.push_back(role);
            }
        }
    }
    // Checked before the held roles are merged in; afterwards the list could be non-empty although
    // no name matched.
    if (roles.empty()) {
        raiseNotedFailure();
        throw EPELKError(kInvalidRoleName);
    }
    // Names already in the list to send, so that a role both wanted and held is not added a second
    // time by the loop below.
    std::vector<std::string> held;
    for (CIM_Role& role : roles) {
        held.push_back(role.getStringProperty("ElementName"));
    }
    for (CIM_Role& current : identityRoles(identity)) {
        const std::string name = current.getStringProperty("ElementName");
        if (!contains(held, name)) {
            held.push_back(name);
            roles.push_back(current);
        }
    }
    sendRoles(*account, identity, roles, "assignRoles");
}

// Sends what is left of the identity's roles after the named ones are taken out. With Admin and
// User held and "Admin" named, the list sent is User. Names the identity does not hold are ignored
// if at least one other matches.
void removeRoles(const CIMHandle<CIM_Account>& account, const std::vector<std::string>& names)
{
    account->getClient();
    const CIM_Identity identity = firstIdentity(*account);
    std::vector<CIM_Role> kept;
    bool matched = false;
    for (CIM_Role& current : identityRoles(identity)) {
        if (contains(names, current.getStringProperty("ElementName"))) {
            matched = true;
        } else {
            kept.push_back(current);
        }
    }
    // `kept` cannot tell this case: it is also empty when every held role was named, which is a
    // valid removal that sends an empty list.
    if (!matched) {
        raiseNotedFailure();
        throw EPELKError(kInvalidRoleName);
    }
    sendRoles(*account, identity, kept, "removeRoles");
}

bool findRoleBasedAuthorizationService(const COALObject& object, CIM_RoleBasedAuthorizationService& service)
{
    IClient* client = object.getClient();
    auto cursor = enumerateReadableClassInstances(client, {}, emptyObjectPath(),
                                                  CIM_RoleBasedAuthorizationService::cimClassName);
    // On false, `service` is left as the caller passed it.
    if (cursor.isEnd()) {
        return false;
    }
    service = getRoleBasedAuthorizationService(cursor);
    return true;
}

std::optional<CCIMInstance> enumerateAccountManagementServices(const COALObject& object)
{
    return firstInstanceOf<CIM_AccountManagementService>(object.getClient());
}

// Finds the management service of the system, then its capabilities, builds the account as a
// template instance and hands it to CreateAccount. A missing service, missing capabilities and a
// capability list without the create operation are all reported as "createUser" not supported, and
// nothing is created before these checks have passed.
void CIM_AccountManagementService::createAccount(const CIMHandle<CIM_ComputerSystem>& system,
                                                 const std::string& userId, const platform::Secret& password,
                                                 const std::string& organizationName)
{
    IClient* client = system->getClient();
    auto services = getAccountManagementServices(client, *system, {});
    if (services.isEnd()) {
        throwNotSupported("createUser");
    }
    CIM_AccountManagementService service = getAccountManagementService(services);
    // Only OperationsSupported is requested, as it is the one property read from the capabilities
    // below.
    auto capabilities = getAccountManagementCapabilities(client, service, {"OperationsSupported"});
    if (capabilities.isEnd()) {
        throwNotSupported("createUser");
    }
    CIM_AccountManagementCapabilities capability = getAccountManagementCapabilities(capabilities);

    CCIMInstance account{CCIMObjectPath("", kAccountUri)};
    const platform::Secret encoded(encodeOctetString(password.reveal()));
    // The user ID serves as ElementName, Name and UserID at once. The two System values are copied
    // from the system's own instance; an exception from reading either ends the call before
    // anything is sent.
    const std::vector<std::pair<const char*, std::string>> values = {
        {"CreationClassName", "CIM_Account"},
        {"ElementName", userId},
        {"EnabledState", "2"},
        {"Name", userId},
        {"OrganizationName", organizationName},
        {"RequestedState", "2"},
        {"SystemCreationClassName", system->instance().getProperty("CreationClassName").validData().toString()},
        {"SystemName", system->instance().getProperty("Name").validData().toString()},
        {"UserID", userId},
    };
    for (const auto& [name, value] : values) {
        account.setProperty(name, CCIMData::fromString(value));
    }
    // Set apart from `values`, so that list of plain strings does not hold the encoded password.
    account.setProperty("UserPassword", CCIMData::fromString(encoded.revealText()));
    CCIMData accountTemplate = instanceData(account);

    const std::vector<std::uint16_t> operations = capability.getUint16ArrayProperty("OperationsSupported");
    if (std::find(operations.begin(), operations.end(), kOperationCreate) == operations.end()) {
        throwNotSupported("createUser");
    }
    CCIMArgument in;
    CCIMArgument out;
    in.addArg("System", CCIMData::fromObjectPath(system->getObjectPath()));
    in.addArg("AccountTemplate", accountTemplate);
    // Success is judged by the return code alone; the out arguments are not looked at.
    const std::uint32_t result = invokeMethod(client, service.getObjectPath(), "CreateAccount", in, &out);
    if (result != 0) {
        throw EFunctionReturnedWithFailure("CIM_AccountManagementService::CreateAccount",
                                           createAccountResultText(result), static_cast<int>(result));
    }
}

}  // namespace pelk
