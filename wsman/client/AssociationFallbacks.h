// Associations computed on the client, for systems that refuse the
// association filter: the association class is enumerated and each of its
// instances examined.
#pragma once

#include "wsman/client/ClientOperations.h"

namespace pelk {

// Associated instances (or, with `names`, their paths) of `source`. Every
// text must be given. Status 0, 1 when the result cannot be made, or the
// status of the association class's enumeration when that failed (so a
// failed listing never reads as an association without instances).
CMPIPtr<CMPIEnumeration> associatorsByEnumeration(NativeClient& client, const CMPIObjectPath& source,
                                                  const char* assocClass, const char* resultClass, const char* role,
                                                  const char* resultRole, bool names, CMPIStatus* rc);

// Association instances (or their paths) whose `role` end is `source`.
CMPIPtr<CMPIEnumeration> referencesByEnumeration(NativeClient& client, const CMPIObjectPath& source,
                                                 const char* assocClass, const char* role, bool names,
                                                 CMPIStatus* rc);

}  // namespace pelk
