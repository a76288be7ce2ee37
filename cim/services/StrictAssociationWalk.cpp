// The association walk whose path request may fail aloud.
#include "cim/services/StrictAssociationWalk.h"

#include "cim/core/CIMKeyHolder.h"

namespace pelk {

CIMEnumerationCursor traverseAssociationStrict(IClient* client, const COALObject& source,
                                               const Association& association,
                                               const std::vector<std::string>& properties)
{
    const CCIMObjectPath path = source.getObjectPath();
    auto instances = client->tryAssociators(path, association.associationClass, association.resultClass,
                                            association.role, association.resultRole, 0, properties);
    if (instances) {
        return CIMEnumerationCursor(*instances, client, properties);
    }
    CIMKeyHolder<CCIMObjectPath> names(client->associatorNames(path, association.associationClass,
                                                               association.resultClass, association.role,
                                                               association.resultRole));
    if (names.atEnd() || names.key() == nullptr) {
        return CIMEnumerationCursor::end();
    }
    return CIMEnumerationCursor(names.share(), client, properties);
}

}  // namespace pelk
