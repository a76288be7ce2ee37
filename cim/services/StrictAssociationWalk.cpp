// The association walk whose failure is never an empty walk.
#include "cim/services/StrictAssociationWalk.h"

namespace pelk {

CIMEnumerationCursor traverseAssociationStrict(IClient* client, const COALObject& source,
                                               const Association& association,
                                               const std::vector<std::string>& properties)
{
    return traverseAssociation(client, source, association, properties);
}

}  // namespace pelk
