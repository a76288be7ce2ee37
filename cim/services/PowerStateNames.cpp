// The two power-state tables. Their reserved ranges end one code apart (32766
// and 32767); both are kept as the power commands have always shown them.
#include "cim/services/PowerStateNames.h"

#include <array>

namespace pelk {

namespace {

// Turns a numeric power-state code into display text by using the code as a direct index into one
// of two parallel tables, one of short names and one of longer descriptions. Codes past the end of
// a table fall through to a range test that picks one of two fixed texts, so any 16-bit code gets
// an answer without an error. Position is meaning here: entry 6 of both tables speaks of the same
// hard-off state, and an entry inserted in one would pull the two apart.
constexpr std::array<const char*, 17> kNames = {
    "",
    "Other",
    "On",
    "Sleep - Light",
    "Sleep -Deep",
    "Power Cycle (Off - Soft)",
    "Off - Hard",
    "Hibernate (Off - Soft)",
    "Off - Soft",
    "Power Cycle (Off-Hard)",
    "Master Bus Reset",
    "Diagnostic Interrupt (NMI)",
    "Off - Soft Graceful",
    "Off - Hard Graceful",
    "Master Bus Reset Graceful",
    "Power Cycle (Off - Soft Graceful)",
    "Power Cycle (Off - Hard Graceful)",
};

// Neighbouring literals without a comma between them join into one entry, so several source lines
// can make up one description. Keep 17 entries: a stray comma adds one too many and does not
// compile, while a missing one leaves a null pointer at the end, from which no string can be
// built.
constexpr std::array<const char*, 17> kDescriptions = {
    "",
    "-",
    "Initiate the transition of the system to full on state (corresponding ACPI state G0/S0).",
    "Initiate the transition of the system to standby or sleep state (corresponding ACPI state G1/S1 or G1/S2).",
    "Initiate the transition of the system to standby or sleep state (corresponding ACPI state G1/S3).",
    "Transition the system to off state (corresponding ACPI state G2/S5), in which the system consumes a minimal "
    "amount of power, followed by a transition to on state (corresponding ACPI state G0/S0).",
    "Initiate the transition of the system to power off state (corresponding ACPI state G3), in which the power "
    "consumption is zero except for the real-time clock.",
    "Transition the system to hibernation state (corresponding ACPI state G1/S4) - write system context to "
    "non-volatile storage, power off the system and devices.",
    "Initiate the transition of the system to off state (corresponding ACPI state G2/S5), in which the system "
    "consumes a minimal amount of power.",
    "Transition the system to power off state (corresponding ACPI state G3), in which the power consumption is "
    "zero except for the real-time clock, followed by a transition to on state (corresponding ACPI state G0/S0).",
    "Perform hardware reset on the system.",
    "Assert an NMI on the system.",
    "Perform an orderly transition to power off state (corresponding ACPI state G2/S5), in which the system "
    "consumes a minimal amount of power.",
    "Perform an orderly transition to power off state (corresponding ACPI state G3), in which the power "
    "consumption is zero except for the real-time clock.",
    "Perform an orderly shutdown of the system followed by hardware reset.",
    "Perform an orderly transition of the system to power off state (corresponding ACPI state G2/S5), in which "
    "the system consumes a minimal amount of power, followed by a transition to on state (corresponding ACPI "
    "state G0/S0).",
    "Perform an orderly transition of the system to power off state (corresponding ACPI state G3), in which the "
    "power consumption is zero except for the realtime clock, followed by a transition to on state "
    "(corresponding ACPI state G0/S0).",
};

}  // namespace

std::string powerStateName(std::uint16_t code)
{
    // The size test guards the index: 16 is the last code read from the table, and 17 goes on to
    // the range test.
    if (code < kNames.size()) {
        return kNames[code];
    }
    return code <= 32766 ? "DMTF Reserved" : "Vendor Specific";
}

std::string powerStateDescription(std::uint16_t code)
{
    if (code < kDescriptions.size()) {
        return kDescriptions[code];
    }
    // Code 32767 still counts as reserved here, while powerStateName calls the same code vendor
    // specific.
    return code <= 32767 ? "DMTF Reserved" : "Vendor Specific";
}

}  // namespace pelk
