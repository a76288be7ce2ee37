// "enumerate all" and the profile question: the entries the command tree
// calls for them. The inventory and profile layers they read are not built
// in yet; until they are, each entry reports that the function is not
// supported and gives -1 (see EnumerateAllStandIn.cpp).
#pragma once

#include <string>

namespace vantrel {

// The JSON document of every target of the system ("enumerate all" reaching
// the root directly).
int enumerateAllTargets();
// The framed text listing of every target ("enumerate all" in text mode).
int printEnumerateAll();
// "registeredprofile isadvertised <name> [<version>]" after its words are checked:
// writes the answer and gives 0, or reports a failure and gives -1.
int answerProfileAdvertised(const std::string& name, const std::string& version);

}  // namespace vantrel
