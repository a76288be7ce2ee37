// The general usage text, in its ordinary and its interactive-shell variant.
#include "help/Help.h"
#include "help/HelpExamples.h"

#include "core/CommandContext.h"

#include <iostream>
#include <sstream>
#include <string>

namespace vantrel {
namespace {

using namespace helpexamples;

// Prints the general usage: banner, usage line, options, commands, target words and examples.
// Small functions build the recurring parts of the example command lines, so addresses and
// credentials come from the shared example constants. The shell mode held in CommandContext
// selects the usage line, one command entry and the set of examples; the rest is the same in both
// modes.
constexpr const char* kProgramName = "Vantrel";
constexpr const char* kVersion = "9.0.0.724";

// Leaves out the program name, because a shell example can start directly with the options.
std::string rangePrefix() { return std::string("-s ") + kStartIp + " -e " + kEndIp; }

std::string credentials() { return std::string("-u ") + kUser + " -P " + kPassword; }

// Start of the examples that address one system over HTTPS on port 664. It ends in a blank, so
// callers append either a command or -t with a target.
std::string targetPrefix() {
    return std::string("vantrel -h ") + kAddress + " -S https -p 664 " + credentials() + " -C ";
}

void printBanner() {
    std::ostream& out = helpStream();
    out << kProgramName << " v" << kVersion << '\n';
    // Pushes the version line out before the description goes through printLine.
    out.flush();
    std::ostringstream description;
    description << "Command line utility to manage DASH capable systems." << "\n\n";
    printLine(description.str());
}

// The defaults named here, such as port 664 and digest, are plain text and not read from the
// option handling, so they have to be edited by hand when a default changes. The columns are
// aligned by blanks inside the strings.
void printOptions() {
    printSection("Options allowed", {
        "-h <host>               Host Name",
        "-p <port(s)>            Server Port(s)(For discovery more than one ports can be specified seperated by commas) [default=664]",
        "-u <username>           User Name",
        "-P <password>           Password",
        "-a <digest|basic|gss|cert>   Authentication Type [default=digest]",
        "-S <http|https>         HTTP Scheme [default=https]",
        "-C                      Ignore certificate/do not verify certificate (To verify, certificate should be stored in certificate store)",
        "-t <targetpath>         Target Path",
        "-s <startip>            Start IP address for discovery (only for discovery)",
        "-e <endip>              End IP address for discovery (only for discovery)",
        "-T <timeout>            Timeout in seconds",
        "-v <1|2|3>              Verbose Level [ 1 - More explanation on error, 2-Dump WSMAN data, 3-SSH trace]",
        "-o <verboseoutput>      Verbose output file to dump wsman data [default is sdtout]. ",
    });
}

// The two modes differ in a single entry: inside the shell the list offers exit, outside it offers
// shell. The other entries are fixed text.
void printCommands(bool shell) {
    printSection("Commands allowed", {
        "help                    Display help",
        "version                 Show vantrel version",
        "enumerate               Enumerate targets",
        "discover                Perform discovery",
        "registeredprofile       Checks the profile support",
        "indication              Indication commands(subscribe for indication, create filters/destinations",
        "listenevents            Listen for events/alerts",
        "textredirection         Configure Text Redirection services",
        "usbredirection          Configure USB Redirection services",
        "kvmredirection          Configure KVM Redirection services",
        "raw                     Issue raw commands",
        "unown                   Caution: this command clears provisioned credentials",
        "account                 Creates,Deletes and Manages the Account",
        "roles                   Manages the Roles",
        shell ? "exit                    Exit shell" : "shell                   Launch interactive DASH shell",
        "capabilities           Display Capabilities of a target",
    });
}

// A fixed list, not built from the target help functions, so a new target word must be added here
// as well.
void printTargetWords() {
    printSection("Commands specific to targets", {
        "vesk", "all", "alertdestination", "asset", "battery", "bios", "bootconfig", "computersystem",
        "diskinfo", "dhcpclient", "dnsclient", "ethernetport", "fan", "filtercollection",
        "indicationfilter", "indicationsubscription", "indicatorled", "ipconfiguration", "ipinterface",
        "kvmredirection", "logentry", "memory", "mediaredirection", "networkport",
        "opaquemanagementdata", "operatingsystem", "pcidevice", "physicalcomputersystemview",
        "platformwatchdog", "powerscheduler", "powersupply", "processor", "recordlog",
        "registeredprofile", "role", "sensor", "serviceprocessor", "software", "ssh", "telnet",
        "textredirection", "usbredirection", "user", "softwareinstallationservice",
        "softwareinstallationservicecapabilities", "upgradablesoftware", "wifiport",
    });
}

// Combines host name and address with plain discover and discover info, which gives four lines.
// They start with the program name in both modes.
std::vector<std::string> hostDiscoveryExamples() {
    const std::string byName = std::string("vantrel -h ") + kHostName + " -S http -p 623 discover";
    const std::string byAddress = std::string("vantrel -h ") + kAddress + " -S http -p 623 discover";
    return {byName, byAddress, byName + " info", byAddress + " info"};
}

void printOrdinaryExamples() {
    const std::string range = "vantrel " + rangePrefix();
    // Six range examples vary the credentials, ports and scheme; the four host examples are
    // appended below, which makes ten lines in the section.
    std::vector<std::string> discovery = {
        range + " " + credentials() + " -p 623 discover",
        range + " -p 623 discover",
        range + " -p 623,664,8889 discover",
        range + " -S http  -p 623 discover",
        range + " -S https -p 664 discover",
        range + " discover info",
    };
    // The vector returned by the call lives until the loop ends, so binding its elements by
    // reference is valid; push_back copies them.
    for (auto& line : hostDiscoveryExamples()) {
        discovery.push_back(line);
    }
    printSection("Discovery example", discovery);
    printSection("Enumerate target example", {
        targetPrefix() + "enumerate computersystem",
        targetPrefix() + "enumerate processor",
        targetPrefix() + "enumerate bootconfig",
    });
    printSection("Executing commands on a target example", {
        targetPrefix() + "-t computersystem[0] power on",
        targetPrefix() + "-t processor[0] enumerate memory",
        targetPrefix() + "-t bootconfig[0] changebootorder 1 0",
    });
}

// Shell counterpart of printOrdinaryExamples: two range lines and the four host lines make six. It
// has no section on executing commands on a target.
void printShellExamples() {
    std::vector<std::string> discovery = {
        "vantrel " + rangePrefix() + " " + credentials() + " -p 623 discover",
        rangePrefix() + " -p 623,664,8889 discover",
    };
    for (auto& line : hostDiscoveryExamples()) {
        discovery.push_back(line);
    }
    printSection("Discovery example", discovery);
    // The first line relies on no options at all, while the second gives host, scheme, port and
    // credentials within the command itself.
    printSection("Enumerate target example", {
        "enumerate computersystem",
        std::string("-h ") + kAddress + " -S https -p 664 " + credentials() + " -C enumerate computersystem",
    });
}

bool inShellMode() { return CommandContext::instance().shellMode; }

}  // namespace

// The order of the calls is the order of the text on screen.
void printUsage() {
    printBanner();
    // Read once and reused, so the usage line, the exit or shell entry and the examples agree
    // within one printout.
    const bool shell = inShellMode();
    printUsageSection({shell ? "[options] commands" : "vantrel [options] commands"});
    printOptions();
    printCommands(shell);
    printTargetWords();
    printLine("Example usage:");
    if (shell) {
        printShellExamples();
    } else {
        printOrdinaryExamples();
    }
}

}  // namespace vantrel
