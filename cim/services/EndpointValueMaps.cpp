// The SSH, Telnet and text-flow value maps.
#include "cim/services/EndpointValueMaps.h"

#include "cim/core/CodeRanges.h"
#include "cim/core/ValueMaps.h"

namespace pelk {

namespace {

// Codes 2 and 3 differ between the maps, so the caller passes their texts, along with the end of
// the reserved range and the text for the codes above it. With reservedUpTo 32767, code 4 and code
// 32767 are reserved and 32768 gives aboveReserved. With 65535 the last range would start at
// 65536, beyond its own end and beyond any 16-bit code, so it matches nothing.
std::string endpointCodeText(std::uint16_t code, const char* two, const char* three, std::uint32_t reservedUpTo,
                             const char* aboveReserved)
{
    return lookupCode({{0, 0, "Unknown"},
                       {1, 1, "Other"},
                       {2, 2, two},
                       {3, 3, three},
                       {4, reservedUpTo, "DMTF Reserved"},
                       {reservedUpTo + 1, 65535, aboveReserved}},
                      code);
}

// The named algorithms run to 6, so the reserved range starts at 7 here, not at 4 as in
// endpointCodeText. With reservedUpTo 32767, code 7 is reserved and code 40000 is in the vendor
// range.
std::string encryptionText(std::uint16_t code, std::uint32_t reservedUpTo)
{
    return lookupCode({{0, 0, "Unknown"},
                       {1, 1, "Other"},
                       {2, 2, "DES"},
                       {3, 3, "DES3"},
                       {4, 4, "RC4"},
                       {5, 5, "IDEA"},
                       {6, 6, "SKIPJACK"},
                       {7, reservedUpTo, "DMTF Reserved"},
                       {reservedUpTo + 1, 65535, "Vendor Reserved"}},
                      code);
}

}  // namespace

std::string textFlowTypeText(std::uint16_t code)
{
    return endpointCodeText(code, "Character Stream", "Terminal Mode", 32767, "Vendor Specified");
}

std::string enabledSSHVersionText(std::uint16_t code)
{
    return endpointCodeText(code, "SSHv1", "SSHv2", 32767, "Vendor Reserved");
}

std::vector<std::string> enabledSSHVersionTexts(const std::vector<std::uint16_t>& codes)
{
    return mapTexts(codes, enabledSSHVersionText);
}

// The empty last text is never shown: the reserved range already ends at 65535. Code 40000 is
// reserved here, while enabledSSHVersionText calls it vendor reserved.
std::string sshVersionText(std::uint16_t code) { return endpointCodeText(code, "SSHv1", "SSHv2", 65535, ""); }

std::string enabledEncryptionAlgorithmText(std::uint16_t code) { return encryptionText(code, 32767); }

std::vector<std::string> enabledEncryptionAlgorithmTexts(const std::vector<std::uint16_t>& codes)
{
    return mapTexts(codes, enabledEncryptionAlgorithmText);
}

// Shares its table with the enabled list, but the limit of 65535 leaves the vendor range empty.
std::string encryptionAlgorithmText(std::uint16_t code) { return encryptionText(code, 65535); }

std::string terminalModeText(std::uint16_t code)
{
    return endpointCodeText(code, "VT100", "ANSI", 32767, "Vendor Reserved");
}

std::vector<std::string> enabledTerminalModeTexts(const std::vector<std::uint16_t>& codes)
{
    return mapTexts(codes, terminalModeText);
}

std::string characterDisplayModeText(std::uint16_t code)
{
    return endpointCodeText(code, "Console", "Stream", 32767, "Vendor Reserved");
}

std::vector<std::string> enabledCharacterDisplayModeTexts(const std::vector<std::uint16_t>& codes)
{
    return mapTexts(codes, characterDisplayModeText);
}

}  // namespace pelk
