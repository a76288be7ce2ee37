// The "bios" target: one BIOS element of the managed system, shown with the
// system's BIOS attributes, and the setting of one attribute.
#pragma once

#include "cim/profiles/classes/CIM_BIOSElement.h"
#include "commands/InstanceTarget.h"
#include "commands/TargetStep.h"
#include "commands/profiles/BIOSRecord.h"

#include <string>
#include <vector>

namespace vantrel {

class CBIOSJsonIo : public CInstanceTargetJsonIo<pelk::CIM_BIOSElement> {
public:
    using WithInstance::WithInstance;
    // show; setattribute <name> <value>...
    int executeThis() override;
    int setAttribute(const std::vector<std::string>& words);

private:
    int show();
};

// The record of "show": the element, then one listing of every attribute of
// the connection ("N/A" when there is none).
BIOS_Dispatcher makeBIOSShowDispatcher(const pelk::CIMHandle<pelk::CIM_BIOSElement>& element,
                                       std::int32_t instanceNumber);

// The root's open step of a bios path word and its "enumerate bios".
int openBIOSTarget(const TargetStep& step);
int enumerateBIOSElements(TargetType type);

}  // namespace vantrel
