// The association walk of callers that must tell "nothing associated" from
// "the managed system did not answer": the instance request first (its
// failure raises nothing), then the path request, whose failure reaches the
// caller.
#pragma once

#include "cim/core/Associations.h"

#include <string>
#include <vector>

namespace pelk {

// An instance cursor over the associators answer, even an empty one; without
// one, a path cursor over the associator names (each element fetched with
// `properties` when read), or the end cursor when the names answer is empty.
// The path request's ECIMError or EConnectionFailed passes.
CIMEnumerationCursor traverseAssociationStrict(IClient* client, const COALObject& source,
                                               const Association& association,
                                               const std::vector<std::string>& properties);

}  // namespace pelk
