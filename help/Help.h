// Usage text, help printers and the help dispatcher of vantrel, for the
// command-line core and the command classes (text mode only).
#pragma once

#include "help/HelpFramework.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vantrel {

// General usage text; the shell variant while the thread's shell flag is set.
void printUsage();

// Help of the command words of the thread's CommandContext from `position`:
// the usage text for a single word, else the help of the command or target
// word there. -1 when that word is neither (an error line, then the usage
// text), else 0. Throws std::runtime_error when the context is not initialised.
int doHelp(std::size_t position);

// Id of a top-level command word (0..17), 18 for any other word.
int lookupCommandWord(std::string_view word);

// Runs the help printer of the target `word` with a copy of the thread's
// command words and `index`; false when the word is no target word.
bool printTargetHelp(const std::string& word, std::size_t index);

// One row of the topic tables. A command row has a printer without arguments;
// a target row one that explains words[index] (index may equal the size).
struct HelpTopic {
    std::int32_t id;
    std::string_view word;
    std::string_view description;
    void (*commandPrinter)();
    void (*targetPrinter)(const HelpWords& words, std::size_t index);
};

// The 18 command rows (row index = id) and the 46 target rows (row index =
// target type). The target rows are those of the command layer's target
// table, installed before the first command runs; none until then.
std::span<const HelpTopic> commandHelpTopics();
std::span<const HelpTopic> targetHelpTopics();
void installTargetHelpTopics(std::span<const HelpTopic> topics);

// Top-level commands.
void printDiscoverHelp();
void printEnumerateHelp();
void printShellHelp();
void printTextRedirectionCommandHelp();
void printListenEventsHelp();
void printAccountHelp();
void printRolesHelp();
void printSoftwareUpdateHelp();
void printCapabilitiesAllowedCommands();
void printCapabilitiesHelp(const HelpWords& words);
void printHelpCommandHelp();
void printVersionHelp();
void printPowerSchedulerCommandUsage();
void printUpgradableSoftwareAllowedCommands();
void printUpgradableSoftwareHelp(const HelpWords& words, std::size_t index);

// indication and raw.
void printIndicationAllowedCommands();
void printIndicationHelp(std::size_t index);
void printStaticSubscribeHelp();
void printDynamicSubscribeHelp();
void printRawAllowedCommands();
void printRawHelp(std::size_t index);

// computersystem.
void printComputerSystemHelp(const HelpWords& words, std::size_t index);
void printComputerSystemAllowedCommands();
void printComputerSystemUserAllowedCommands();
void printComputerSystemBootConfigAllowedCommands();
void printComputerSystemOpaqueManagementDataAllowedCommands();

// processor, sensor, fan.
void printProcessorHelp(const HelpWords& words, std::size_t index);
void printProcessorAllowedCommands();
void printSensorHelp(const HelpWords& words, std::size_t index);
void printSensorAllowedCommands();
void printFanHelp(const HelpWords& words, std::size_t index);
void printFanAllowedCommands();

// bootconfig, bios, software.
void printBootConfigHelp(const HelpWords& words, std::size_t index);
void printBootConfigAllowedCommands();
void printBIOSHelp(const HelpWords& words, std::size_t index);
void printBIOSAllowedCommands();
void printSoftwareHelp(const HelpWords& words, std::size_t index);
void printSoftwareAllowedCommands();

// user, role.
void printUserHelp(const HelpWords& words, std::size_t index);
void printUserAllowedCommands();
void printRoleHelp(const HelpWords& words, std::size_t index);
void printRoleAllowedCommands();

// opaquemanagementdata.
void printOpaqueManagementDataHelp(const HelpWords& words, std::size_t index);
void printOpaqueManagementDataAllowedCommands();

// Redirection targets and commands.
void printMediaRedirectionHelp(const HelpWords& words, std::size_t index);
void printMediaRedirectionAllowedCommands();
void printTextRedirectionHelp(const HelpWords& words, std::size_t index);
void printTextRedirectionAllowedCommands();
void printKVMRedirectionHelp(const HelpWords& words, std::size_t index);
void printKVMRedirectionAllowedCommands();
void printUSBRedirectionHelp(const HelpWords& words, std::size_t index);
void printUSBRedirectionAllowedCommands();
void printKVMRedirectionCommandHelp();
void printUSBRedirectionCommandHelp();

// recordlog, logentry, unown, powerscheduler.
void printRecordLogHelp();
void printLogEntryHelp();
void printUnownHelp();
void printPowerSchedulerHelp(const HelpWords& words, std::size_t index);

// battery, diskinfo.
void printBatteryHelp(const HelpWords& words, std::size_t index);
void printBatteryAllowedCommands();
void printDiskInfoHelp(const HelpWords& words, std::size_t index);
void printDiskInfoAllowedCommands();

// Targets whose only command is "show".
void printMemoryHelp(const HelpWords& words, std::size_t index);
void printAssetHelp(const HelpWords& words, std::size_t index);
void printPowerSupplyHelp(const HelpWords& words, std::size_t index);
void printOperatingSystemHelp(const HelpWords& words, std::size_t index);
void printServiceProcessorHelp(const HelpWords& words, std::size_t index);
void printPCIDeviceHelp(const HelpWords& words, std::size_t index);
void printPhysicalComputerSystemViewHelp(const HelpWords& words, std::size_t index);
void printIPConfigurationHelp(const HelpWords& words, std::size_t index);
void printIndicatorLEDHelp(const HelpWords& words, std::size_t index);
void printPlatformWatchdogHelp(const HelpWords& words, std::size_t index);
void printSSHHelp(const HelpWords& words, std::size_t index);
void printTelnetHelp(const HelpWords& words, std::size_t index);
void printVESKHelp(const HelpWords& words, std::size_t index);
void printNetworkPortHelp(const HelpWords& words, std::size_t index);
void printWiFiPortHelp(const HelpWords& words, std::size_t index);
void printDHCPClientHelp(const HelpWords& words, std::size_t index);
void printIPInterfaceHelp(const HelpWords& words, std::size_t index);
void printDNSClientHelp(const HelpWords& words, std::size_t index);
// Reads the command words of the thread's CommandContext.
void printEthernetPortHelp(std::size_t index);
void printSoftwareInstallationServiceHelp(const HelpWords& words, std::size_t index);
void printSoftwareInstallationServiceCapabilitiesHelp(const HelpWords& words, std::size_t index);

// The target-row forms of the printers that take fewer arguments.
void printRegisteredProfileTargetHelp(const HelpWords& words, std::size_t index);
void printEthernetPortTargetHelp(const HelpWords& words, std::size_t index);
void printRecordLogTargetHelp(const HelpWords& words, std::size_t index);
void printLogEntryTargetHelp(const HelpWords& words, std::size_t index);

// registeredprofile and the event targets.
void printRegisteredProfileHelp(std::size_t index);
void printRegisteredProfileAllowedCommands();
void printIndicationFilterHelp(const HelpWords& words, std::size_t index);
void printIndicationFilterAllowedCommands();
void printFilterCollectionHelp(const HelpWords& words, std::size_t index);
void printFilterCollectionAllowedCommands();
void printAlertDestinationHelp(const HelpWords& words, std::size_t index);
void printIndicationSubscriptionHelp(const HelpWords& words, std::size_t index);
void printIndicationSubscriptionAllowedCommands();

}  // namespace vantrel
