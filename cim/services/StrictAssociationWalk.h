// The association walk of callers that must tell "nothing associated" from
// "the managed system did not answer": now the rule of every walk
// (traverseAssociation, SecondaryRead.h), kept under this name for them.
#pragma once

#include "cim/core/Associations.h"

#include <string>
#include <vector>

namespace pelk {

// traverseAssociation: the end cursor for an association the system does
// not have, a failed read (noted in the open log, or raised) for one that
// could not be read.
CIMEnumerationCursor traverseAssociationStrict(IClient* client, const COALObject& source,
                                               const Association& association,
                                               const std::vector<std::string>& properties);

}  // namespace pelk
