// The image file device.
#include "platform/scsi/ImageScsiDevice.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace platform::scsi {

namespace {

// Stores the low `bytes` bytes of `value` at `at`, most significant first; higher bits are dropped
// and the vector must already reach that far. 512 in four bytes becomes 00 00 02 00.
void putBigEndian(std::vector<std::uint8_t>& out, std::size_t at, std::uint64_t value, int bytes)
{
    for (int n = 0; n < bytes; ++n) {
        out[at + static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(value >> (8 * (bytes - 1 - n)));
    }
}

// The reverse of putBigEndian for a command field: each byte shifts the earlier ones up by eight
// bits, so 00 00 01 00 gives 256.
std::uint64_t bigEndianAt(const Cdb& cdb, std::size_t at, int bytes)
{
    std::uint64_t value = 0;
    for (int n = 0; n < bytes; ++n) {
        value = (value << 8) | cdb[at + static_cast<std::size_t>(n)];
    }
    return value;
}

// Cuts a reply to what the command may transfer but never pads it, so a short reply stays short.
ScsiResult dataResult(std::vector<std::uint8_t> data, std::uint32_t dataLength)
{
    if (data.size() > dataLength) {
        data.resize(dataLength);
    }
    ScsiResult result;
    result.data = std::move(data);
    return result;
}

}  // namespace

ImageScsiDevice::ImageScsiDevice(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

ImageScsiDevice::~ImageScsiDevice() { ::close(fd_); }

ScsiResult ImageScsiDevice::execute(const Cdb& cdb, std::uint32_t dataLength)
{
    // This check also covers the service action of 0x9E, so the switch looks at the opcode alone,
    // and only 0x00 and 0x1E reach its default.
    if (!isReadTypeCommand(cdb)) {
        return illegalRequest(kAscInvalidOpcode);
    }
    switch (cdb[0]) {
    // Each refusal carries its sense data in its own result and none is kept, so there is nothing
    // to report here.
    case 0x03:
        return dataResult(fixedSense(0, 0), dataLength);
    // Cut in place instead of through dataResult, because inquiry() can refuse and its status and
    // sense must survive. The cases below that pass on only `.data` call methods that never fail.
    case 0x12: {
        ScsiResult result = inquiry(cdb);
        if (result.data.size() > dataLength) {
            result.data.resize(dataLength);
        }
        return result;
    }
    case 0x1A:
        // Header only: no block descriptors, the write-protect bit set.
        return dataResult({3, 0, 0x80, 0}, dataLength);
    // The longer header has a two-byte length that doesn't count itself (8 - 2 = 6), and the
    // write-protect bit moves from byte 2 to byte 3.
    case 0x5A:
        return dataResult({0, 6, 0, 0x80, 0, 0, 0, 0}, dataLength);
    case 0x23:
        return dataResult(readFormatCapacities().data, dataLength);
    case 0x25:
        return dataResult(readCapacity10().data, dataLength);
    case 0x9E:
        return dataResult(readCapacity16().data, dataLength);
    case 0x43:
        return dataResult(readToc().data, dataLength);
    case 0x46:
        return dataResult({0, 0, 0, 4, 0, 0, 0, 0}, dataLength);
    case 0x28:
        return read(bigEndianAt(cdb, 2, 4), bigEndianAt(cdb, 7, 2), dataLength);
    case 0xA8:
        return read(bigEndianAt(cdb, 2, 4), bigEndianAt(cdb, 6, 4), dataLength);
    case 0x88:
        return read(bigEndianAt(cdb, 2, 8), bigEndianAt(cdb, 10, 4), dataLength);
    default:
        return {};  // TEST UNIT READY, PREVENT ALLOW MEDIUM REMOVAL
    }
}

// Checks the range, fills a zeroed buffer from the file and returns either all the wanted bytes or
// an error without data.
ScsiResult ImageScsiDevice::read(std::uint64_t lba, std::uint64_t blocks, std::uint32_t dataLength)
{
    // Subtracting instead of adding `lba + blocks` keeps a huge 64-bit address from wrapping past
    // the check. Zero blocks at the very end pass and give an empty result.
    if (lba > blockCount() || blocks > blockCount() - lba) {
        return illegalRequest(kAscLbaOutOfRange);
    }
    const std::uint64_t wanted = std::min<std::uint64_t>(blocks * kBlockSize, dataLength);
    std::vector<std::uint8_t> data(static_cast<std::size_t>(wanted), 0);
    const std::uint64_t offset = lba * kBlockSize;
    // The part the file really holds; the rest of the buffer keeps its zeros. With a 1000-byte
    // image, block 1 starts at 512, so 488 bytes are read and 24 stay zero.
    const std::uint64_t available = offset < size_ ? std::min(wanted, size_ - offset) : 0;
    std::size_t done = 0;
    while (done < available) {
        const ssize_t got = ::pread(fd_, data.data() + done, static_cast<std::size_t>(available) - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // An end of file here means the file is now shorter than `size_`, which is reported as an
        // error, not as zeros.
        if (got <= 0) {
            return mediumError();
        }
        done += static_cast<std::size_t>(got);
    }
    ScsiResult result;
    result.data = std::move(data);
    return result;
}

ScsiResult ImageScsiDevice::inquiry(const Cdb& cdb) const
{
    if ((cdb[1] & 1) != 0) {
        // Vital product data: only the list of supported pages.
        if (cdb[2] != 0) {
            return illegalRequest(kAscInvalidFieldInCdb);
        }
        // The largest limit leaves the reply whole; execute() does the cutting.
        return dataResult({0, 0, 0, 1, 0}, 0xFFFFFFFFu);
    }
    std::vector<std::uint8_t> data(36, ' ');
    data[0] = 0x00;  // direct-access block device
    data[1] = 0x80;  // removable
    data[2] = 0x05;  // SPC-3
    data[3] = 0x02;
    // The number of bytes after this one: 36 - 5 = 31.
    data[4] = 31;
    data[5] = data[6] = data[7] = 0;
    // The three text fields have fixed widths of 8, 16 and 4 bytes, filled with blanks and without
    // a terminating zero.
    std::memcpy(&data[8], "VANTREL ", 8);
    std::memcpy(&data[16], "Redirected image", 16);
    std::memcpy(&data[32], "1.0 ", 4);
    return dataResult(std::move(data), 0xFFFFFFFFu);
}

// Reports the address of the last block, not the count: 1000 bytes make two blocks, so 1. Larger
// addresses stop at 0xFFFFFFFF, which sends the host to the 16-byte command. The zero test keeps
// an empty image from wrapping.
ScsiResult ImageScsiDevice::readCapacity10() const
{
    std::vector<std::uint8_t> data(8, 0);
    const std::uint64_t last = blockCount() == 0 ? 0 : blockCount() - 1;
    putBigEndian(data, 0, std::min<std::uint64_t>(last, 0xFFFFFFFFu), 4);
    putBigEndian(data, 4, kBlockSize, 4);
    return dataResult(std::move(data), 8);
}

ScsiResult ImageScsiDevice::readCapacity16() const
{
    std::vector<std::uint8_t> data(32, 0);
    putBigEndian(data, 0, blockCount() == 0 ? 0 : blockCount() - 1, 8);
    putBigEndian(data, 8, kBlockSize, 4);
    return dataResult(std::move(data), 32);
}

// Unlike the capacity replies, this one gives the number of blocks. Byte 3 is the length of the
// single eight-byte descriptor that follows.
ScsiResult ImageScsiDevice::readFormatCapacities() const
{
    std::vector<std::uint8_t> data(12, 0);
    data[3] = 8;
    putBigEndian(data, 4, std::min<std::uint64_t>(blockCount(), 0xFFFFFFFFu), 4);
    data[8] = 0x02;  // formatted media
    putBigEndian(data, 9, kBlockSize, 3);
    return dataResult(std::move(data), 12);
}

ScsiResult ImageScsiDevice::readToc() const
{
    // One data track from block 0 and the lead-out after the last block.
    std::vector<std::uint8_t> data(20, 0);
    // The length leaves out its own two bytes: two for the track numbers and two descriptors of
    // eight make 18.
    putBigEndian(data, 0, 18, 2);
    data[2] = 1;
    data[3] = 1;
    data[5] = 0x14;
    data[6] = 1;
    data[13] = 0x14;
    data[14] = 0xAA;
    putBigEndian(data, 16, std::min<std::uint64_t>(blockCount(), 0xFFFFFFFFu), 4);
    return dataResult(std::move(data), 20);
}

}  // namespace platform::scsi
