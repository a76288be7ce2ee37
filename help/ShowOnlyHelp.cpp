// Help of the targets whose only command word is "show"; they differ only
// in the description of "show".
#include "help/Help.h"
#include "help/HelpContext.h"

#include <string>

namespace vantrel {
namespace {

// Prints help for targets that offer nothing but show. The shared function builds a one-row table
// from the given description and passes it to runSubWordRule with the common printers
// printAllowedCommands and printWordUsage. A macro then generates one public function per target,
// which supplies just its description. The Ethernet port is written by hand because its function
// takes the words from the help context.
void printShowOnlyHelp(const char* description, const HelpWords& words, std::size_t index) {
    const SubWordHelp help{makeTable({{"show", description}}), printAllowedCommands, printWordUsage};
    runSubWordRule(help, words, index);
}

}  // namespace

// Defines a complete function, so its uses need no semicolon. The first argument becomes the
// function name and the second is passed on as text. The macro stands outside the unnamed
// namespace because the generated functions must be callable from other source files.
#define VANTREL_SHOW_ONLY_HELP(printer, description)                  \
    void printer(const HelpWords& words, std::size_t index) {         \
        printShowOnlyHelp(description, words, index);                 \
    }

// Expands to printMemoryHelp(words, index), which calls printShowOnlyHelp with this text. A
// further target of the same kind needs one more such line; a target with a second command word
// needs a SubWordHelp of its own.
VANTREL_SHOW_ONLY_HELP(printMemoryHelp, "Shows the properties of this memory")
VANTREL_SHOW_ONLY_HELP(printAssetHelp, "Shows the properties of this asset")
VANTREL_SHOW_ONLY_HELP(printPowerSupplyHelp, "Shows the properties of this power supply")
VANTREL_SHOW_ONLY_HELP(printOperatingSystemHelp, "Shows the properties of this operating system")
VANTREL_SHOW_ONLY_HELP(printServiceProcessorHelp, "Shows the properties of this Service Processor")
VANTREL_SHOW_ONLY_HELP(printPCIDeviceHelp, "Shows the properties of this PCI Device")
VANTREL_SHOW_ONLY_HELP(printPhysicalComputerSystemViewHelp, "Shows the properties of this Physical Computer System View")
VANTREL_SHOW_ONLY_HELP(printIPConfigurationHelp, "Shows the properties of this IP Configuration")
VANTREL_SHOW_ONLY_HELP(printIndicatorLEDHelp, "Shows the properties of this Indicator LED")
VANTREL_SHOW_ONLY_HELP(printPlatformWatchdogHelp, "Shows the properties of this Platform Watchdog")
VANTREL_SHOW_ONLY_HELP(printSSHHelp, "Shows the properties of this SSH")
VANTREL_SHOW_ONLY_HELP(printTelnetHelp, "Shows the properties of this Telnet")
VANTREL_SHOW_ONLY_HELP(printVESKHelp, "Shows the properties of this VESK")
VANTREL_SHOW_ONLY_HELP(printNetworkPortHelp, "Shows the properties of this Network Port")
VANTREL_SHOW_ONLY_HELP(printWiFiPortHelp, "Shows the properties of this WiFi Port")
VANTREL_SHOW_ONLY_HELP(printDHCPClientHelp, "Shows the properties of this DHCP Client")
VANTREL_SHOW_ONLY_HELP(printIPInterfaceHelp, "Shows the properties of this IP Interface")
VANTREL_SHOW_ONLY_HELP(printDNSClientHelp, "Shows the properties of this DNS Client")
VANTREL_SHOW_ONLY_HELP(printSoftwareInstallationServiceHelp, "Shows the properties of this Software Installation Service")
VANTREL_SHOW_ONLY_HELP(printSoftwareInstallationServiceCapabilitiesHelp,
                       "Shows the firmware update capabilities of this Software Installation Service")

#undef VANTREL_SHOW_ONLY_HELP

void printEthernetPortHelp(std::size_t index) {
    // The signature has no words parameter, so the macro cannot generate this function. The words
    // come from helpContextWords() and index must refer to that list.
    printShowOnlyHelp("Shows the properties of this Ethernet Port", helpContextWords(), index);
}

}  // namespace vantrel
