// Whether an X display opens for us, asked of its server: the connection a
// window program's X library makes (the display's socket or TCP port), the
// connection set-up of the X11 protocol with the MIT-MAGIC-COOKIE-1 of the
// authority file for that display, and the server's answer read whole, with
// the screen the display names among its screens. So a start that runs a
// window program refuses a display that would refuse the program (nothing
// there, a refused cookie, a server that does not answer, no such screen)
// before it changes anything, though vantrel links no X library.
#pragma once

#include "redirection/X11Authority.h"
#include "redirection/X11DisplayName.h"
#include "redirection/X11Setup.h"

#include <chrono>
#include <string>

namespace vantrel {

// How long a display server is given to answer the set-up, as the viewer
// gives its own (LumikonCommandLine.h).
inline constexpr std::chrono::seconds kX11DisplayAnswerWait{9};

// Why display `display` (a DISPLAY value) cannot be opened, as the end of a
// sentence ("could not connect to display :5; Invalid MIT-MAGIC-COOKIE-1
// key", "the display server did not answer within 9 seconds (DISPLAY
// host:1)"); empty when its server took our set-up and has the screen named.
// The authority file is XAUTHORITY's, else ~/.Xauthority (X11Authority.h).
// Everything it waits for (the name lookup of a TCP display's host, the
// connection, the authority file, the answer) ends within `wait`; on an
// interruptible thread (platform/Interruption.h) a signal ends the wait and
// throws platform::EInterrupted.
std::string x11DisplayRefusal(const std::string& display,
                              std::chrono::milliseconds wait = kX11DisplayAnswerWait);

}  // namespace vantrel
