// One physical element of the managed system as the command layer holds it,
// and the listing of every physical element as PhysicalAssetInfo records.
#pragma once

#include "cim/core/CIMHandle.h"
#include "cim/core/classes/CIM_PhysicalElement.h"
#include "cim/hardware/PhysicalAssetInfo.h"
#include "cim/hardware/classes/CIM_PhysicalAssetCapabilities.h"

#include <optional>
#include <vector>

namespace pelk {

class CPhysicalAsset {
public:
    // Holds its own copy of the element (same client and instance).
    explicit CPhysicalAsset(const CIM_PhysicalElement& element);
    CPhysicalAsset(const CPhysicalAsset&) = default;
    CPhysicalAsset& operator=(const CPhysicalAsset&) = default;
    CPhysicalAsset(CPhysicalAsset&&) noexcept = default;
    CPhysicalAsset& operator=(CPhysicalAsset&&) noexcept = default;
    virtual ~CPhysicalAsset() = default;

    // The held element; null for an asset that holds none.
    const CIM_PhysicalElement* element() const { return element_.get(); }

    // The element's record; no request. std::logic_error for an asset that
    // holds no element.
    CIM_PhysicalElementSnapshot snapshot() const;

    // The record of `element`: the common fields, then, with an asset, the
    // fields of the subclass its CreationClassName names (read from the
    // asset's element, no request) and FRUInfoSupported from the first of
    // `capabilities` or, without any, from the element's own capabilities.
    static PhysicalAssetInfo makeAssetInfo(const CIM_PhysicalElementSnapshot& element, const CPhysicalAsset* asset,
                                           const std::vector<CIM_PhysicalAssetCapabilitiesSnapshot>* capabilities);

    // One record per physical element, in enumeration order; none when the
    // enumeration request failed. Each element's own capabilities are looked
    // up, unless `capabilities` is given and not empty: then its first entry
    // counts for every element.
    static std::optional<std::vector<PhysicalAssetInfo>> enumerateSnapshots(IClient* client);
    static std::optional<std::vector<PhysicalAssetInfo>> enumerateSnapshots(
        IClient* client, const std::vector<CIM_PhysicalAssetCapabilitiesSnapshot>* capabilities);

private:
    CIMHandle<CIM_PhysicalElement> element_;
};

}  // namespace pelk
