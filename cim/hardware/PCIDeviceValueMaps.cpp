// The PCI and controller code tables.
#include "cim/hardware/PCIDeviceValueMaps.h"


#include <array>
#include <cstddef>

namespace pelk {

namespace {

// The text at the code's position; empty past the end.
template <std::size_t N>
std::string positional(const std::array<const char*, N>& texts, std::uint32_t code)
{
    // The code is compared before it serves as an index: with 6 entries, 5 reads the last one and
    // 6 gives the empty string.
    return code < N ? texts[code] : std::string();
}

}  // namespace

// Does not go through positional, because codes past the table have a text too: 17 is "Supports
// PCIe Gen 5", 18 to 32767 read "DMTF Reserved" and 32768 up "Vendor Reserved".
std::string pciCapabilityText(std::uint16_t code)
{
    // The array size must match the number of names: with fewer names the last entries would be
    // null pointers, from which no std::string may be built.
    static const std::array<const char*, 18> kNamed = {
        "Unknown", "Other", "Supports 66MHz", "Supports User Definable Features",
        "Supports Fast Back-to-Back Transactions", "PCI-X Capable", "PCI Power Management Supported",
        "Message Signaled Interrupts Supported", "Parity Error Recovery Capable", "AGP Supported",
        "Vital Product Data Supported", "Provides Slot Identification", "Hot Swap Supported", "Supports PCIe",
        "Supports PCIe Gen 2", "Supports PCIe Gen 3", "Supports PCIe Gen 4", "Supports PCIe Gen 5"};
    if (code < kNamed.size()) {
        return kNamed[code];
    }
    return code <= 32767 ? "DMTF Reserved" : "Vendor Reserved";
}

// The text at index i belongs to codes[i]; duplicates are kept, and an empty list gives an empty
// one.
std::vector<std::string> pciCapabilitiesTexts(const std::vector<std::uint16_t>& codes)
{
    std::vector<std::string> texts;
    texts.reserve(codes.size());
    for (std::uint16_t code : codes) {
        texts.push_back(pciCapabilityText(code));
    }
    return texts;
}

// Code 5 has "Reserved" as its own entry, while 6 and above give the empty text.
std::string deviceSelectTimingText(std::uint16_t code)
{
    static const std::array<const char*, 6> kNamed = {"Unknown", "Other", "Fast", "Medium", "Slow", "Reserved"};
    return positional(kNamed, code);
}

// Every code gets a text: 0 to 17 from the table, 18 to 254 "PCI Reserved", and 255 "Other", which
// is tested apart because it lies at the far end of the 8-bit range.
std::string pciClassCodeText(std::uint8_t code)
{
    static const std::array<const char*, 18> kNamed = {
        "Pre 2.0", "Mass Storage", "Network", "Display", "Multimedia", "Memory", "Bridge", "Simple Communications",
        "Base Peripheral", "Input", "Docking Station", "Processor", "Serial Bus", "Wireless", "Intelligent I/O",
        "Satellite Communication", "Encryption/Decryption", "Data Acquisition and Signal Processing"};
    if (code < kNamed.size()) {
        return kNamed[code];
    }
    return code == 255 ? "Other" : "PCI Reserved";
}

// Code 0 means no pin and reads "None"; "Unknown" is the last entry, 5.
std::string interruptPinText(std::uint16_t code)
{
    static const std::array<const char*, 6> kNamed = {"None", "INTA#", "INTB#", "INTC#", "INTD#", "Unknown"};
    return positional(kNamed, code);
}

// The blank first entry keeps index and code equal, so 5 is "PCI" and 51, the last, is "DDR5"; 52
// and above give the empty text.
std::string protocolSupportedText(std::uint16_t code)
{
    // Code 0 has no text: the table starts at 1.
    static const std::array<const char*, 52> kNamed = {
        "", "Other", "Unknown", "EISA", "ISA", "PCI", "ATA/ATAPI", "Flexible Diskette", "1496",
        "SCSI Parallel Interface", "SCSI Fibre Channel Protocol", "SCSI Serial Bus Protocol",
        "SCSI Serial Bus Protocol-2 (1394)", "SCSI Serial Storage Architecture", "VESA", "PCMCIA",
        "Universal Serial Bus", "Parallel Protocol", "ESCON", "Diagnostic", "I2C", "Power", "HIPPI", "MultiBus",
        "VME", "IPI", "IEEE-488", "RS232", "IEEE 802.3 10BASE5", "IEEE 802.3 10BASE2", "IEEE 802.3 1BASE5",
        "IEEE 802.3 10BROAD36", "IEEE 802.3 100BASEVG", "IEEE 802.5 Token-Ring", "ANSI X3T9.5 FDDI", "MCA", "ESDI",
        "IDE", "CMD", "ST506", "DSSI", "QIC2", "Enhanced ATA/IDE", "AGP", "TWIRP (two-way infrared)",
        "FIR (fast infrared)", "SIR (serial infrared)", "IrBus", "Serial ATA", "DDR3", "DDR4", "DDR5"};
    return positional(kNamed, code);
}

}  // namespace pelk
