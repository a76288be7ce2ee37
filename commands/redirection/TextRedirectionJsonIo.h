// The textredirection target: show, activate, disable, start and starttcr on
// the access point the path word selects. With JSON output every flow
// answers with records; in text mode start and starttcr run the terminal
// program through CTextRedirectionExec.
#pragma once

#include "cim/services/TextRedirection.h"
#include "commands/TargetJsonIo.h"
#include "commands/TargetStep.h"
#include "core/TargetVocabulary.h"

#include <cstdint>

namespace vantrel {

struct RebootReport;

class CTextRedirectionJsonIo : public CTargetJsonIo {
public:
    CTextRedirectionJsonIo(pelk::TextRedirectionHolder context, std::int32_t instance);

    int executeThis() override;
    int activate();
    int disable();
    int start();
    int startTcr();
    int connect(std::int32_t instance);

private:
    int show();
    // Reboots the managed system, each refusal and the failure as results of
    // their own; 0 or -1. `report` tells whether a power change's answer was lost.
    int rebootSilently(RebootReport& report);

    pelk::TextRedirectionHolder context_;
    std::int32_t instance_;
};

// The root's open step of a textredirection path word and "enumerate textredirection".
int openTextRedirectionTarget(const TargetStep& step);
int enumerateTextRedirections(TargetType type);

}  // namespace vantrel
