// XML Schema date-times and durations as CIM date-time text.
#include "wsman/XmlDateTimeText.h"

#include <cstdio>
#include <regex>

namespace pelk {

namespace {

constexpr std::size_t kLongestDateTimeText = 64;

// Fractions beyond microseconds are cut; the CIM form has six digits.
unsigned microsOf(const std::string& fraction)
{
    std::string digits = fraction.substr(0, 6);
    digits.append(6 - digits.size(), '0');
    return static_cast<unsigned>(std::stoul(digits));
}

std::optional<std::string> fromTimestamp(const std::smatch& m)
{
    const int month = std::stoi(m[2]);
    const int day = std::stoi(m[3]);
    const int hour = std::stoi(m[4]);
    const int minute = std::stoi(m[5]);
    const int second = std::stoi(m[6]);
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
        return std::nullopt;
    }
    int offset = 0;
    const std::string zone = m[8];
    if (!zone.empty() && zone != "Z") {
        const int hours = std::stoi(zone.substr(1, 2));
        const int minutes = std::stoi(zone.substr(4, 2));
        if (hours > 14 || minutes > 59) {
            return std::nullopt;
        }
        offset = (hours * 60 + minutes) * (zone[0] == '-' ? -1 : 1);
    }
    // Room for every width the compiler cannot rule out; the pattern holds the year to four digits.
    char text[96];
    std::snprintf(text, sizeof text, "%s%02d%02d%02d%02d%02d.%06u%c%03d", m[1].str().c_str(), month, day, hour,
                  minute, second, microsOf(m[7]), offset < 0 ? '-' : '+', offset < 0 ? -offset : offset);
    return std::string(text);
}

std::optional<std::string> fromDuration(const std::smatch& m)
{
    if (!m[1].matched && !m[2].matched && !m[3].matched && !m[4].matched) {
        return std::nullopt;
    }
    auto number = [&](int i) { return m[i].matched ? std::stoull(m[i]) : 0ULL; };
    unsigned long long seconds = number(4);
    unsigned long long minutes = number(3) + seconds / 60;
    unsigned long long hours = number(2) + minutes / 60;
    const unsigned long long days = number(1) + hours / 24;
    if (days > 99999999ULL) {
        return std::nullopt;
    }
    char text[40];
    std::snprintf(text, sizeof text, "%08llu%02llu%02llu%02llu.%06u:000", days, hours % 24, minutes % 60,
                  seconds % 60, microsOf(m[5]));
    return std::string(text);
}

}  // namespace

std::optional<std::string> cimDateTimeFromXmlText(const std::string& text)
{
    static const std::regex timestamp(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.(\d+))?(Z|[+-]\d{2}:\d{2})?$)");
    static const std::regex duration(R"(^P(?:(\d{1,9})D)?(?:T(?:(\d{1,9})H)?(?:(\d{1,9})M)?(?:(\d{1,9})(?:\.(\d+))?S)?)?$)");
    // Both forms are short; a longer text is none of them, and is not handed
    // to the backtracking matcher.
    if (text.size() > kLongestDateTimeText) {
        return std::nullopt;
    }
    std::smatch m;
    try {
        if (std::regex_match(text, m, timestamp)) {
            return fromTimestamp(m);
        }
        if (std::regex_match(text, m, duration) && text.back() != 'T') {
            return fromDuration(m);
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace pelk
