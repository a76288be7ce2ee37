/*
 * Turns one alert record into a single text block and hands it over in one call. The callback
 * form, printAlert, only decodes the heartbeat byte and passes on to writeAlert, which drops
 * unwanted records before it builds anything.
 */
#include "events/AlertPrinter.h"

#include "events/AlertOutputBatch.h"
#include "events/PlatformMessageRegistry.h"
#include "platform/ControlCharacter.h"

#include <iostream>

namespace vantrel::events {
namespace {

constexpr std::size_t kAlertNameWidth = 25;
constexpr std::size_t kAlertRuleWidth = 80;

bool isHeartbeat(const AlertRecord& record) {
    const auto found = record.find("AlertType");
    return found != record.end() && found->second == "HeartBeat";
}

// Appended to the block in place: a line costs no strings of its own.
void appendAlertLine(std::string& block, const std::string& name, const std::string& value) {
    const std::size_t start = block.size();
    platform::appendEscapedControlCharacters(block, name);
    // Measured after escaping, so the column follows what is really printed: "AlertType" has 9
    // characters and gets 16 blanks, while a name of 25 or more gets none.
    const std::size_t width = block.size() - start;
    if (width < kAlertNameWidth) block.append(kAlertNameWidth - width, ' ');
    block += " - ";
    platform::appendEscapedControlCharacters(block, value);
    block += '\n';
}

}  // namespace

void writeAlert(AlertRecord record, bool heartbeatMode, std::ostream& out) {
    const bool heartbeat = isHeartbeat(record);
    if (heartbeat && !heartbeatMode) return;
    // Looking up a missing key adds it with an empty value; the line loop skips empty values, so
    // no blank entry is printed.
    std::string& message = record["Message"];
    std::string& messageId = record["MessageID"];
    if (message.empty()) message = platformMessageText(messageId);
    // A heartbeat passes without message or id; any other alert needs one of them.
    if (!heartbeat && message.empty() && messageId.empty()) return;

    std::string block;
    block.reserve(1024);
    for (const auto& [name, value] : record) {
        if (!value.empty()) appendAlertLine(block, name, value);
    }
    if (block.empty()) return;
    block.append(kAlertRuleWidth, '-');
    block += '\n';
    writeAlertBlock(out, block);
}

int printAlert(AlertRecord record, const void* context) {
    const bool heartbeatMode = context != nullptr && *static_cast<const unsigned char*>(context) != 0;
    writeAlert(std::move(record), heartbeatMode, std::cout);
    return 0;
}

}  // namespace vantrel::events
