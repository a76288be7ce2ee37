// The physical asset wrapper and the listing of every physical element.
#include "cim/hardware/PhysicalAsset.h"

#include "cim/core/CIMClassPattern.h"

#include <memory>
#include <stdexcept>

namespace pelk {

// Holds a copy of one physical element and lists the enumerated ones as records. Both listing
// overloads end in the one with a capability list, which wraps each element in a temporary asset
// and passes its snapshot, the asset and the list to makeAssetInfo.
CPhysicalAsset::CPhysicalAsset(const CIM_PhysicalElement& element)
    : element_(std::make_unique<CIM_PhysicalElement>(element))
{
}

CIM_PhysicalElementSnapshot CPhysicalAsset::snapshot() const
{
    if (element_.empty()) {
        throw std::logic_error("CPhysicalAsset holds no element");
    }
    return element_->snapshot();
}

std::optional<std::vector<PhysicalAssetInfo>> CPhysicalAsset::enumerateSnapshots(IClient* client)
{
    return enumerateSnapshots(client, nullptr);
}

std::optional<std::vector<PhysicalAssetInfo>> CPhysicalAsset::enumerateSnapshots(
    IClient* client, const std::vector<CIM_PhysicalAssetCapabilitiesSnapshot>* capabilities)
{
    // Only the pointer is captured, so the caller's list must stay alive until the listing
    // returns.
    return collectClassRecords<CIM_PhysicalElement>(client, [capabilities](const CIMEnumerationCursor& cursor) {
        const CPhysicalAsset asset(getPhysicalElement(cursor));
        return makeAssetInfo(asset.snapshot(), &asset, capabilities);
    });
}

}  // namespace pelk
