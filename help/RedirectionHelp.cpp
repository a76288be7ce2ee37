// Help of the media, text, KVM and USB redirection targets and of the
// kvmredirection and usbredirection command words.
#include "help/Help.h"

#include <string>

namespace vantrel {
namespace {

// Local drives are redirected from their Linux block devices (the program
// reads them with SCSI pass-through), so the examples name block devices,
// lsblk to list them, and Linux image paths.
constexpr const char* kFirstDisk = "/dev/sda";
constexpr const char* kFirstCdrom = "/dev/sr0";
// Shared by startusbr and startbiosusbr. With -d lsblk leaves out partitions, and with -p it
// prints full paths, so the output has the form of the /dev names used in the examples.
constexpr const char* kListDisksNote =
    "The Device ID can be obtained for disk drives using the command: lsblk -d -p.";
// The two ISO locations serve the startvmr examples: a local path goes with true and an HTTP
// location with false.
constexpr const char* kLocalIso = "/dos.iso";
constexpr const char* kRemoteIso = "http://192.168.0.5/dos.iso";
// The two image locations belong to the usbredirection command word, not to startvmr. The first
// illustrates the answer y and the second the answer n.
constexpr const char* kLocalImage = "/images/fedora8.iso";
constexpr const char* kRemoteImage = "http://192.168.0.5:8080/images/fedora8.iso";

void printStartVmrUsage() {
    printUsageSection({"startvmr  <isopath>  <integratedtessily>"});
    printDescriptions(makeTable({{"integratedtessily", "true|false"}, {"isopath", "path of the iso image"}}), 1);
    printExampleSection({std::string("startvmr ") + kLocalIso + " true", std::string("startvmr ") + kRemoteIso + " false"});
}

// Kept apart because startusbr and startbiosusbr take the same single argument.
void printDrivePath() { printDescriptions(makeTable({{"drivepath", "Device ID of the drive"}}), 1); }

void printStartUsbrUsage() {
    printUsageSection({"startusbr  <drivepath>"});
    printDrivePath();
    // The order matters to the reader: the note on finding the device comes before the disk
    // example, and the CD note comes directly before the CD example.
    printNote(kListDisksNote);
    printExampleSection({std::string("startusbr ") + kFirstDisk});
    printNote(std::string("The Device ID can be obtained from lsblk (Ex: CD driver can redirected using the Device ID: ") +
              kFirstCdrom + ")");
    printExampleSection({std::string("startusbr ") + kFirstCdrom});
}

// Differs from startusbr in the reboot note, which is printed before the device note and the
// examples, and in showing the disk and the CD drive in one example section.
void printStartBiosUsbrUsage() {
    printUsageSection({"startbiosusbr  <drivepath>"});
    printDrivePath();
    printNote("BIOS USB redirection requires system reboot and takes 5-10 minutes. The USB device will be "
              "accessible during BIOS/UEFI POST.");
    printNote(kListDisksNote);
    printExampleSection({std::string("startbiosusbr ") + kFirstDisk, std::string("startbiosusbr ") + kFirstCdrom});
}

// Chooses the long texts for the three start words; show, activate, disable and other words go to
// printWordUsage. The index must be below words.size(), because it is used without a check.
void printUSBRedirectionUsage(const HelpWords& words, std::size_t index) {
    const std::string& word = words[index];
    if (word == "startvmr") {
        printStartVmrUsage();
    } else if (word == "startusbr") {
        printStartUsbrUsage();
    } else if (word == "startbiosusbr") {
        printStartBiosUsbrUsage();
    } else {
        printWordUsage(words, index);
    }
}

}  // namespace

void printMediaRedirectionAllowedCommands() { printSection("Allowed commands", {"show", "enable", "disable"}); }

// Text and USB redirection use activate as the opposite of disable, while media and KVM
// redirection use enable. The words are therefore not interchangeable between these lists.
void printTextRedirectionAllowedCommands() {
    printSection("Allowed commands", {"show", "activate", "disable", "start", "starttcr"});
}

// Printed for the kvmredirection target and also at the top of the help for the command word, so a
// change here shows in both.
void printKVMRedirectionAllowedCommands() {
    printSection("Allowed commands", {"show", "enable", "disable", "connect", "startkvm", "startoskvm",
                                      "startwinrekvm", "stopwinrekvm"});
}

// Belongs to the target only. The usbredirection command word has its own pair, connect and
// disconnect, listed in printUSBRedirectionCommandHelp.
void printUSBRedirectionAllowedCommands() {
    printSection("Allowed commands", {"show", "activate", "disable", "startvmr", "startusbr", "startbiosusbr"});
}

// The table and the list printer must name the same words, since neither is derived from the
// other. The same holds for the other target printers below.
void printMediaRedirectionHelp(const HelpWords& words, std::size_t index) {
    const SubWordHelp help{
        makeTable({
            {"show", "Shows the properties of this Media Redirection"},
            {"enable", "Enables the instance of this Media Redirection"},
            {"disable", "Disables the instance of this Media Redirection"},
        }),
        printMediaRedirectionAllowedCommands,
        printWordUsage,
    };
    runSubWordRule(help, words, index);
}

void printTextRedirectionHelp(const HelpWords& words, std::size_t index) {
    const SubWordHelp help{
        makeTable({
            {"show", "Shows the properties of this text redirection"},
            {"activate", "Activates this redirection"},
            {"disable", "Disables this redirection"},
            {"start", "Starts this text redirection"},
            {"starttcr", "Starts this text redirection workflow"},
        }),
        printTextRedirectionAllowedCommands,
        printWordUsage,
    };
    runSubWordRule(help, words, index);
}

// A new KVM word has to be added in four places: the allowed list, this table, and the usage line
// and table in printKVMRedirectionCommandHelp.
void printKVMRedirectionHelp(const HelpWords& words, std::size_t index) {
    const SubWordHelp help{
        makeTable({
            {"show", "Shows the properties of this KVM redirection"},
            {"enable", "Enables KVM redirection"},
            {"disable", "Disables KVM redirection"},
            {"connect", "Launches VNC viewer"},
            {"startkvm", "Starts KVM redirection"},
            {"startoskvm", "Starts OS KVM redirection"},
            {"startwinrekvm", "Starts Windows Recovery KVM redirection"},
            {"stopwinrekvm", "Stops Windows Recovery KVM redirection"},
        }),
        printKVMRedirectionAllowedCommands,
        printWordUsage,
    };
    runSubWordRule(help, words, index);
}

// Passes printUSBRedirectionUsage instead of printWordUsage, which is how the detailed texts of
// startvmr, startusbr and startbiosusbr are reached. A new word without a branch there gets the
// general word usage.
void printUSBRedirectionHelp(const HelpWords& words, std::size_t index) {
    const SubWordHelp help{
        makeTable({
            {"show", "Shows the properties of this USB Redirection"},
            {"activate", "Activates this USB Redirection"},
            {"disable", "Disables this USB Redirection"},
            {"startvmr", "Starts virtual media redirection"},
            {"startusbr", "Starts USB redirection"},
            {"startbiosusbr", "Starts BIOS USB redirection (requires system reboot)"},
        }),
        printUSBRedirectionAllowedCommands,
        printUSBRedirectionUsage,
    };
    runSubWordRule(help, words, index);
}

// Takes no words or index, so it prints the whole text in one go: the allowed list, the full
// command line and the descriptions. The descriptions repeat the target's table with slightly
// different wording and are edited separately.
void printKVMRedirectionCommandHelp() {
    printKVMRedirectionAllowedCommands();
    printUsageSection({"vantrel -h <host> -u <user> -P <pass> [-a <digest|basic|gss|cert>] -t kvmredirection[0] [ "
                       "show|enable|disable|connect|startkvm|startoskvm|startwinrekvm|stopwinrekvm ] "});
    printDescriptions(makeTable({
                          {"show", "Shows the properties of this KVM Redirection"},
                          {"enable", "Enables KVM Redirection"},
                          {"disable", "Disables KVM Redirection"},
                          {"connect", "Launches VNC viewer"},
                          {"startkvm", "Starts KVM Redirection"},
                          {"startoskvm", "Starts OS KVM Redirection"},
                          {"startwinrekvm", "Starts Windows Recovery KVM Redirection"},
                          {"stopwinrekvm", "Stops Windows Recovery KVM Redirection"},
                      }),
                      1);
}

// Explains a dialogue rather than arguments, so after the usage it walks through the two possible
// answers. Each answer has a table followed by a matching image example.
void printUSBRedirectionCommandHelp() {
    printSection("Allowed commands", {"connect", "disconnect"});
    printUsageSection(
        {"vantrel -h <host> -u <user> -P <pass> [-a <digest|basic|gss|cert>] usbredirection [ connect | disconnect ]"});
    printDescriptions(makeTable({{"connect", "Connects to the USB Redirection"},
                                 {"disconnect", "Disconnects from the USB Redirection"}}),
                      1);
    printNote("This command expects interactive inputs. [Integrated Tessily] and [File Path]");
    // The answer y is paired with a local folder and the local image path. The example must stay
    // right after this table, because nothing in its text says which answer it illustrates.
    printDescriptions(makeTable({{"Integrated Tessily", "y  (For using default SDK Tessily)"},
                                 {"pathtoimage", "Path to the folder where the image file located"}}),
                      1);
    printExampleSection({kLocalImage});
    // The answer n is paired with a server location, shown by the HTTP image example that follows.
    printDescriptions(makeTable({{"Integrated Tessily", "n   (For using external Tessily)"},
                                 {"pathtoimage", "Path to the server where the image is located"}}),
                      1);
    printExampleSection({kRemoteImage});
}

}  // namespace vantrel
