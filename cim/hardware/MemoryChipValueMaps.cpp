// The chip and physical memory value-map tables.
#include "cim/hardware/MemoryChipValueMaps.h"

#include <array>

namespace pelk {

namespace {

// Maps chip and memory codes to text by using the code as the index into constant arrays, so an
// entry's position is its code and inserting a name in the middle would shift the later ones. Two
// functions go through named, which gives an empty string past the end. The other two test the
// size themselves, because their codes past the table have a reserved text.
template <std::size_t N>
std::string named(const std::array<const char*, N>& texts, std::uint16_t code)
{
    return code < N ? texts[code] : "";
}

}  // namespace

// The numbering differs from memoryFormFactorText: "DIMM" is 8 here and 9 there, so the two tables
// cannot share one array.
std::string formFactorText(std::uint16_t code)
{
    static constexpr std::array<const char*, 25> kTexts = {
        "Unknown", "Other", "SIP",  "DIP",  "ZIP",  "SOJ",  "Proprietary", "SIMM", "DIMM",
        "TSOP",    "PGA",   "RIMM", "SODIMM", "SRIMM", "SMD", "SSMP", "QFP", "TQFP",
        "SOIC",    "LCC",   "PLCC", "BGA",  "FPBGA", "LGA", "Die"};
    return named(kTexts, code);
}

std::string memoryFormFactorText(std::uint8_t code)
{
    // The empty entry at 0 keeps "Other" at code 1.
    static constexpr std::array<const char*, 20> kTexts = {
        "",    "Other", "Unknown", "SIMM",  "SIP",   "Chip",    "DIP", "ZIP",  "Propriatary Card", "DIMM",
        "TSOP", "Row of Chips", "RIMM", "SODIMM", "SRIMM", "FB-DIMM", "Die", "CAMM", "CUDIMM", "CSODIMM"};
    return code < kTexts.size() ? kTexts[code] : "DMTF Reserved";
}

std::string memoryTypeText(std::uint16_t code)
{
    static constexpr std::array<const char*, 38> kTexts = {
        "Unknown", "Other",  "DRAM",   "Synchronous DRAM", "Cache DRAM", "EDO",    "EDRAM",  "VRAM",
        "SRAM",    "RAM",    "ROM",    "Flash",            "EEPROM",     "FEPROM", "EPROM",  "CDRAM",
        "3DRAM",   "SDRAM",  "SGRAM",  "RDRAM",            "DDR",        "DDR-2",  "BRAM",   "FB-DIMM",
        "DDR3",    "FBD2",   "DDR4",   "LPDDR",            "LPDDR2",     "LPDDR3", "LPDDR4",
        "Logical non-volatile device",
        "HBM",     "HBM2",   "DDR5",   "LPDDR5",           "HBM3",       "MRDIMM"};
    if (code < kTexts.size()) {
        return kTexts[code];
    }
    // Code 37 is still "MRDIMM" from the table; 38 to 32567 take the first text and 32568 the
    // second.
    return code < 32568 ? "DMTF Reserved" : "Vendor Reserved";
}

std::string memoryTechnologyText(std::uint16_t code)
{
    static constexpr std::array<const char*, 9> kTexts = {
        "Reserved", "Other",    "Unknown",  "DRAM", "NVDIMM-N", "NVDIMM-F", "NVDIMM-P",
        "Intel(R) Optane(TM) persistent memory", "MRDIMM"};
    return named(kTexts, code);
}

}  // namespace pelk
