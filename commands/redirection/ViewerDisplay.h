// Whether the KVM viewer will find a display to open its window on: the
// display its environment names is connected to as the viewer's window
// system will connect to it. Without one it ends at once, and a start that
// enabled the access point (or rebooted the system) for it had done so in vain.
#pragma once

#include <string>

namespace vantrel {

// Empty when the viewer's platform (QT_QPA_PLATFORM, its entries tried in
// order; by default X11 or Wayland) has the display address it needs
// (DISPLAY for xcb, WAYLAND_DISPLAY for wayland; the others draw without
// one) and a server takes a connection there. Otherwise why not, as the user
// reads it.
std::string viewerDisplayRefusal();

}  // namespace vantrel
