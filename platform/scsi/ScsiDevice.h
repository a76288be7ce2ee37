// The local storage a USB redirection serves: a device that answers SCSI
// commands sent by the managed system. Only commands that read are ever
// executed (the device is opened read-only); any other command is answered
// CHECK CONDITION with ILLEGAL REQUEST sense, a failed read with MEDIUM ERROR
// sense and no data.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::scsi {

constexpr std::uint8_t kStatusGood = 0x00;
constexpr std::uint8_t kStatusCheckCondition = 0x02;
constexpr std::size_t kSenseLength = 18;

using Cdb = std::array<std::uint8_t, 16>;

struct ScsiResult {
    std::uint8_t status = kStatusGood;
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> sense;
};

class IScsiDevice {
public:
    virtual ~IScsiDevice() = default;
    // Runs one command that transfers at most `dataLength` bytes from the device.
    virtual ScsiResult execute(const Cdb& cdb, std::uint32_t dataLength) = 0;
    // What a transfer's progress counts against (0 when unknown): an image's
    // size; for a block device the bytes in use on the file systems mounted
    // from it or its partitions, its whole size when none is.
    virtual std::uint64_t sizeBytes() const = 0;
};

// The commands a redirected device may run: those that only read.
bool isReadTypeCommand(const Cdb& cdb);

// Fixed-format sense data with a sense key and additional sense code.
std::vector<std::uint8_t> fixedSense(std::uint8_t key, std::uint8_t asc, std::uint8_t ascq = 0);
ScsiResult checkCondition(std::uint8_t key, std::uint8_t asc, std::uint8_t ascq = 0);
ScsiResult illegalRequest(std::uint8_t asc);
ScsiResult mediumError();

constexpr std::uint8_t kSenseIllegalRequest = 0x05;
constexpr std::uint8_t kSenseMediumError = 0x03;
constexpr std::uint8_t kAscInvalidOpcode = 0x20;
constexpr std::uint8_t kAscLbaOutOfRange = 0x21;
constexpr std::uint8_t kAscInvalidFieldInCdb = 0x24;

// Why a device or image could not be opened: the system's error number, or
// the refusal of a name that is neither a regular file nor a block device
// (ServedImage.h), which was then never opened or waited for.
struct ScsiDeviceOpenFailure {
    int errorCode = 0;
    std::string refusal;
};

// A block device through SG_IO, or a disk image file; both read-only. Empty,
// with `failure` saying why, when the path cannot be opened or names neither.
std::unique_ptr<IScsiDevice> openScsiDevice(const std::string& path, ScsiDeviceOpenFailure& failure);

}  // namespace platform::scsi
