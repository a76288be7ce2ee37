// Entry points of the command handlers that the text-mode routing calls. Each
// layer that implements a command defines its function; until then the core's
// stand-in reports that the function is not supported and returns -1.
//
// Every handler reads what it needs from the thread's CommandContext and returns
// 0 on success or a non-zero result (usually -1) after reporting the failure
// itself. Interactive flows return their outcome too, so a failed session never
// ends a text-mode run with exit code 0.
#pragma once

#include <map>
#include <string>

namespace vantrel {

// Command tree: walks the -t path of the options and runs the command words there.
int executeTargetPath();

// Discovery of DASH systems in text mode.
int discoverText();

// System, account and power commands.
int doUnown();
int accountMenu();
int rolesMenu();
int doPowerscheduler();

// Hardware and platform commands.
int showCapabilities();
int updateSoftware();

// Network, event and data commands.
int doRaw();
int doIndication();

// Redirection sessions, interactive text-mode flows.
int connectTextRedirection();
int disableTextRedirectionInteractive();
int connectUSBRedirection();
int disableUSBRedirectionInteractive();

// Event listener.
int doListenEvents();

// JSON-mode forms of the commands above (the agent's words).
int discoverJson();
int unownRequest();
int jsonTextRedirectionCommand();
int jsonUsbRedirectionCommand();
int jsonSoftwareUpdateCommand();
int jsonIndicationCommand();

// Runs an alert text (a WS-Management event document) through the event sink as
// if it had been posted from peer "0.0.0.0", and gives the event's name/value
// pairs (a later pair of one name replaces the earlier). False when the text
// could not be processed; the sink reports why.
bool parseAlertPairs(const std::string& alertText, std::map<std::string, std::string>& pairs);

}  // namespace vantrel
