#include "commands/redirection/ViewerDisplay.h"

#include <cstdlib>
#include <sstream>
#include <vector>

namespace vantrel {

namespace {

bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The plugin names of QT_QPA_PLATFORM: entries separated by ';', each a name
// optionally followed by ":arguments".
std::vector<std::string> platformNames()
{
    std::vector<std::string> names;
    const char* value = std::getenv("QT_QPA_PLATFORM");
    std::istringstream entries(value != nullptr ? value : "");
    for (std::string entry; std::getline(entries, entry, ';');) {
        const std::string name = trimmed(entry.substr(0, entry.find(':')));
        if (!entry.empty()) names.push_back(name);
    }
    return names;
}

bool platformCanStart(const std::string& name)
{
    if (name == "xcb") return isSet("DISPLAY");
    if (name.rfind("wayland", 0) == 0) return isSet("WAYLAND_DISPLAY");
    return true;
}

}  // namespace

std::string viewerDisplayRefusal()
{
    const std::vector<std::string> names = platformNames();
    if (names.empty()) {
        if (isSet("DISPLAY") || isSet("WAYLAND_DISPLAY")) return {};
        return "no display to show the KVM viewer on: set DISPLAY or WAYLAND_DISPLAY to a running display server";
    }
    for (const std::string& name : names) {
        if (platformCanStart(name)) return {};
    }
    return "no display to show the KVM viewer on: QT_QPA_PLATFORM names platforms whose display (DISPLAY for xcb, "
           "WAYLAND_DISPLAY for wayland) is not set";
}

}  // namespace vantrel
