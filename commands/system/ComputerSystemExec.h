// Text-mode changes of one computer system: the power words, "user add",
// "bootconfig add" and "opaquemanagementdata create". Results go to standard
// output, errors to standard error; every operation gives 0 or -1.
#pragma once

#include "cim/core/classes/CIM_ComputerSystem.h"
#include "commands/BaseExec.h"
#include "platform/Secret.h"

#include <string>
#include <vector>

namespace vantrel {

class CComputerSystemExec : public CBaseExec {
public:
    // Keeps a copy of the given system.
    explicit CComputerSystemExec(const pelk::CIMHandle<pelk::CIM_ComputerSystem>& system);

    // Dispatches the thread's command words by the first one.
    // std::runtime_error before the context is initialised.
    int execute();
    int doPower(const std::vector<std::string>& words);
    int addUserCommand(const std::vector<std::string>& words);
    // Creates one account.
    int addUser(const std::string& userId, const platform::Secret& password, const std::string& organization);
    int addBootConfig(const std::vector<std::string>& words);
    int createOpaqueData(const std::vector<std::string>& words);

private:
    int printAvailableStates(bool supported);
    // "Error: <text>" on standard error when a verbose level is set.
    void printDetail(const std::string& text) const;

    pelk::CIMHandle<pelk::CIM_ComputerSystem> system_;
};

}  // namespace vantrel
