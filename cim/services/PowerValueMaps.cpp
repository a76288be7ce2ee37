// The power value maps. The three power-state maps differ in a few codes
// (0, 4, 12 to 19), so each keeps its own table.
#include "cim/services/PowerValueMaps.h"

#include "cim/core/ValueMaps.h"

#include <array>

namespace pelk {

namespace {

// Translates power codes to text through fixed tables indexed by the code, with two shared lookups
// that differ in how they treat a code past the table. State codes fall back to a reserved or
// vendor text, split at this constant, while capability codes fall back to the empty text. The
// single-code functions bind one table to one lookup, and the list functions apply a single-code
// function to a whole vector.
constexpr std::uint16_t kFirstVendorCode = 32767;

// The table's own length decides where the reserved range starts, so adding an entry moves that
// start without another edit. Code 18 is named in the 19-entry requested table but is "DMTF
// Reserved" in the 18-entry state table.
template <std::size_t N>
std::string stateText(const std::array<const char*, N>& named, std::uint16_t code)
{
    if (code < named.size()) {
        return named[code];
    }
    return code < kFirstVendorCode ? "DMTF Reserved" : "Vendor Specific";
}

// An unlisted capability yields the empty text, which a caller can't tell from a table entry that
// is itself empty.
template <std::size_t N>
std::string capabilityText(const std::array<const char*, N>& named, std::uint16_t code)
{
    return code < named.size() ? named[code] : "";
}

// "Not Applicable" sits at 12 here, which pushes the graceful states one code higher than in the
// two tables below: "Off - Soft Graceful" is 13 here and 12 there.
constexpr std::array<const char*, 19> kRequestedPowerStates = {
    "Unknown", "Other", "On", "Sleep - Light", "Sleep -_Deep", "Power Cycle (Off - Soft)", "Off - Hard",
    "Hibernate (Off - Soft)", "Off - Soft", "Power Cycle (Off-Hard)", "Master Bus Reset",
    "Diagnostic Interrupt (NMI)", "Not Applicable", "Off - Soft Graceful", "Off - Hard Graceful",
    "Master Bus Reset Graceful", "Power Cycle (Off - Soft Graceful)", "Power Cycle (Off - Hard Graceful)",
    "Diagnostic Interrupt (INIT)"};

constexpr std::array<const char*, 18> kPowerStates = {
    "", "Other", "On", "Sleep - Light", "Sleep -Deep", "Power Cycle (Off - Soft)", "Off - Hard",
    "Hibernate (Off - Soft)", "Off - Soft", "Power Cycle (Off-Hard)", "Master Bus Reset",
    "Diagnostic Interrupt (NMI)", "Off - Soft Graceful", "Off - Hard Graceful", "Master Bus Reset Graceful",
    "Power Cycle (Off - Soft Graceful)", "Power Cycle (Off - Hard Graceful)", "Diagnostic Interrupt (INIT)"};

// Agrees with kPowerStates for 0 to 17 and adds 18 and 19 at the end.
constexpr std::array<const char*, 20> kTransitioningToPowerStates = {
    "", "Other", "On", "Sleep - Light", "Sleep -Deep", "Power Cycle (Off - Soft)", "Off - Hard",
    "Hibernate (Off - Soft)", "Off - Soft", "Power Cycle (Off-Hard)", "Master Bus Reset",
    "Diagnostic Interrupt (NMI)", "Off - Soft Graceful", "Off - Hard Graceful", "Master Bus Reset Graceful",
    "Power Cycle (Off - Soft Graceful)", "Power Cycle (Off - Hard Graceful)", "Diagnostic Interrupt (INIT)",
    "Not Applicable", "No Change"};

constexpr std::array<const char*, 9> kPowerChangeCapabilities = {
    "Unknown", "Other", "Power Saving Modes Entered Automatically", "Power State Settable",
    "Power Cycling Supported", "Timed Power On Supported", "Off Hard Power Cycling Supported", "HW Reset Supported",
    "Graceful Shutdown Supported"};

// Holds the same first six texts as kPowerChangeCapabilities; code 6 is named there and empty
// here.
constexpr std::array<const char*, 6> kPowerCapabilityTexts = {
    "Unknown", "Other", "Power Saving Modes Entered Automatically", "Power State Settable",
    "Power Cycling Supported", "Timed Power On Supported"};

}  // namespace

std::string requestedPowerStateText(std::uint16_t code) { return stateText(kRequestedPowerStates, code); }
std::string powerStateText(std::uint16_t code) { return stateText(kPowerStates, code); }
std::string transitioningToPowerStateText(std::uint16_t code) { return stateText(kTransitioningToPowerStates, code); }
std::string powerChangeCapabilityText(std::uint16_t code) { return capabilityText(kPowerChangeCapabilities, code); }
std::string powerCapabilityText(std::uint16_t code) { return capabilityText(kPowerCapabilityTexts, code); }

std::vector<std::string> powerStateTexts(const std::vector<std::uint16_t>& codes)
{
    return mapTexts(codes, powerStateText);
}

// Uses the 17-entry name table of powerStateName, not kPowerStates: code 17 becomes "DMTF
// Reserved" here but "Diagnostic Interrupt (INIT)" in powerStateTexts.
std::vector<std::string> powerStateNames(const std::vector<std::uint16_t>& codes)
{
    return mapTexts(codes, powerStateName);
}

std::vector<std::string> powerCapabilityTexts(const std::vector<std::uint16_t>& codes)
{
    return mapTexts(codes, powerCapabilityText);
}

std::vector<std::string> powerChangeCapabilityTexts(const std::vector<std::uint16_t>& codes)
{
    return mapTexts(codes, powerChangeCapabilityText);
}

}  // namespace pelk
