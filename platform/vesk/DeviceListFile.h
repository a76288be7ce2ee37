// Where the relay keeps its device list: a JSON file in the installation's
// "config" folder (beside the program's folder).
#pragma once

#include <filesystem>
#include <string>

namespace platform::vesk {

std::filesystem::path deviceListPath();
// The file's whole text; empty when it is missing or unreadable.
std::string readDeviceList();
// Points the device list at another folder; an empty path restores the default.
void setConfigFolderForTesting(const std::filesystem::path& folder);

}  // namespace platform::vesk
