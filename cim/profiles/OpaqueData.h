// Opaque management data elements as the command layer sees them: the walks
// from an element to its service and its owner and from a system to its
// service, the owner's UserID, the account identity of a UserID, and the
// info record of one element.
#pragma once

#include "cim/core/CIMEnumerationCursor.h"
#include "cim/core/classes/CIM_ComputerSystem.h"
#include "cim/core/classes/CIM_Identity.h"
#include "cim/profiles/classes/CIM_OpaqueManagementData.h"
#include "cim/profiles/classes/CIM_OpaqueManagementDataService.h"

#include <optional>
#include <string>
#include <vector>

namespace pelk {

// The association walks (instances first, paths as the fallback; a refused
// request gives the end cursor).
CIMEnumerationCursor getAffectingOpaqueDataServices(IClient* client, const COALObject& element,
                                                    const std::vector<std::string>& properties);
CIMEnumerationCursor getHostedOpaqueDataServices(IClient* client, const COALObject& system,
                                                 const std::vector<std::string>& properties);
CIMEnumerationCursor getOpaqueDataOwners(IClient* client, const COALObject& element,
                                         const std::vector<std::string>& properties);
CIMEnumerationCursor getIdentityAccounts(IClient* client, const COALObject& identity,
                                         const std::vector<std::string>& properties);

// The UserID of the account that owns the element. EFunctionNotSupported
// "Invalid Instance" when the element has no owner identity or the identity
// no account; std::logic_error without a client; transport and CIM errors pass.
std::string findAccountByUserID(const CIMHandle<CIM_OpaqueManagementData>& element);

// The identity of the account whose UserID equals `userId` exactly (case
// counts): the first such account in enumeration order, its first assigned
// identity. None when no account matches or it has no identity.
std::optional<CIM_Identity> findIdentityByUserID(IClient* client, const std::string& userId);

// The UserIDs that may stand for the user the connection authenticated as,
// in the order to try them: the connection's user; for Negotiate ("gss")
// without one, the Kerberos principal of the credential cache; a principal
// "name@REALM" is followed by its bare name.
std::vector<std::string> connectionUserIDs(IClient& client);

// One element for output: its snapshot, the sizes as "<n> bytes" texts and the
// owner's UserID.
struct OpaqueDataInfo : CIM_OpaqueManagementDataSnapshot {
    // Absent with their values.
    std::optional<std::string> MaxSizeText;
    std::optional<std::string> DataSizeText;
    // Absent without an element, or when the owner cannot be found.
    std::optional<std::string> OwnerUserID;
};

// The record of a snapshot; with an element, its owner too (absent when the
// element has none; an owner that could not be read is a failed read,
// SecondaryRead.h).
OpaqueDataInfo makeOpaqueDataInfo(const CIM_OpaqueManagementDataSnapshot& snapshot,
                                  const CIMHandle<CIM_OpaqueManagementData>* element);

// One record per element in enumeration order, each with its owner; none
// when the enumeration gives no result. What fails after it raises (no
// shortened list).
std::optional<std::vector<OpaqueDataInfo>> collectOpaqueDataInfo(IClient* client);

}  // namespace pelk
