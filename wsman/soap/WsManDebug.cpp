// Process-wide debug output and message handler of the WS-Management client.
#include "wsman/soap/WsManDebug.h"

#include "platform/RecordFiles.h"
#include "wsman/transport/PasswordElements.h"

#include <atomic>
#include <mutex>

namespace pelk {

namespace {

std::atomic<int> logLevel{0};
std::string debugFilePath;
bool debugOn = false;
std::FILE* debugFile = nullptr;

std::mutex handlerLock;
WsManMessageHandler messageHandler;

}  // namespace

void setWsManLogLevel(int level) { logLevel = level; }
int wsmanLogLevel() { return logLevel; }
void setWsManDebugFilePath(std::string path) { debugFilePath = std::move(path); }

void startWsManDebugOutput()
{
    if (logLevel <= 1) {
        return;
    }
    debugOn = true;
    if (debugFilePath.empty()) {
        debugFile = stdout;
        return;
    }
    // Kept open for the process: a batch worker may still be writing to it
    // when another connect starts.
    int error = 0;
    debugFile = platform::recordFile(debugFilePath, error);
    if (debugFile == nullptr) {
        debugOn = false;
    }
}

bool wsmanDebugOn() { return debugOn && debugFile != nullptr; }

// Requests and replies alike pass here, so no password element reaches the
// file whichever path wrote it.
void wsmanDebugWrite(std::string_view text)
{
    if (wsmanDebugOn()) {
        const std::string masked = maskPasswordElements(std::string(text));
        std::fwrite(masked.data(), 1, masked.size(), debugFile);
    }
}

void flushAndForgetWsManDebugFile()
{
    if (debugFile != nullptr) {
        std::fflush(debugFile);
    }
    debugFile = nullptr;
}

void setWsManMessageHandler(WsManMessageHandler handler)
{
    std::lock_guard<std::mutex> guard(handlerLock);
    messageHandler = std::move(handler);
}

void logMessage(const std::string& text)
{
    std::lock_guard<std::mutex> guard(handlerLock);
    if (messageHandler) {
        messageHandler(3, text);
    }
}

}  // namespace pelk
