// The usbredirection target: show, activate, disable, startvmr, startusbr and
// startbiosusbr on the access point the path word selects.
#pragma once

#include "cim/services/USBRedirection.h"
#include "commands/TargetJsonIo.h"
#include "commands/TargetStep.h"
#include "core/TargetVocabulary.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

class CUSBRedirectionJsonIo : public CTargetJsonIo {
public:
    CUSBRedirectionJsonIo(pelk::USBRedirectionSAPHolderPtr holder, std::int32_t instance);

    int executeThis() override;
    int activate();
    int disable();
    int startVmr(const std::vector<std::string>& words);

private:
    int show();
    int startSession(const std::vector<std::string>& words, bool bios);

    pelk::USBRedirectionSAPHolderPtr sapHolder_;
    std::int32_t instance_;
};

// The root's open step of a usbredirection path word and "enumerate usbredirection".
int openUSBRedirectionTarget(const TargetStep& step);
int enumerateUSBRedirections(TargetType type);

}  // namespace vantrel
