// The mediaredirection target: show, enable and disable on the access point
// the path word selects. No session is started here.
#pragma once

#include "cim/profiles/MediaRedirection.h"
#include "commands/TargetJsonIo.h"
#include "commands/TargetStep.h"
#include "core/TargetVocabulary.h"

#include <cstdint>

namespace vantrel {

class CMediaRedirectionJsonIo : public CTargetJsonIo {
public:
    CMediaRedirectionJsonIo(pelk::MediaRedirectionHandle handle, std::int32_t instance);

    int executeThis() override;
    int enable() { return changeState(2, "CIM_MediaRedirectionSAP::enable"); }
    int disable() { return changeState(3, "CIM_MediaRedirectionSAP::disable"); }

private:
    int changeState(std::uint16_t state, const char* name);

    pelk::MediaRedirectionHandle mediaHandle_;
    std::int32_t instance_;
};

int openMediaRedirectionTarget(const TargetStep& step);
int enumerateMediaRedirections(TargetType type);

}  // namespace vantrel
