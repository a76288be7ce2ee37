// The listenevents command: the interactive event viewer. It tells the user
// the URI to subscribe with, starts the HTTP and/or HTTPS receiver, prints
// every alert that arrives, and stops when Q is typed (or never, with
// -heartbeat, until the process is killed).
#pragma once

#include "core/CmdOption.h"

namespace vantrel::events {

struct ListenPorts {
    int port = 8080;
    int httpPort = 8080;
    int httpsPort = 8080;
};

// The ports of -p and -l and the -S scheme; -1 after the first error, which
// goes to standard error.
int checkListenPorts(const CCmdOption& options, ListenPorts& ports);

// "Events URI: <scheme>://<address>:<port><path>".
void printEventsUri(const std::string& address, const std::string& path, const std::string& scheme, int port);

// The text-mode command: the viewer, or its help (and -1) when more words follow.
int doListenEvents();

// The viewer itself on `options`, for a caller whose own words follow (the
// sensor's event subscription); 0 after Q, -1 on an error.
int runEventViewer(const CCmdOption& options);

}  // namespace vantrel::events
