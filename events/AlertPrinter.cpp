#include "events/AlertPrinter.h"

#include "events/AlertOutputBatch.h"
#include "events/PlatformMessageRegistry.h"
#include "events/TerminalText.h"

#include <iostream>

namespace vantrel::events {
namespace {

constexpr std::size_t kAlertNameWidth = 25;
constexpr std::size_t kAlertRuleWidth = 80;

bool isHeartbeat(const AlertRecord& record) {
    const auto found = record.find("AlertType");
    return found != record.end() && found->second == "HeartBeat";
}

std::string alertLine(const std::string& name, const std::string& value) {
    std::string line = escapeControlCharacters(name);
    if (line.size() < kAlertNameWidth) line.append(kAlertNameWidth - line.size(), ' ');
    return line + " - " + escapeControlCharacters(value) + "\n";
}

}  // namespace

void writeAlert(AlertRecord record, bool heartbeatMode, std::ostream& out) {
    const bool heartbeat = isHeartbeat(record);
    if (heartbeat && !heartbeatMode) return;
    std::string& message = record["Message"];
    std::string& messageId = record["MessageID"];
    if (message.empty()) message = platformMessageText(messageId);
    if (!heartbeat && message.empty() && messageId.empty()) return;

    std::string block;
    for (const auto& [name, value] : record) {
        if (!value.empty()) block += alertLine(name, value);
    }
    if (block.empty()) return;
    block += std::string(kAlertRuleWidth, '-') + "\n";
    writeAlertBlock(out, block);
}

int printAlert(AlertRecord record, const void* context) {
    const bool heartbeatMode = context != nullptr && *static_cast<const unsigned char*>(context) != 0;
    writeAlert(std::move(record), heartbeatMode, std::cout);
    return 0;
}

}  // namespace vantrel::events
