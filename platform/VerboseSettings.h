// The process-wide verbose level (-v) and the name of the WS-Management debug
// file (-o), read by the connection code of every thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace vantrel {

extern std::atomic<std::int32_t> verboseLevel;
extern std::string verboseLogFile;
extern std::mutex verboseLogFileMutex;

// A copy of the debug file name, taken under its lock.
std::string getLogFilePath();
void setLogFilePath(const std::string& path);

}  // namespace vantrel
