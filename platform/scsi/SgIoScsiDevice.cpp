// A block device through SG_IO, opened read-only, and the choice between it
// and an image file.
#include "platform/scsi/DriveUsage.h"
#include "platform/scsi/ImageScsiDevice.h"
#include "platform/scsi/ServedImage.h"

#include <algorithm>

#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::scsi {

namespace {

constexpr unsigned kSgIoTimeoutMs = 10000;

// Hands the read-type commands to the drive itself and returns its data, status and sense. Owns
// the descriptor.
class SgIoScsiDevice : public IScsiDevice {
public:
    SgIoScsiDevice(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    ~SgIoScsiDevice() override { ::close(fd_); }
    SgIoScsiDevice(const SgIoScsiDevice&) = delete;
    SgIoScsiDevice& operator=(const SgIoScsiDevice&) = delete;

    ScsiResult execute(const Cdb& cdb, std::uint32_t dataLength) override
    {
        if (!isReadTypeCommand(cdb)) {
            return illegalRequest(kAscInvalidOpcode);
        }
        ScsiResult result;
        // The kernel writes straight into both buffers, so they get their full size first and are
        // cut to what arrived afterwards.
        result.data.assign(dataLength, 0);
        result.sense.assign(kSenseLength, 0);
        Cdb command = cdb;
        sg_io_hdr_t header{};
        header.interface_id = 'S';
        header.dxfer_direction = dataLength == 0 ? SG_DXFER_NONE : SG_DXFER_FROM_DEV;
        header.cmd_len = commandLength(cdb[0]);
        header.cmdp = command.data();
        header.dxfer_len = dataLength;
        header.dxferp = result.data.data();
        header.mx_sb_len = static_cast<unsigned char>(kSenseLength);
        header.sbp = result.sense.data();
        header.timeout = kSgIoTimeoutMs;
        // The request itself failed, so there is no sense from the drive to pass on.
        if (::ioctl(fd_, SG_IO, &header) != 0) {
            return mediumError();
        }
        // A transport or driver error can come with a good status and would pass for a success.
        // With any other status the drive's own answer is returned below.
        if ((header.info & SG_INFO_OK_MASK) != SG_INFO_OK && header.status == 0) {
            return mediumError();
        }
        // The residue is what the drive did not send: of 512 bytes with 476 left over, 36 are
        // kept. Clamping it to between 0 and `dataLength` keeps the subtraction from wrapping.
        const int resid = header.resid > 0 ? header.resid : 0;
        result.data.resize(dataLength - std::min<std::uint32_t>(dataLength, static_cast<std::uint32_t>(resid)));
        result.status = header.status;
        result.sense.resize(std::min<std::size_t>(header.sb_len_wr, kSenseLength));
        return result;
    }

    std::uint64_t sizeBytes() const override { return size_; }

private:
    // The top three bits of an opcode give its group, and so the command length: 0x12 is group 0
    // (6 bytes), 0x28 group 1 (10), 0x88 group 4 (16), 0xA8 group 5 (12).
    static unsigned char commandLength(std::uint8_t opcode)
    {
        switch (opcode >> 5) {
        case 0:
            return 6;
        case 4:
            return 16;
        case 5:
            return 12;
        default:
            return 10;
        }
    }

    int fd_;
    std::uint64_t size_;
};

}  // namespace

std::unique_ptr<IScsiDevice> openScsiDevice(const std::string& path, ScsiDeviceOpenFailure& failure)
{
    ServedImage image = openServedImage(path);
    if (!image.fd) {
        failure.errorCode = image.errorCode;
        failure.refusal = image.refusal;
        return nullptr;
    }
    if (S_ISREG(image.info.st_mode)) {
        // release() hands the descriptor over, so only the device closes it.
        return std::make_unique<ImageScsiDevice>(image.fd.release(), image.size);
    }
    // `st_rdev` is the number of the device the node stands for, where `st_dev` would name the
    // file system holding the node. The result serves sizeBytes() only and limits no read.
    const std::uint64_t size = driveProgressBytes(image.info.st_rdev, image.size);
    return std::make_unique<SgIoScsiDevice>(image.fd.release(), size);
}

}  // namespace platform::scsi
