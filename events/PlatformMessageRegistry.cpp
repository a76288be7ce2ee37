#include "events/PlatformMessageRegistry.h"

#include <map>
#include <string_view>

namespace vantrel::events {
namespace {

// The registry file's text, embedded by the build.
constexpr std::string_view kPlatformMessagesData =
#include "PlatformMessagesData.inc"
    ;

constexpr std::string_view kPlatformMessagePrefix = "PLAT";

// Each id answers under its four-digit key and under its number without
// leading zeros, as the two forms both appear in alerts and log records.
void addPlatformMessage(std::map<std::string, std::string, std::less<>>& table, std::string_view key,
                        std::string_view text) {
    table.emplace(std::string(key), std::string(text));
    std::string_view number = key.substr(kPlatformMessagePrefix.size());
    while (number.size() > 1 && number.front() == '0') number.remove_prefix(1);
    table.emplace(std::string(kPlatformMessagePrefix) + std::string(number), std::string(text));
}

std::map<std::string, std::string, std::less<>> loadPlatformMessages() {
    std::map<std::string, std::string, std::less<>> table;
    std::string_view rest = kPlatformMessagesData;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const std::size_t tab = line.find('\t');
        if (line.empty() || line.front() == '#' || tab == std::string_view::npos) continue;
        addPlatformMessage(table, line.substr(0, tab), line.substr(tab + 1));
    }
    return table;
}

}  // namespace

const std::string& platformMessageText(const std::string& messageId) {
    static const std::map<std::string, std::string, std::less<>> table = loadPlatformMessages();
    static const std::string unknown;
    const auto found = table.find(messageId);
    return found == table.end() ? unknown : found->second;
}

}  // namespace vantrel::events
