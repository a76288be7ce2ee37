// The software of a managed system: the record every output of a software
// identity goes through, and the split into all software and the software
// an installation service can update.
#pragma once

#include "cim/core/CIMHandle.h"
#include "cim/services/classes/CIM_SoftwareIdentity.h"

#include <optional>
#include <string>
#include <vector>

namespace pelk {

struct SoftwareRecord : CIM_SoftwareIdentitySnapshot {
    // "True" or "False"; absent with their flags.
    std::optional<std::string> IsLargeBuildNumberText;
    std::optional<std::string> IsEntityText;
};

SoftwareRecord makeSoftwareRecord(const CIM_SoftwareIdentitySnapshot& snapshot);

// One record per software identity, in enumeration order; none when the
// enumeration request failed.
std::optional<std::vector<SoftwareRecord>> listSoftwareRecords(IClient* client);

// The identities an installation service can update, in enumeration order
// (empty also when the enumeration failed). An error of the updatability
// test ends the walk and reaches the caller.
std::vector<CIMHandle<CIM_SoftwareIdentity>> listUpdatableSoftware(IClient* client);

struct SoftwareInventory {
    std::vector<SoftwareRecord> all;
    // A subset of `all`, in the same order.
    std::vector<SoftwareRecord> updatable;
};

// Both lists from one enumeration; none when it failed. An element whose
// updatability test fails stays in `all` only.
std::optional<SoftwareInventory> collectSoftwareInventory(IClient* client);

}  // namespace pelk
