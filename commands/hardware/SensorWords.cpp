// Sensor command words.
#include "commands/hardware/SensorWords.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <utility>

namespace vantrel {

namespace {

// Turns the words of the sensor commands into what the requests need, through fixed tables, a
// strict number parser and two string builders. The lookups and the parser return an empty
// optional for a word they do not know, so the caller decides how to report it. The functions
// share only the constant tables and can be called in any order.
constexpr std::array<std::pair<std::string_view, const char*>, 6> kThresholdWords{{
    {"lnc", "LowerThresholdNonCritical"},
    {"unc", "UpperThresholdNonCritical"},
    {"lc", "LowerThresholdCritical"},
    {"uc", "UpperThresholdCritical"},
    {"lf", "LowerThresholdFatal"},
    {"uf", "UpperThresholdFatal"},
}};

// The position of a word is its mode number, so "pushbatch" at index 2 gives 2. Reordering the
// list changes what deliveryModeFor returns.
constexpr std::array<std::string_view, 4> kDeliveryModes{"push", "pushack", "pushbatch", "pull"};

// The port the event listener takes when none is given.
constexpr const char* kDefaultListenerPort = "8080";

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        // The name a"b becomes "a\"b" with the outer quotes added.
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

}  // namespace

std::optional<std::string> thresholdPropertyFor(const std::string& word)
{
    for (const auto& [name, property] : kThresholdWords) {
        if (word == name) {
            return property;
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> deliveryModeFor(const std::string& word)
{
    for (std::size_t i = 0; i < kDeliveryModes.size(); ++i) {
        if (word == kDeliveryModes[i]) {
            return static_cast<std::uint32_t>(i);
        }
    }
    return std::nullopt;
}

std::optional<std::int32_t> parseWholeInt32(const std::string& word)
{
    if (word.empty()) {
        return std::nullopt;
    }
    // strtoll sets errno only on failure, so an old ERANGE would otherwise reject a good number.
    // For "12x" the end pointer stops at the x and the word is refused.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(word.c_str(), &end, 10);
    if (end == word.c_str() || *end != '\0' || errno == ERANGE || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::string alertIndicationQuery(const std::string& systemCreationClassName, const std::string& systemName)
{
    return "select * from CIM_AlertIndication where SystemCreationClassName=" + quoted(systemCreationClassName) +
           ", SystemName=" + quoted(systemName);
}

std::string eventSinkAddress(const CCmdOption& options, const std::string& host)
{
    // An unreadable port counts as -1, so it falls back to the default just as 0 does.
    const bool httpPortGiven = options.listenPortsGiven && parseWholeInt32(options.httpListenPort).value_or(-1) > 0;
    const std::string port = httpPortGiven ? options.httpListenPort : kDefaultListenerPort;
    return "http://" + host + ":" + port + "/eventsink";
}

}  // namespace vantrel
