/*
 * Formats one event as text and writes it in a single call under one lock shared by all files.
 * Formatting is done before the lock is taken, so threads wait for each other only while writing.
 */
#include "events/EventDump.h"

#include "events/AlertOutputBatch.h"
#include "platform/ControlCharacter.h"
#include "wsman/soap/XmlNode.h"

#include <mutex>

namespace vantrel::events {
namespace {

std::mutex& eventDumpMutex() {
    static std::mutex mutex;
    return mutex;
}

// Line breaks keep the indented document readable; every other control
// character is escaped.
std::string terminalDumpText(const std::string& text) {
    std::string out;
    std::size_t start = 0;
    // Goes on while start equals the size, so text ending in a line break finishes with an empty
    // last piece; without a further break, substr cuts the overlong count to what is left.
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        out += platform::escapeControlCharacters(std::string_view(text).substr(start, end - start));
        if (end == std::string::npos) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

}  // namespace

void dumpEvent(std::FILE* file, const std::string& peer, bool https, const xmlDoc& event) {
    std::string text = "\n\n--------------------------------------------\n";
    text += "Incoming Event from " + peer + " (" + (https ? "HTTPS" : "HTTP") + "):\n";
    text += pelk::xml::serialize(&event, true) + "\n";
    if (file == stdout || file == stderr) text = terminalDumpText(text);
    // The alert blocks this thread holds came first.
    if (file == stdout) flushHeldAlerts();
    std::lock_guard<std::mutex> lock(eventDumpMutex());
    std::fwrite(text.data(), 1, text.size(), file);
    // Flushed under the lock, so the event leaves the stdio buffer before the next one is added.
    std::fflush(file);
}

}  // namespace vantrel::events
