// Stand-ins for the command handlers of layers that are not linked in yet. A layer
// that implements a handler removes its stand-in here.
#include "core/CommandHandlers.h"

#include "core/MessageCatalog.h"
#include "core/OutputResult.h"

namespace vantrel {
namespace {

int reportNotSupported() {
    reportResult(-1, CMessageCatalog::format(CatalogCode::FunctionNotSupported), "");
    return -1;
}

}  // namespace

// Discovery.
int discoverText() { return reportNotSupported(); }

// System, account and power commands.
int doUnown() { return reportNotSupported(); }
int doPowerscheduler() { return reportNotSupported(); }

// Hardware and platform commands.
int showCapabilities() { return reportNotSupported(); }
int updateSoftware() { return reportNotSupported(); }

// Network, event and data commands.
int doRaw() { return reportNotSupported(); }
int doIndication() { return reportNotSupported(); }

// Redirection sessions.
int connectTextRedirection() { return reportNotSupported(); }
int disableTextRedirectionInteractive() { return reportNotSupported(); }
int connectUSBRedirection() { return reportNotSupported(); }
int disableUSBRedirectionInteractive() { return reportNotSupported(); }

// Event listener.
int doListenEvents() { return reportNotSupported(); }

// JSON-mode forms.
int discoverJson() { return reportNotSupported(); }
int unownRequest() { return reportNotSupported(); }
int jsonTextRedirectionCommand() { return reportNotSupported(); }
int jsonUsbRedirectionCommand() { return reportNotSupported(); }
int jsonSoftwareUpdateCommand() { return reportNotSupported(); }
int jsonIndicationCommand() { return reportNotSupported(); }

bool parseAlertPairs(const std::string&, std::map<std::string, std::string>&) {
    reportNotSupported();
    return false;
}

}  // namespace vantrel
