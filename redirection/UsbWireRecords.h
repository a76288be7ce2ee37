// The records of a USB redirection's forward channel: 20-byte requests from
// the managed system (a 16-byte CDB and a little-endian 32-bit data length),
// cut from the byte stream however it is chunked, and the replies (status,
// data and sense, each length-prefixed, little-endian).
#pragma once

#include "platform/scsi/ScsiDevice.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vantrel {

constexpr std::size_t kScsiRequestSize = 20;
// A request for more bytes than this is answered with an error record: the
// peer's length never sizes a buffer beyond it.
constexpr std::uint32_t kMaxScsiTransfer = 1u << 20;

struct ScsiRequest {
    platform::scsi::Cdb cdb{};
    std::uint32_t dataLength = 0;
};

// Collects received bytes and gives the whole requests among them in order.
class ScsiRequestCutter {
public:
    void append(const std::uint8_t* data, std::size_t size);
    std::optional<ScsiRequest> next();
    void clear();
    std::size_t pending() const { return buffer_.size() - offset_; }

private:
    std::vector<std::uint8_t> buffer_;
    std::size_t offset_ = 0;
};

// The reply record of one result; the sense is cut to 18 bytes.
std::vector<std::uint8_t> encodeScsiReply(const platform::scsi::ScsiResult& result);

// Runs one request on the device, refusing an oversized one.
platform::scsi::ScsiResult serveScsiRequest(platform::scsi::IScsiDevice& device, const ScsiRequest& request);

}  // namespace vantrel
