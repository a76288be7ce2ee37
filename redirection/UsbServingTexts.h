// What a USB redirection session writes about the requests it serves: the
// verbose dump of each request and its result, and the message of a local
// device that cannot be opened. Pure text, so the exact lines can be checked.
#pragma once

#include "platform/scsi/ScsiDevice.h"
#include "redirection/UsbWireRecords.h"

#include <string>

namespace vantrel {

// "\nRequest Length:<n>\nCDB Rev :\n", the 16 CDB bytes as "%02x ", then " \n".
std::string scsiRequestDump(const ScsiRequest& request);
// "ScsiStatus:", "Response Length:", "Response buffer :" with every data
// byte as "%02x " and " \n", then "sense Length:", one field a line.
std::string scsiResultDump(const platform::scsi::ScsiResult& result);
// The two lines of standard error when `path` cannot be opened; `code` is
// the system's error number.
std::string deviceOpenFailureText(const std::string& path, int code);

}  // namespace vantrel
