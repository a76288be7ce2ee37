// The interactive software update ("softwareupdate start"): lists the software
// identities an installation service can update, asks for one by number and
// for the URI of the new image, and installs it. Reads standard input and
// writes standard output and error directly; never JSON.
#pragma once

#include "cim/services/classes/CIM_SoftwareIdentity.h"
#include "commands/InstanceTarget.h"

#include <string>
#include <vector>

namespace vantrel {

// One software identity of the dialogue: its listing rows and its installation.
class CSoftwareExec : public CInstanceExec<pelk::CIM_SoftwareIdentity> {
public:
    using WithInstance::WithInstance;
    // The identity's rows, without a title.
    void printSoftware(bool verbose) const;
    // install <URI>: " done." and the completion, or the reason; 0 or -1.
    int install(const std::vector<std::string>& words);
};

// The command. 0 when the chosen installation completed; -1 when nothing was
// installed: no installation service or updatable identity, a refused answer,
// no file path, or the installation failed.
int updateSoftware();

}  // namespace vantrel
