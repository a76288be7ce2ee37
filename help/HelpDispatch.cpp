// The topic tables of the command and target words and the help dispatcher
// that finds the printer for the words of a command.
#include "help/Help.h"
#include "help/HelpContext.h"

#include "core/CommandContext.h"
#include "core/TargetVocabulary.h"

#include <array>
#include <string>
#include <unordered_map>

namespace vantrel {
namespace {

constexpr int kUnknownCommand = 18;
constexpr int kTextRedirectionCommand = 6;
constexpr int kUsbRedirectionCommand = 7;
constexpr int kKvmRedirectionCommand = 10;

void forwardRawHelp() { printRawHelp(2); }
void forwardIndicationHelp() { printIndicationHelp(2); }
void forwardCapabilitiesHelp() { printCapabilitiesHelp(helpContextWords()); }
void forwardRegisteredProfileHelp(const HelpWords&, std::size_t index) { printRegisteredProfileHelp(index); }
void forwardEthernetPortHelp(const HelpWords&, std::size_t index) { printEthernetPortHelp(index); }
void forwardRecordLogHelp(const HelpWords&, std::size_t) { printRecordLogHelp(); }
void forwardLogEntryHelp(const HelpWords&, std::size_t) { printLogEntryHelp(); }

using TargetPrinter = void (*)(const HelpWords&, std::size_t);

constexpr HelpTopic command(std::int32_t id, std::string_view word, std::string_view description,
                            void (*printer)()) {
    return {id, word, description, printer, nullptr};
}

constexpr HelpTopic target(std::int32_t id, std::string_view word, std::string_view description,
                           TargetPrinter printer) {
    return {id, word, description, nullptr, printer};
}

// The command rows come first, the target rows after them, each at the index
// of its id.
constexpr std::array<HelpTopic, 64> kTopics = {{
    command(0, "discover", "Discover DASH systems", printDiscoverHelp),
    command(1, "enumerate", "Enumerate a target resource", printEnumerateHelp),
    command(2, "shell", "Launch interactive DASH shell", printShellHelp),
    command(3, "raw", "Issue raw WS-Management commands", forwardRawHelp),
    command(4, "unown", "Clear provisioned credentials", printUnownHelp),
    command(5, "indication", "Manage event subscriptions", forwardIndicationHelp),
    command(6, "textredirection", "Configure text redirection", printTextRedirectionCommandHelp),
    command(7, "usbredirection", "Configure USB redirection", printUSBRedirectionCommandHelp),
    command(8, "recordlog", "View record logs", printRecordLogHelp),
    command(9, "logentry", "View log entries", printLogEntryHelp),
    command(10, "kvmredirection", "Configure KVM redirection", printKVMRedirectionCommandHelp),
    command(11, "listenevents", "Listen for DASH events", printListenEventsHelp),
    command(12, "account", "Manage accounts", printAccountHelp),
    command(13, "roles", "Manage roles", printRolesHelp),
    command(14, "softwareupdate", "Start software installation", printSoftwareUpdateHelp),
    command(15, "capabilities", "Display target capabilities", forwardCapabilitiesHelp),
    command(16, "help", "Display help", printHelpCommandHelp),
    command(17, "version", "Show vantrel version", printVersionHelp),

    target(0, "computersystem", "Computer system management", printComputerSystemHelp),
    target(1, "processor", "Processor information", printProcessorHelp),
    target(2, "memory", "Memory information", printMemoryHelp),
    target(3, "sensor", "Sensor monitoring", printSensorHelp),
    target(4, "powersupply", "Power supply information", printPowerSupplyHelp),
    target(5, "fan", "Fan management", printFanHelp),
    target(6, "bootconfig", "Boot configuration", printBootConfigHelp),
    target(7, "user", "User management", printUserHelp),
    target(8, "role", "Role management", printRoleHelp),
    target(9, "software", "Software management", printSoftwareHelp),
    target(10, "operatingsystem", "Operating system information", printOperatingSystemHelp),
    target(11, "asset", "Physical asset information", printAssetHelp),
    target(12, "bios", "BIOS management", printBIOSHelp),
    target(13, "serviceprocessor", "Service processor information", printServiceProcessorHelp),
    target(14, "pcidevice", "PCI device information", printPCIDeviceHelp),
    target(15, "physicalcomputersystemview", "Physical computer system view", printPhysicalComputerSystemViewHelp),
    target(16, "ipconfiguration", "IP configuration", printIPConfigurationHelp),
    target(17, "indicatorled", "Indicator LED management", printIndicatorLEDHelp),
    target(18, "mediaredirection", "Media redirection", printMediaRedirectionHelp),
    target(19, "platformwatchdog", "Platform watchdog", printPlatformWatchdogHelp),
    target(20, "ssh", "SSH configuration", printSSHHelp),
    target(21, "telnet", "Telnet configuration", printTelnetHelp),
    target(22, "textredirection", "Text redirection", printTextRedirectionHelp),
    target(23, "usbredirection", "USB redirection", printUSBRedirectionHelp),
    target(24, "opaquemanagementdata", "Opaque management data", printOpaqueManagementDataHelp),
    target(25, "battery", "Battery management", printBatteryHelp),
    target(26, "networkport", "Network port information", printNetworkPortHelp),
    target(27, "wifiport", "WiFi port information", printWiFiPortHelp),
    target(28, "dhcpclient", "DHCP client configuration", printDHCPClientHelp),
    target(29, "ipinterface", "IP interface configuration", printIPInterfaceHelp),
    target(30, "dnsclient", "DNS client configuration", printDNSClientHelp),
    target(31, "registeredprofile", "Registered profile support", forwardRegisteredProfileHelp),
    target(32, "ethernetport", "Ethernet port information", forwardEthernetPortHelp),
    target(33, "indicationfilter", "Indication filter management", printIndicationFilterHelp),
    target(34, "filtercollection", "Filter collection management", printFilterCollectionHelp),
    target(35, "alertdestination", "Alert destination management", printAlertDestinationHelp),
    target(36, "indicationsubscription", "Indication subscription management", printIndicationSubscriptionHelp),
    target(37, "recordlog", "Record log", forwardRecordLogHelp),
    target(38, "logentry", "Log entry", forwardLogEntryHelp),
    target(39, "kvmredirection", "KVM redirection", printKVMRedirectionHelp),
    target(40, "vesk", "Norvex Cloud Management Service", printVESKHelp),
    target(41, "diskinfo", "Disk information", printDiskInfoHelp),
    target(42, "powerscheduler", "Power scheduler", printPowerSchedulerHelp),
    target(43, "softwareinstallationservice", "Software installation service", printSoftwareInstallationServiceHelp),
    target(44, "softwareinstallationservicecapabilities", "Software installation capabilities",
           printSoftwareInstallationServiceCapabilitiesHelp),
    target(45, "upgradablesoftware", "Upgradable software (JSON mode only)", printUpgradableSoftwareHelp),
}};

constexpr std::size_t kCommandRows = 18;

const std::unordered_map<std::string_view, int>& commandWordIds() {
    // Built once; a function-local static is initialised safely when two
    // threads ask at the same time.
    static const std::unordered_map<std::string_view, int> ids = [] {
        std::unordered_map<std::string_view, int> map;
        for (const auto& topic : commandHelpTopics()) {
            map.emplace(topic.word, topic.id);
        }
        return map;
    }();
    return ids;
}

bool isCommandAndTargetWord(int id) {
    return id == kTextRedirectionCommand || id == kUsbRedirectionCommand || id == kKvmRedirectionCommand;
}

}  // namespace

std::span<const HelpTopic> commandHelpTopics() { return std::span(kTopics).first(kCommandRows); }

std::span<const HelpTopic> targetHelpTopics() { return std::span(kTopics).subspan(kCommandRows); }

int lookupCommandWord(std::string_view word) {
    const auto& ids = commandWordIds();
    auto found = ids.find(word);
    return found == ids.end() ? kUnknownCommand : found->second;
}

bool printTargetHelp(const std::string& word, std::size_t index) {
    const HelpWords words = CommandContext::current().words;
    const TargetType type = lookupTargetType(word);
    for (const auto& topic : targetHelpTopics()) {
        if (topic.id == type) {
            topic.targetPrinter(words, index);
            return true;
        }
    }
    return false;
}

void doHelp(std::size_t position) {
    auto& context = CommandContext::current();
    const CCmdOption& options = context.getOptions();
    const HelpWords words = context.words;
    // A single word is "help" alone; a position past the words (no word to
    // explain) gets the usage text too rather than reading past the list.
    if (words.size() == 1 || position >= words.size()) {
        printUsage();
        return;
    }
    // "help <word> ... help" asks about <word>: without this step the last
    // "help" routes here at position 0 and the leading "help" would answer
    // with the help of the help command instead.
    if (words[position] == "help" && position + 1 < words.size()) {
        ++position;
    }
    const std::string& word = words[position];
    const int id = lookupCommandWord(word);
    if (isCommandAndTargetWord(id) && position + 1 < words.size()) {
        printTargetHelp(word, position + 1);
        return;
    }
    if (id < kUnknownCommand) {
        commandHelpTopics()[static_cast<std::size_t>(id)].commandPrinter();
        return;
    }
    if (printTargetHelp(word, position + 1)) {
        return;
    }
    if (!options.targetGiven || options.targets.empty()) {
        printUsage();
        return;
    }
    if (printTargetHelp(targetBaseName(options.targets.back()), position)) {
        return;
    }
    printSections(makeSections({{"Error", {"Invalid target type"}}}));
    printUsage();
}

}  // namespace vantrel
