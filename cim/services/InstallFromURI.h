// Installation of a new software image from a URI: the software element's
// installation service runs InstallFromURI, and the job it starts is followed
// until it ends or the poll gives up.
#pragma once

#include "cim/core/CIMHandle.h"
#include "cim/core/MethodCalls.h"
#include "cim/core/classes/CIM_ManagedElement.h"
#include "cim/services/classes/CIM_SoftwareIdentity.h"
#include "cim/services/classes/CIM_SoftwareInstallationService.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

// Installs the image at `uri` (sent as typed, never checked) over `software`.
// 0: accepted, and a started job completed. -1 with the reason in `message`:
// no installation service with capabilities, no asynchronous "Install from
// URI", or a job that reported an error. Every other failure raises: a job
// that did not complete within the poll or any other answer is
// EFunctionReturnedWithFailure, a 4096 answer that names no job
// EJobNotNamed, a job whose reads failed EJobNotRead; client
// errors pass. No install options are sent: the user has chosen none.
// Blocks for up to the job poll (100 s, and its reads' own time).
int installFromURI(const CIMHandle<CIM_SoftwareIdentity>* software, std::string uri, std::string& message);

// InstallFromURI on the service with "URI", "Target", "InstallOptions" and
// "InstallOptionsValues" (each unless `leaveOut` names it) and the extra
// arguments. When the answer is 4096 and `job` is given, the "Job" output is
// taken into `job`, bound to the service's client and polled
// (followStartedJob: EJobNotNamed when the answer names none), and
// `jobEnded`, when given, takes the state the wait read the job end in (none
// while it ran). Returns the method's return value; client errors pass.
std::uint32_t invokeInstallFromURI(CIM_SoftwareInstallationService service, COALObject* job, std::string uri,
                                   CIM_ManagedElement target, std::vector<std::uint16_t> optionCodes,
                                   std::vector<std::string> optionValues, std::vector<std::string> leaveOut,
                                   std::vector<MethodArgument> extra,
                                   std::optional<std::uint16_t>* jobEnded = nullptr);

}  // namespace pelk
