// The USB redirection wire records.
#include "redirection/UsbWireRecords.h"

#include <algorithm>

namespace vantrel {

namespace {

void appendLittleEndian32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int n = 0; n < 4; ++n) {
        // Shifting instead of copying memory gives the same wire order on any host: 0x00000102
        // goes out as 02 01 00 00.
        out.push_back(static_cast<std::uint8_t>(value >> (8 * n)));
    }
}

}  // namespace

void ScsiRequestCutter::append(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return;
    }
    // Drop what was consumed before growing, so the buffer holds at most one
    // partial request plus the new chunk.
    if (offset_ > 0) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(offset_));
        offset_ = 0;
    }
    buffer_.insert(buffer_.end(), data, data + size);
}

std::optional<ScsiRequest> ScsiRequestCutter::next()
{
    // A partial record stays buffered until append() completes it: 50 received bytes give two
    // requests and leave 10 pending.
    if (pending() < kScsiRequestSize) {
        return std::nullopt;
    }
    const std::uint8_t* at = buffer_.data() + offset_;
    ScsiRequest request;
    std::copy(at, at + request.cdb.size(), request.cdb.begin());
    // Each byte is widened before the shift, since a byte promoted to int could overflow when
    // shifted by 24. The bytes 00 02 00 00 give 512.
    request.dataLength = static_cast<std::uint32_t>(at[16]) | static_cast<std::uint32_t>(at[17]) << 8 |
                         static_cast<std::uint32_t>(at[18]) << 16 | static_cast<std::uint32_t>(at[19]) << 24;
    // Only the offset moves here; the consumed bytes are erased together at the next append(), not
    // once per request.
    offset_ += kScsiRequestSize;
    return request;
}

void ScsiRequestCutter::clear()
{
    buffer_.clear();
    offset_ = 0;
}

std::vector<std::uint8_t> encodeScsiReply(const platform::scsi::ScsiResult& result)
{
    const std::size_t senseLength = std::min(result.sense.size(), platform::scsi::kSenseLength);
    std::vector<std::uint8_t> out;
    // The 12 is the status and the two length fields, 4 bytes each: 512 data bytes with 18 sense
    // bytes make 542. The sense length is written even when it is 0.
    out.reserve(12 + result.data.size() + senseLength);
    appendLittleEndian32(out, result.status);
    appendLittleEndian32(out, static_cast<std::uint32_t>(result.data.size()));
    out.insert(out.end(), result.data.begin(), result.data.end());
    appendLittleEndian32(out, static_cast<std::uint32_t>(senseLength));
    out.insert(out.end(), result.sense.begin(), result.sense.begin() + static_cast<std::ptrdiff_t>(senseLength));
    return out;
}

platform::scsi::ScsiResult serveScsiRequest(platform::scsi::IScsiDevice& device, const ScsiRequest& request)
{
    // Exactly 1 MiB is still served; one byte more is refused before the device is asked.
    if (request.dataLength > kMaxScsiTransfer) {
        return platform::scsi::illegalRequest(platform::scsi::kAscInvalidFieldInCdb);
    }
    platform::scsi::ScsiResult result = device.execute(request.cdb, request.dataLength);
    // The reply never carries more than was asked for, while a shorter result goes out as it is,
    // with its true length in front.
    if (result.data.size() > request.dataLength) {
        result.data.resize(request.dataLength);
    }
    return result;
}

}  // namespace vantrel
