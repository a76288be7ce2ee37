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

// The records of the identities an installation service can update, from
// their own enumeration; none when it failed. An identity whose updatability
// the system lacks the classes to tell is not updatable; a test that failed
// raises, so that it never passes for "not updatable".
std::optional<std::vector<SoftwareRecord>> listUpdatableSoftwareRecords(IClient* client);

}  // namespace pelk
