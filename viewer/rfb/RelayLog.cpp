/*
 * Filters the relay library's messages by level, strips their line ends, adds a prefix and hands
 * them to the viewer's logger.
 */
#include "viewer/rfb/RelayLog.h"

#include <string>

#include "viewer/log/Logger.h"

namespace lumikon {
namespace {

constexpr std::uint8_t kRelayLogError = 1;
constexpr std::uint8_t kRelayLogInfo = 2;

bool endsInLineBreak(const std::string& text) {
    return !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

}  // namespace

void relayLog(std::uint8_t level, const char* text) {
    // The null test must precede the std::string below, which cannot be built from a null pointer.
    if (text == nullptr || (level != kRelayLogError && level != kRelayLogInfo)) return;
    std::string line(text);
    // The library ends its lines itself; the log record must not carry them.
    if (!line.empty() && line.back() == '\n') line.pop_back();
    // Runs after the line feed is gone, so "up\r\n" becomes "up".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) return;
    if (endsInLineBreak(line)) line.pop_back();
    line = "vesk:  " + line;
    if (level == kRelayLogError)
        CLogger::instance().error(kApplicationName, line);
    else
        CLogger::instance().info(kApplicationName, line);
}

}  // namespace lumikon
