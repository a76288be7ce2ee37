/*
 * Turns the parsed options into a plan of ports, certificate and receivers, then runs the viewer
 * on it until the user quits. Options, certificate and free ports are checked in that order, and
 * the first failure ends the command with -1 before any thread exists. The running part lends the
 * receivers a heartbeat flag from its own stack frame and a dump file, so every way out of it
 * after they have started must stop them first.
 */
#include "events/ListenEventsCommand.h"

#include "core/CommandContext.h"
#include "core/InstallationPaths.h"
#include "core/VerboseSettings.h"
#include "events/AlertPrinter.h"
#include "events/IndicationListeners.h"
#include "events/LocalNetwork.h"
#include "events/RelayAlertReceiver.h"
#include "help/Help.h"
#include "platform/PortText.h"
#include "platform/RecordFiles.h"
#include "platform/SecretFileTrust.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace vantrel::events {
namespace {

constexpr const char* kEventSinkPath = "/eventsink";

struct ViewerPlan {
    ListenPorts ports;
    std::string certificatePath;
    bool startHttp = false;
    bool startHttps = false;
};

// Giving -l always asks for both receivers, so it needs the certificate even without -S https.
bool wantsHttps(const CCmdOption& options) {
    return (options.schemeGiven && options.scheme == "https") || options.listenPortsGiven;
}

// The one file that holds the HTTPS certificate and its key; false, reported,
// when it is needed and missing, or when others may change it or own it (the
// key would then not be ours alone). Others reading it is only warned of.
bool findCertificate(const CCmdOption& options, ViewerPlan& plan) {
    // The certificate path stays empty here, and runEventViewer later reads an empty path as a
    // reason to start the HTTP receiver.
    if (!wantsHttps(options)) return true;
    plan.certificatePath = getCertificatePath("cert.pem");
    if (plan.certificatePath.empty()) {
        std::cerr << "Certicate needed for https\n";
        return false;
    }
    const platform::SecretFileTrust trust = platform::judgeSecretFile(plan.certificatePath);
    switch (trust.verdict) {
    case platform::SecretFileTrust::Verdict::Trusted:
        return true;
    case platform::SecretFileTrust::Verdict::ReadableByOthers:
        std::cerr << "Warning: " << trust.reason << "\n";
        return true;
    case platform::SecretFileTrust::Verdict::Refused:
        std::cerr << "Error: " << trust.reason << "\n";
        return false;
    }
    // Reached only by a verdict that none of the cases names; it counts as a refusal.
    return false;
}

// Must agree with the receivers runEventViewer starts afterwards: both with -l, the one of the
// scheme with -S, and plain HTTP with neither. Without an address for the default route the URI
// names the loopback address, which only this machine can use.
void printEventsUris(const CCmdOption& options, const ViewerPlan& plan) {
    const std::string address = localIPv4Address().value_or("127.0.0.1");
    if (options.listenPortsGiven) {
        printEventsUri(address, kEventSinkPath, "http", plan.ports.httpPort);
        printEventsUri(address, kEventSinkPath, "https", plan.ports.httpsPort);
    } else if (options.schemeGiven) {
        printEventsUri(address, kEventSinkPath, options.scheme, plan.ports.port);
    } else {
        printEventsUri(address, kEventSinkPath, "http", plan.ports.httpPort);
    }
}

bool portsAreFree(const ViewerPlan& plan) {
    // A receiver that is not wanted is skipped, so with -S https a busy HTTP port does not matter.
    // The check stops at the first busy port.
    for (const auto& [wanted, port] : {std::pair{plan.startHttp, plan.ports.httpPort},
                                       std::pair{plan.startHttps, plan.ports.httpsPort}}) {
        if (wanted && !isPortFree(static_cast<std::uint16_t>(port))) {
            std::cerr << "Port " << port << " is already in use. Please use an unused port.\n";
            return false;
        }
    }
    return true;
}

// False when standard input ended before the user started the viewer.
bool waitForStart(bool heartbeatMode) {
    if (heartbeatMode) {
        std::cout << "Heartbeat mode (-heartbeat): listener starts immediately and shows Heartbeats.\n"
                  << "Send SIGINT / kill the process to stop.\n";
        return true;
    }
    std::cout << "Press 'Q' & 'Enter' at any time to quit event viewer\n"
              << "Press 'Enter' to start receiving events....\n"
              << std::flush;
    // Takes a single character and leaves the rest of the input for waitForQuit. The stream fails
    // only when there was nothing left to read.
    std::cin.get();
    if (!std::cin) {
        std::cout << "User terminated listen events" << std::flush;
        return false;
    }
    return true;
}

// The raw dump of -v 2 with -o, or none.
std::FILE* openDumpFile() {
    const std::string path = getLogFilePath();
    // Null means that no dump is wanted, which differs from the stdout returned below when the
    // file was wanted but could not be opened.
    if (verboseLevel.load() < 2 || path.empty()) return nullptr;
    // It holds whole requests and replies: no one else's to read or to
    // redirect. Kept open for the process, as the client's dump is.
    int error = 0;
    std::FILE* file = platform::recordFile(path, error);
    if (file != nullptr) return file;
    std::cerr << "Warning: Failed to open verbose file '" << path << "', falling back to stdout\n";
    return stdout;
}

void flushDumpFile(std::FILE* file) {
    // The test matters because fflush on a null pointer would flush every open output stream.
    if (file != nullptr) std::fflush(file);
}

void waitForQuit() {
    // The end of input also ends the loop, so a closed standard input stops the viewer as Q does.
    // Other characters, newlines included, are read and dropped.
    for (int key = std::cin.get(); std::cin && key != 'q' && key != 'Q'; key = std::cin.get()) {
    }
}

// A null member is a receiver that was not wanted or whose thread could not be created. The
// objects must live until the listener threads have been joined.
struct Receivers {
    std::unique_ptr<IndicationListener> http;
    std::unique_ptr<IndicationListener> https;
};

// Succeeds when at least one wanted receiver is there: with -l, a missing HTTPS receiver gives the
// warning and true, and only the loss of both gives false. A receiver that is there has its
// thread, but may still fail to open its port; the thread reports that itself.
bool startReceivers(const ViewerPlan& plan, const unsigned char* heartbeatFlag, std::FILE* dumpFile,
                    Receivers& receivers) {
    if (plan.startHttp) {
        // The empty certificate path is what selects the HTTP slot.
        receivers.http = startIndicationListener(plan.ports.httpPort, "", kEventSinkPath, printAlert, heartbeatFlag,
                                                 dumpFile);
    }
    if (plan.startHttps) {
        receivers.https = startIndicationListener(plan.ports.httpsPort, plan.certificatePath, kEventSinkPath,
                                                  printAlert, heartbeatFlag, dumpFile);
    }
    const bool missing = (plan.startHttp && !receivers.http) || (plan.startHttps && !receivers.https);
    if (!missing) return true;
    if (receivers.http || receivers.https) {
        std::cerr << "Warning: One of the configured event receivers failed to start. Continuing with the other.\n";
        return true;
    }
    std::cerr << "Error: Could not start any event receiver. Common causes:\n"
              << "  - The chosen port is already in use (kill the other vantrel, or pick a different -p).\n"
              << "  - For -S https, a valid cert.pem must be present in certs/ (Windows) or /etc/vantrel/certs/ "
                 "(Linux).\n"
              << "  - The chosen scheme/port pair does not match what the BMC's subscription expects.\n";
    return false;
}

// Lists only the receivers that are there, HTTP first, so the relay is not told of a port whose
// receiver is missing.
std::vector<int> receiverPorts(const ViewerPlan& plan, const Receivers& receivers) {
    std::vector<int> ports;
    if (receivers.http) ports.push_back(plan.ports.httpPort);
    if (receivers.https) ports.push_back(plan.ports.httpsPort);
    return ports;
}

// The order matters. The threads are joined first, as they deliver through records that the
// receivers own; then the receivers are freed, and the dump is flushed once no listener thread can
// write to it.
void stopReceivers(Receivers& receivers, std::FILE* dumpFile) {
    stopEventListeners();
    receivers = {};
    flushDumpFile(dumpFile);
}

int runViewer(const CCmdOption& options, const ViewerPlan& plan) {
    const unsigned char heartbeatFlag = options.heartbeat ? 1 : 0;
    if (!waitForStart(options.heartbeat)) return -1;
    std::cout << "\n\t\t\t\tDASH Event viewer\n" << std::flush;
    std::FILE* dumpFile = openDumpFile();
    Receivers receivers;
    // False means that no receiver is there, so only the dump is left to tidy up.
    if (!startReceivers(plan, &heartbeatFlag, dumpFile, receivers)) {
        flushDumpFile(dumpFile);
        return -1;
    }
    // Made on every run, with or without a relay; stopped after the receivers.
    RelayAlertReceiver relayAlerts;
    try {
        relayAlerts.start(options, receiverPorts(plan, receivers));
    } catch (...) {
        // The receivers hold the address of heartbeatFlag: they must not outlive this frame.
        stopReceivers(receivers, dumpFile);
        throw;
    }
    if (options.heartbeat) {
        // Never returns: in heartbeat mode the viewer ends with the process, and the stop below is
        // not reached.
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    waitForQuit();
    stopReceivers(receivers, dumpFile);
    return 0;
}

// The two ports of -l. The option parser checked each one it was given; a
// scheme -l did not name has none, and its receiver would start on a port
// nobody chose.
int checkSchemePorts(const CCmdOption& options, ListenPorts& ports) {
    const std::optional<std::uint16_t> http = platform::portFromText(options.httpListenPort);
    const std::optional<std::uint16_t> https = platform::portFromText(options.httpsListenPort);
    // A port that was not named fails the same way as a bad one, so naming only http:8080 is
    // refused too.
    if (!http || !https) {
        std::cerr << "Ports for both http and https need to be provided. Example: vantrel -l "
                     "http:8080,https:8081 listenevents\n";
        return -1;
    }
    if (*http == *https) {
        std::cerr << "Two ports can't be same " << options.httpListenPort << "\n";
        return -1;
    }
    ports.httpPort = *http;
    ports.httpsPort = *https;
    return 0;
}

}  // namespace

// Checks -l, then -p, then -S, and stops at the first error. Ports that no option sets keep the
// values the caller passed in, and some may already have been changed when -1 is returned.
int checkListenPorts(const CCmdOption& options, ListenPorts& ports) {
    if (options.listenPortsGiven && checkSchemePorts(options, ports) != 0) return -1;
    if (options.portGiven) {
        // 0 would bind each receiver to a port of its own that no printed
        // URI names: refused with the others.
        const std::optional<std::uint16_t> port = platform::portFromText(options.port);
        if (!port) {
            std::cerr << "Invalid port number " << options.port << "\n";
            return -1;
        }
        // One -p value goes to all three fields, so it holds whichever scheme is chosen.
        ports.port = ports.httpPort = ports.httpsPort = *port;
    }
    // The comparison is exact, so an upper-case HTTP is refused.
    if (options.schemeGiven && options.scheme != "http" && options.scheme != "https") {
        std::cerr << "Invalid scheme " << options.scheme << "\n";
        return -1;
    }
    return 0;
}

void printEventsUri(const std::string& address, const std::string& path, const std::string& scheme, int port) {
    // Flushed at once so that the URI is visible before the viewer waits for a key.
    std::cout << "Events URI: " << scheme << "://" << address << ":" << port << path << "\n" << std::flush;
}

int runEventViewer(const CCmdOption& options) {
    ViewerPlan plan;
    // The certificate is looked for only once the ports and scheme have passed, so a wrong option
    // gives one message.
    if (checkListenPorts(options, plan.ports) != 0 || !findCertificate(options, plan)) return -1;
    printEventsUris(options, plan);
    if (!options.listenPortsGiven) plan.ports.httpPort = plan.ports.httpsPort = plan.ports.port;
    // At least one receiver is always planned. Without -S and -l the certificate path is empty and
    // HTTP starts; -S https has a path by now and starts HTTPS alone; -l starts both.
    plan.startHttp = (options.schemeGiven && options.scheme == "http") || options.listenPortsGiven ||
                     plan.certificatePath.empty();
    plan.startHttps = wantsHttps(options) && !plan.certificatePath.empty();
    if (!portsAreFree(plan)) return -1;
    return runViewer(options, plan);
}

int doListenEvents() {
    CommandContext& context = CommandContext::current();
    context.getOptions();
    if (context.words.size() > 1) {
        doHelp(0);
        return -1;
    }
    return runEventViewer(context.getOptions());
}

}  // namespace vantrel::events
