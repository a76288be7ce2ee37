// "enumerate all" and the profile question: the entries the command tree
// calls for them. The inventory layer "enumerate all" reads is not built in
// yet; until it is, its entries report that the function is not supported
// and give -1 (see EnumerateAllStandIn.cpp). The profile question is
// answered in profiles/RegisteredProfileTarget.cpp.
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
