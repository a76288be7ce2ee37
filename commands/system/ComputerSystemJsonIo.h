// The computersystem target: one managed computer system in the target path.
// It walks on into its sub-targets, or answers "show", "power", "user",
// "bootconfig", "opaquemanagementdata" and "enumerate" (in text mode the
// change words go to CComputerSystemExec).
#pragma once

#include "cim/core/classes/CIM_ComputerSystem.h"
#include "core/RootBaseJsonIo.h"

#include <string>
#include <vector>

namespace vantrel {

class CComputerSystemJsonIo : public CRootBaseJsonIo {
public:
    // Takes over the system the path word selected.
    explicit CComputerSystemJsonIo(pelk::CIMHandle<pelk::CIM_ComputerSystem> system);

    // Hands the next path word to a sub-target, or runs executeThis when
    // none is left. std::runtime_error before the context is initialised.
    int execute() override;
    int executeThis() override;

    // JSON answers of the command words; each gives 0 or -1.
    int doPower(const std::vector<std::string>& words);
    int doUser(const std::vector<std::string>& words);
    int addUser(const std::vector<std::string>& words);
    int doBootConfig(const std::vector<std::string>& words);
    int doOpaqueData(const std::vector<std::string>& words);

    // "enumerate <kind>" in both modes.
    int enumerateSubcomponents(const std::vector<std::string>& words);

private:
    int show();

    pelk::CIMHandle<pelk::CIM_ComputerSystem> system_;
};

}  // namespace vantrel
