// A disk image file answering the read-type SCSI commands as a removable,
// write-protected direct-access device of 512-byte blocks. A last partial
// block reads as if padded with zero bytes.
#pragma once

#include "platform/scsi/ScsiDevice.h"

namespace platform::scsi {

class ImageScsiDevice : public IScsiDevice {
public:
    static constexpr std::uint32_t kBlockSize = 512;

    // Takes over the open, readable descriptor.
    ImageScsiDevice(int fd, std::uint64_t size);
    ~ImageScsiDevice() override;
    ImageScsiDevice(const ImageScsiDevice&) = delete;
    ImageScsiDevice& operator=(const ImageScsiDevice&) = delete;

    ScsiResult execute(const Cdb& cdb, std::uint32_t dataLength) override;
    std::uint64_t sizeBytes() const override { return size_; }

private:
    std::uint64_t blockCount() const { return (size_ + kBlockSize - 1) / kBlockSize; }
    ScsiResult read(std::uint64_t lba, std::uint64_t blocks, std::uint32_t dataLength);
    ScsiResult inquiry(const Cdb& cdb) const;
    ScsiResult readCapacity10() const;
    ScsiResult readCapacity16() const;
    ScsiResult readFormatCapacities() const;
    ScsiResult readToc() const;

    int fd_;
    std::uint64_t size_;
};

}  // namespace platform::scsi
