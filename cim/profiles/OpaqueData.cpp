// Opaque data elements: walks, owner, identities by UserID and info records.
#include "cim/profiles/OpaqueData.h"

#include "cim/core/Associations.h"
#include "cim/core/SecondaryRead.h"
#include "cim/core/SnapshotTexts.h"
#include "cim/core/classes/CIM_Account.h"
#include "platform/sspi/NegotiateToken.h"
#include "wsman/PelkError.h"

#include <exception>

namespace pelk {

namespace {

// Follows associations between opaque data elements, their services, owner identities and
// accounts, and builds the output records from them. The constants describe one step each, and the
// cursor functions run that step from a given object. findAccountByUserID chains two of them, from
// element to identity to account, and makeOpaqueDataInfo uses it to add the owner to an element's
// snapshot. findIdentityByUserID goes the other way, from a UserID to an identity.
const Association kAffectingOpaqueDataServices{"CIM_ServiceAffectsElement", "CIM_OpaqueManagementDataService",
                                               "AffectedElement", "AffectingElement"};
// The last two texts are roles, first that of the object the walk starts from, then that of the
// object it looks for: the hosting system is the Antecedent, its service the Dependent. The order
// therefore fixes the direction of the walk.
const Association kHostedOpaqueDataServices{"CIM_HostedService", "CIM_OpaqueManagementDataService", "Antecedent",
                                            "Dependent"};
const Association kOpaqueDataOwners{"CIM_OpaqueManagementDataOwner", "CIM_Identity", "Target", "Subject"};
const Association kIdentityAccounts{"CIM_AssignedIdentity", "CIM_Account", "IdentityInfo", "ManagedElement"};

}  // namespace

CIMEnumerationCursor getAffectingOpaqueDataServices(IClient* client, const COALObject& element,
                                                    const std::vector<std::string>& properties)
{
    return traverseAssociation(client, element, kAffectingOpaqueDataServices, properties);
}

CIMEnumerationCursor getHostedOpaqueDataServices(IClient* client, const COALObject& system,
                                                 const std::vector<std::string>& properties)
{
    return traverseAssociation(client, system, kHostedOpaqueDataServices, properties);
}

CIMEnumerationCursor getOpaqueDataOwners(IClient* client, const COALObject& element,
                                         const std::vector<std::string>& properties)
{
    return traverseAssociation(client, element, kOpaqueDataOwners, properties);
}

CIMEnumerationCursor getIdentityAccounts(IClient* client, const COALObject& identity,
                                         const std::vector<std::string>& properties)
{
    return traverseAssociation(client, identity, kIdentityAccounts, properties);
}

// Takes the first owner identity and that identity's first account; further ones are not looked
// at. Each cursor is tested for its end before an object is taken from it, and both dead ends
// raise the same error.
std::string findAccountByUserID(const CIMHandle<CIM_OpaqueManagementData>& element)
{
    IClient* client = element->getClient();
    auto owners = getOpaqueDataOwners(client, *element, {});
    if (owners.isEnd()) {
        throw EFunctionNotSupported("Invalid Instance");
    }
    const CIM_Identity identity = owners.get<CIM_Identity>();
    // Only the UserID is asked for, so the account taken from this cursor should not be used for
    // other properties.
    auto accounts = getIdentityAccounts(client, identity, {"UserID"});
    if (accounts.isEnd()) {
        throw EFunctionNotSupported("Invalid Instance");
    }
    return getAccount(accounts).getStringProperty("UserID");
}

std::optional<CIM_Identity> findIdentityByUserID(IClient* client, const std::string& userId)
{
    for (auto accounts = CIM_Account::enumerate(client); !accounts.isEnd(); accounts.next()) {
        CIM_Account account = getAccount(accounts);
        if (account.readStringProperty("UserID") != userId) {
            continue;
        }
        auto identities = getAssignedIdentities(client, account, {});
        // The first matching account settles the answer. If it has no identity the result is none,
        // even if a later account with the same UserID has one.
        if (identities.isEnd()) {
            return std::nullopt;
        }
        return identities.get<CIM_Identity>();
    }
    return std::nullopt;
}

std::vector<std::string> connectionUserIDs(IClient& client)
{
    std::string user = client.getUser();
    // The credential cache is consulted only when the connection names no user itself; a user
    // given along with "gss" is kept.
    if (user.empty() && client.getAuthMethod() == "gss") {
        user = platform::defaultNegotiatePrincipal();
    }
    if (user.empty()) {
        return {};
    }
    std::vector<std::string> names{user};
    // The last "@" is the one that splits: "admin@REALM" gives "admin@REALM" and then "admin",
    // while "a@b@REALM" gives "a@b" as its second name. A text that starts with its only "@" adds
    // no second name, as that would be empty.
    const std::string::size_type realm = user.rfind('@');
    if (realm != std::string::npos && realm > 0) {
        names.push_back(user.substr(0, realm));
    }
    return names;
}

OpaqueDataInfo makeOpaqueDataInfo(const CIM_OpaqueManagementDataSnapshot& snapshot,
                                  const CIMHandle<CIM_OpaqueManagementData>* element)
{
    OpaqueDataInfo info;
    // Assigns only the inherited snapshot part; the texts added by OpaqueDataInfo are filled in
    // afterwards, for example "4096 bytes" for a size of 4096.
    static_cast<CIM_OpaqueManagementDataSnapshot&>(info) = snapshot;
    info.MaxSizeText = unitText(snapshot.MaxSize, " bytes");
    info.DataSizeText = unitText(snapshot.DataSize, " bytes");
    // Without an element no request is sent, and the owner stays absent.
    if (element != nullptr) {
        try {
            info.OwnerUserID = findAccountByUserID(*element);
        } catch (const std::exception& error) {
            // A missing owner is shown as such; an owner that could not be
            // read is not a missing one.
            if (readOutcome(error) == ReadOutcome::failed) {
                // Should this call return, the record is still handed back, without an owner.
                failedRead("CIM_Account", error);
            }
        }
    }
    return info;
}

std::optional<std::vector<OpaqueDataInfo>> collectOpaqueDataInfo(IClient* client)
{
    // Each element costs further requests beyond the listing, one walk to its identity and one to
    // the account, so the time grows with the number of elements.
    return collectClassRecords<CIM_OpaqueManagementData>(client, [](const CIMEnumerationCursor& cursor) {
        // The pointer passed on leads to this local handle, which is enough because
        // makeOpaqueDataInfo uses it only during the call.
        const auto element = CIM_OpaqueManagementData::fromObject(getOpaqueManagementData(cursor));
        return makeOpaqueDataInfo(element->snapshot(), &element);
    });
}

}  // namespace pelk
