// The texts of a USB redirection session's serving.
#include "redirection/UsbServingTexts.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace vantrel {

namespace {

// A template, so that the fixed-size CDB and the variable-length response data share one format.
template <typename Bytes>
void appendHexBytes(std::string& out, const Bytes& bytes)
{
    // Two digits, the space and the terminating NUL fill the four bytes exactly.
    char hex[4];
    for (const std::uint8_t byte : bytes) {
        std::snprintf(hex, sizeof hex, "%02x ", byte);
        out += hex;
    }
    out += " \n";
}

}  // namespace

std::string scsiRequestDump(const ScsiRequest& request)
{
    std::string out = "\nRequest Length:" + std::to_string(request.dataLength) + "\nCDB Rev :\n";
    appendHexBytes(out, request.cdb);
    return out;
}

std::string scsiResultDump(const platform::scsi::ScsiResult& result)
{
    // The sense length is what goes on the wire, never more than its area.
    const std::size_t senseLength = std::min(result.sense.size(), platform::scsi::kSenseLength);
    std::string out = "ScsiStatus:" + std::to_string(result.status) + "\nResponse Length:" +
                      std::to_string(result.data.size()) + "\nResponse buffer :\n";
    // Each data byte becomes three characters, so 512 bytes need 1536. The other 32 cover the
    // closing " \n" and the sense line, which takes 16 characters for a length of 18. Reserving
    // once avoids repeated growth on large reads.
    out.reserve(out.size() + 3 * result.data.size() + 32);
    appendHexBytes(out, result.data);
    out += "sense Length:" + std::to_string(senseLength) + "\n";
    return out;
}

std::string deviceOpenFailureText(const std::string& path, int code)
{
    return "Error: Could not open device: " + path + "\nSystem error code: " + std::to_string(code) + "\n";
}

}  // namespace vantrel
