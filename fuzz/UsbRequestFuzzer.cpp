// Any bytes as a managed system's USB redirection requests: cut from the
// stream in chunks whose sizes the input also chooses, each served on a small
// image device and answered. A reply never carries more data than its
// request asked for, nor more than the transfer cap.
#include "platform/scsi/ImageScsiDevice.h"
#include "redirection/UsbWireRecords.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

platform::scsi::ImageScsiDevice& fuzzImage()
{
    static platform::scsi::ImageScsiDevice* device = [] {
        const int fd = ::memfd_create("usbr-fuzz-image", 0);
        std::vector<std::uint8_t> bytes(8 * 512 + 77);
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            bytes[n] = static_cast<std::uint8_t>(n);
        }
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            std::abort();
        }
        return new platform::scsi::ImageScsiDevice(fd, bytes.size());
    }();
    return *device;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::size_t chunk = 1 + data[0] % 41;
    vantrel::ScsiRequestCutter cutter;
    for (std::size_t at = 1; at < size; at += chunk) {
        cutter.append(data + at, std::min(chunk, size - at));
        while (auto request = cutter.next()) {
            const auto result = vantrel::serveScsiRequest(fuzzImage(), *request);
            if (result.data.size() > request->dataLength || result.data.size() > vantrel::kMaxScsiTransfer) {
                std::abort();
            }
            const auto reply = vantrel::encodeScsiReply(result);
            if (reply.size() != 12 + result.data.size() + std::min<std::size_t>(result.sense.size(), 18)) {
                std::abort();
            }
        }
    }
    return 0;
}
