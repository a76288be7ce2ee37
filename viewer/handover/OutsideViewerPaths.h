// Where the outside viewers are: beside the program by default, each one
// movable by the settings file config/outsideViewers.json of the installation.
#pragma once

#include <string>

namespace lumikon {

struct OutsideViewerPaths {
    std::string putty;
    std::string legacyViewer;
    std::string tvnViewer;
    std::string brindo;
};

// The settings file that belongs to a program in `programFolder`: the
// "config" folder beside that folder, as the installation lays them out.
std::string outsideViewerSettingsPath(const std::string& programFolder);

// The defaults (putty, LegacyViewer/NorvexKVMConnect, tvnviewer and Brindo in
// `programFolder`), each replaced by the string of the same key ("putty",
// "legacyViewer", "tvnViewer", "brindo") in the settings file; a relative
// path there is taken from `programFolder`. A missing or unreadable file, or
// a key that is not a non-empty string, leaves the default.
OutsideViewerPaths loadOutsideViewerPaths(const std::string& programFolder);

}  // namespace lumikon
