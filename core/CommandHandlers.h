// Entry points of the command handlers that the text-mode routing calls. Each
// layer that implements a command defines its function; until then the core's
// stand-in reports that the function is not supported and returns -1.
//
// Every handler reads what it needs from the thread's CommandContext and returns
// 0 on success or a non-zero result (usually -1) after reporting the failure
// itself. Interactive flows return their outcome too, so a failed session never
// ends a text-mode run with exit code 0.
#pragma once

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

}  // namespace vantrel
