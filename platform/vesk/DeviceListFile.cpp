/*
 * Locates the device list in the installation's config folder, or in a folder set for tests, and
 * reads it whole. The mutex lets the override change while another thread asks for the path.
 */
#include "platform/vesk/DeviceListFile.h"

#include "platform/ProcessInfo.h"

#include <fstream>
#include <iterator>
#include <mutex>

namespace platform::vesk {
namespace {

std::mutex folderMutex;
std::filesystem::path testFolder;

std::filesystem::path configFolder() {
    std::lock_guard lock(folderMutex);
    if (!testFolder.empty()) return testFolder;
    // Two levels up from the executable: /opt/app/bin/tool leads to /opt/app/config.
    return executablePath().parent_path().parent_path() / "config";
}

}  // namespace

std::filesystem::path deviceListPath() { return configFolder() / "veskDeviceList.json"; }

std::string readDeviceList() {
    std::ifstream file(deviceListPath(), std::ios::binary);
    if (!file) return {};
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void setConfigFolderForTesting(const std::filesystem::path& folder) {
    std::lock_guard lock(folderMutex);
    testFolder = folder;
}

}  // namespace platform::vesk
