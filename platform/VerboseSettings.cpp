/*
 * Holds the shared verbose settings: the level is atomic by itself, the file name is copied in and
 * out under its mutex.
 */
#include "platform/VerboseSettings.h"

namespace vantrel {

std::atomic<std::int32_t> verboseLevel{0};
std::string verboseLogFile;
std::mutex verboseLogFileMutex;

std::string getLogFilePath() {
    std::lock_guard<std::mutex> lock(verboseLogFileMutex);
    return verboseLogFile;
}

void setLogFilePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(verboseLogFileMutex);
    verboseLogFile = path;
}

}  // namespace vantrel
