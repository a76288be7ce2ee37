// The capability lookup of a physical element.
#include "cim/hardware/PhysicalAssetCapabilities.h"

#include "cim/core/Associations.h"
#include "cim/core/SecondaryRead.h"

namespace pelk {

namespace {

// Looks up the capabilities instance tied to a physical element by traversing one association, and
// returns the snapshot of the first result. The whole lookup runs inside readOrNothing, so an
// error in it is treated as a failed secondary read under the result class name.
const Association kAssetCapabilities{"CIM_ElementCapabilities", "CIM_PhysicalAssetCapabilities", "ManagedElement",
                                     "Capabilities"};

}  // namespace

std::optional<CIM_PhysicalAssetCapabilitiesSnapshot> getPhysicalAssetCapabilities(
    const CIM_PhysicalElement& element, const std::vector<std::string>& properties)
{
    IClient* client = element.getClient();
    return readOrNothing(kAssetCapabilities.resultClass,
                         [&]() -> std::optional<CIM_PhysicalAssetCapabilitiesSnapshot> {
                             CIMEnumerationCursor cursor =
                                 traverseAssociation(client, element, kAssetCapabilities, properties);
                             if (cursor.isEnd()) {
                                 return std::nullopt;
                             }
                             // This is the overload taking a cursor, not recursion; the cursor is
                             // never advanced, so later instances are ignored.
                             return getPhysicalAssetCapabilities(cursor).snapshot();
                         });
}

}  // namespace pelk
