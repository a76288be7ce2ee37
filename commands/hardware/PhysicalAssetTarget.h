// The "asset" target: one physical element of the managed system, reached
// from the root (asset[n]) or below a device or system it belongs to. Its
// only word is "show".
#pragma once

#include "cim/hardware/PhysicalAsset.h"
#include "commands/SubTargetWalk.h"
#include "commands/TargetJsonIo.h"
#include "commands/TargetStep.h"
#include "core/TargetVocabulary.h"

#include <cstdint>
#include <vector>

namespace vantrel {

class CPhysicalAssetJsonIo : public CTargetJsonIo {
public:
    explicit CPhysicalAssetJsonIo(const pelk::CPhysicalAsset& asset) : asset_(asset) {}
    // show.
    int executeThis() override;

private:
    pelk::CPhysicalAsset asset_;
};

// The physical element(s) the cursor gives at `index` (-2: every one), each
// in its own asset; an element that fails to read is reported and skipped.
std::vector<pelk::CPhysicalAsset> buildPhysicalAssets(const CCmdOption& options, pelk::CIMEnumerationCursor cursor,
                                                      std::int32_t index);

// The asset sub-target below a device: the physical elements that `walk`
// (client, device) finds, which realise the device.
template <class Device, class Walk>
SubTargetOpen openAssetBelow(const pelk::CIMHandle<Device>& device, Walk walk)
{
    return [&device, walk](const TargetStep& step) {
        return openTarget<CPhysicalAssetJsonIo>(
            step, [&device, walk](pelk::IClient* client) { return walk(client, device); }, buildPhysicalAssets);
    };
}

// The root's open step of an asset path word and "enumerate asset".
int openAssetTarget(const TargetStep& step);
int enumerateAssets(TargetType type);

}  // namespace vantrel
