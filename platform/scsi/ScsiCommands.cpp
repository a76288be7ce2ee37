// Which commands a redirected device runs, and the sense data of its refusals.
#include "platform/scsi/ScsiDevice.h"

namespace platform::scsi {

bool isReadTypeCommand(const Cdb& cdb)
{
    switch (cdb[0]) {
    case 0x00:  // TEST UNIT READY
    case 0x03:  // REQUEST SENSE
    case 0x12:  // INQUIRY
    case 0x1A:  // MODE SENSE(6)
    case 0x1E:  // PREVENT ALLOW MEDIUM REMOVAL
    case 0x23:  // READ FORMAT CAPACITIES
    case 0x25:  // READ CAPACITY(10)
    case 0x28:  // READ(10)
    case 0x43:  // READ TOC
    case 0x46:  // GET CONFIGURATION
    case 0x5A:  // MODE SENSE(10)
    case 0x88:  // READ(16)
    case 0xA8:  // READ(12)
        return true;
    case 0x9E:  // SERVICE ACTION IN(16): READ CAPACITY(16) only
        return (cdb[1] & 0x1F) == 0x10;
    default:
        return false;
    }
}

std::vector<std::uint8_t> fixedSense(std::uint8_t key, std::uint8_t asc, std::uint8_t ascq)
{
    std::vector<std::uint8_t> sense(kSenseLength, 0);
    sense[0] = 0x70;
    sense[2] = key;
    sense[7] = static_cast<std::uint8_t>(kSenseLength - 8);
    sense[12] = asc;
    sense[13] = ascq;
    return sense;
}

ScsiResult checkCondition(std::uint8_t key, std::uint8_t asc, std::uint8_t ascq)
{
    ScsiResult result;
    result.status = kStatusCheckCondition;
    result.sense = fixedSense(key, asc, ascq);
    return result;
}

ScsiResult illegalRequest(std::uint8_t asc) { return checkCondition(kSenseIllegalRequest, asc); }

// Unrecovered read error.
ScsiResult mediumError() { return checkCondition(kSenseMediumError, 0x11); }

}  // namespace platform::scsi
