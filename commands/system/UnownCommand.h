// The "unown" command: removes the provisioning data of the managed system
// through the maker's provisioning service.
#pragma once

namespace vantrel {

// Text mode: "Un own attempted" when the service accepted the change, 0;
// "Error: Operation failed" (and the details with -v) otherwise, -1.
int doUnown();
// JSON mode: the same request, its outcome as an OutputResult; 0 or -1.
int unownRequest();

}  // namespace vantrel
