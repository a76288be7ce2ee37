// The usbredirection command word.
#include "commands/redirection/USBRedirectionCommands.h"

#include "cim/services/FolderRedirection.h"
#include "commands/FailureReport.h"
#include "commands/redirection/RedirectionInstances.h"
#include "commands/redirection/USBRedirectionExec.h"
#include "commands/redirection/USBRedirectionRecord.h"
#include "core/CommandContext.h"
#include "core/OutputResult.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <vector>

namespace vantrel {

namespace {

// Pairs the holder through which later requests go with one reading of its state. Printing and the
// enabled test use that reading, so they show the access point as it was when listed, not as it is
// when the user answers.
struct ListedUSBAccessPoint {
    pelk::USBRedirectionSAPHolderPtr holder;
    pelk::USBRedirectionSAPRecord snapshot;
};

// A position in the result is the instance number, so the enumeration order must be kept. Nothing
// is caught here: an exception from any read leaves the caller with no list rather than a partial
// one.
std::vector<ListedUSBAccessPoint> listUSBAccessPoints(pelk::IClient& connection)
{
    std::vector<ListedUSBAccessPoint> listed;
    for (auto cursor = pelk::CIM_USBRedirectionSAP::enumerate(&connection); !cursor.isEnd(); cursor.next()) {
        ListedUSBAccessPoint point{pelk::makeUSBRedirectionSAPHolder(pelk::getUSBRedirectionSAP(cursor)), {}};
        point.snapshot = pelk::snapshotUSBRedirectionSAP(*point.holder);
        listed.push_back(std::move(point));
    }
    return listed;
}

// The caller picks the number, which must be the one it will accept as the user's choice: a
// position in the full list for connecting, in the enabled ones for disabling.
void printUSBAccessPoint(const ListedUSBAccessPoint& point, std::int32_t number, bool verbose)
{
    USBRedirection_Dispatcher record;
    makeUSBRedirectionDispatcher(record, point.snapshot, number, "N/A");
    record.print(verbose);
}

// The image path and whether our server is to serve it; empty when nothing was read.
std::string promptImagePath(bool& integrated)
{
    std::cout << "\n\nUsing Integrated Web Server(Y/N) : " << std::flush;
    char answer = 'n';
    // At the end of the input the answer counts as no. The stream then stays failed, so the path
    // read below fails as well and the caller gets an empty path.
    if (!(std::cin >> answer)) {
        answer = 'n';
    }
    integrated = answer == 'Y' || answer == 'y';
    if (integrated) {
        std::cout << "\nSDK USBRedirection supports HTTP/HTTPS as transport protocol\n"
                  << "\nProvide the File Path in the format [{drive}:{folder-path}/{image}.iso]\n"
                  << " \nExample -- C:/images/fedora8.iso \n"
                  << " \nFile Path: " << std::flush;
    } else {
        std::cout << "\nProvide the File Path [http://{ip-address}[:{port}]/{path-to-image}/{image}.iso]  :"
                  << std::flush;
    }
    std::string path;
    if (!(std::cin >> path)) {
        path.clear();
    }
    return path;
}

// Judges the text alone, without opening anything. A location containing "://" passes whatever its
// ending; any other needs .iso or .img in either case, so "C:/images/Disk.ISO" gives ".iso" and
// passes.
bool isImageLocation(const std::string& path)
{
    if (path.find("://") != std::string::npos) {
        return true;
    }
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".iso" || extension == ".img";
}

int jsonUsbRedirectionDisconnect(const CCmdOption& options, const std::string& instance)
{
    return disableEnabledInstance(options, "usbredirection", "USB", instance, [] {
        std::vector<bool> states;
        for (const ListedUSBAccessPoint& point : listUSBAccessPoints(CommandContext::current().getConnection())) {
            // Disabled access points keep their place as false, so an index still means the listed
            // instance: states 3 and 2 give false, true. A state without a value counts as not
            // enabled.
            states.push_back(point.snapshot.EnabledState == 2);
        }
        return states;
    });
}

}  // namespace

std::int32_t readInstanceNumber(std::int64_t count)
{
    std::string word;
    if (!(std::cin >> word)) {
        return -1;
    }
    return parseInstanceNumber(word, count);
}

int connectUSBRedirection()
{
    CommandContext& context = CommandContext::current();
    pelk::IClient& connection = context.getConnection();
    const bool verbose = context.getOptions().verbose;
    std::vector<ListedUSBAccessPoint> listed = listUSBAccessPoints(connection);
    for (std::size_t n = 0; n < listed.size(); ++n) {
        printUSBAccessPoint(listed[n], static_cast<std::int32_t>(n), verbose);
    }
    context.instanceCount = static_cast<std::int64_t>(listed.size());
    // Nothing to connect to: the command did not do what it was asked.
    if (listed.empty()) {
        return reportReadFailure("No USB Redirection instances found.", "", "");
    }
    std::cout << "\n\n\nChoose valid instance number from the above list : " << std::flush;
    const std::int32_t choice = readInstanceNumber(static_cast<std::int64_t>(listed.size()));
    // This must come before the cast to an index below, where -1 would become a huge number.
    if (choice == -1) {
        std::cout << "\nInvalid USB Redirection instance number selected by user\n";
        return -1;
    }
    bool integrated = false;
    const std::string path = promptImagePath(integrated);
    if (path.empty()) {
        std::cerr << "\nError: Invalid file path.\n";
        return -1;
    }
    std::cout << "\nPlease Wait....\n";
    if (!isImageLocation(path)) {
        std::cerr << "Error: Only .iso and .img files are supported for USB redirection\n";
        return -1;
    }
    // The list is unfiltered, so the choice is both the index and the instance number. The session
    // clones the holder and does not depend on the list afterwards.
    CUSBRedirectionExec exec(*listed[static_cast<std::size_t>(choice)].holder, choice);
    return exec.configureVmr(path, integrated ? "true" : "false");
}

// Numbers count only the enabled access points: with states 3, 2, 2 the second is shown as 0 and
// the third as 1, and answering 1 disables the third.
int disableUSBRedirectionInteractive()
{
    CommandContext& context = CommandContext::current();
    pelk::IClient& connection = context.getConnection();
    const bool verbose = context.getOptions().verbose;
    std::vector<ListedUSBAccessPoint> all = listUSBAccessPoints(connection);
    // These point into the full list, which must neither grow nor go away while they are in use.
    std::vector<const ListedUSBAccessPoint*> enabled;
    for (const ListedUSBAccessPoint& point : all) {
        if (point.snapshot.EnabledState == 2) {
            printUSBAccessPoint(point, static_cast<std::int32_t>(enabled.size()), verbose);
            enabled.push_back(&point);
        }
    }
    // Counts disabled access points too, unlike the range accepted for the choice.
    context.instanceCount = static_cast<std::int64_t>(all.size());
    if (all.empty()) {
        return reportReadFailure("No USB Redirection Service is currently enabled", "", "");
    }
    // Access points exist but none is on, so there is nothing to do and the command succeeds; a
    // system listing none is reported as a failure above.
    if (enabled.empty()) {
        std::cout << "No USB Redirection Service is currently enabled\n";
        return 0;
    }
    std::cout << "\n\nChoose valid instance number from the above list : " << std::flush;
    const std::int32_t choice = readInstanceNumber(static_cast<std::int64_t>(enabled.size()));
    if (choice == -1) {
        std::cerr << "\nError: Invalid instance number\n";
        return -1;
    }
    CUSBRedirectionExec exec(*enabled[static_cast<std::size_t>(choice)]->holder, choice);
    // The disable goes through the cloned holder and not the number, so a position among the
    // enabled ones is enough here.
    return exec.reportDisabled();
}

int jsonUsbRedirectionCommand()
{
    CommandContext& context = CommandContext::current();
    if (!context.initialized) {
        throw std::runtime_error("CommandContext is not initialized. Call initialize() first.");
    }
    const std::vector<std::string> words = context.words;
    const CCmdOption options = context.getOptions();
    // Three words are enough for a disconnect; connect also needs the flag and the image, and
    // checks for five itself.
    if (words.size() < 3) {
        reportError(-1, "Invalid arguments");
        return -1;
    }
    if (words[1] == "connect") {
        if (words.size() < 5) {
            reportError(-1, "Invalid arguments");
            return -1;
        }
        // Only a single y or Y asks for the local server; any other word, "yes" included, gives
        // "false".
        const std::string flag = words[3] == "y" || words[3] == "Y" ? "true" : "false";
        // The nested command takes the image before the flag, the reverse of the request's order.
        return runNestedRedirection(options, "usbredirection", words[2], {"startvmr", words[4], flag});
    }
    if (words[1] == "disconnect") {
        return jsonUsbRedirectionDisconnect(options, words[2]);
    }
    reportError(-1, "Invalid arguments");
    return -1;
}

}  // namespace vantrel
