// XML Schema date-times and durations as CIM date-time text.
#include "wsman/XmlDateTimeText.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace pelk {

namespace {

constexpr std::size_t kLongestDateTimeText = 64;

// The numbered parts of a matched form; an empty optional is a part the text
// left out. A plain scanner, not std::regex: both forms are fixed sequences,
// and GCC 12 warns inside libstdc++'s regex compiler at every optimisation.
using Parts = std::array<std::optional<std::string>, 9>;

class Scanner {
public:
    explicit Scanner(const std::string& text) : text_(text) {}
    bool atEnd() const { return at_ == text_.size(); }
    bool take(char c)
    {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    // The whole run of ASCII digits here, when it is between least and most
    // long; nothing is taken otherwise.
    std::optional<std::string> digits(std::size_t least, std::size_t most)
    {
        std::size_t end = at_;
        while (end < text_.size() && std::isdigit(static_cast<unsigned char>(text_[end]))) {
            ++end;
        }
        if (end - at_ < least || end - at_ > most) {
            return std::nullopt;
        }
        std::string taken = text_.substr(at_, end - at_);
        at_ = end;
        return taken;
    }
    static constexpr std::size_t kAny = static_cast<std::size_t>(-1);

private:
    const std::string& text_;
    std::size_t at_ = 0;
};

// YYYY-MM-DDThh:mm:ss[.fraction][Z|+hh:mm|-hh:mm]
std::optional<Parts> timestampParts(const std::string& text)
{
    Parts p;
    Scanner s(text);
    const char separators[] = {'-', '-', 'T', ':', ':'};
    if (!(p[1] = s.digits(4, 4))) return std::nullopt;
    for (int i = 2; i <= 6; ++i) {
        if (!s.take(separators[i - 2]) || !(p[i] = s.digits(2, 2))) return std::nullopt;
    }
    if (s.take('.') && !(p[7] = s.digits(1, Scanner::kAny))) return std::nullopt;
    if (s.take('Z')) {
        // Made in place, not assigned: in the assignment's branch for a string
        // already there, GCC 12 takes libstdc++'s inlined copy for one that may
        // overlap itself (-Wrestrict), a false positive.
        p[8].emplace("Z");
    } else if (s.peek() == '+' || s.peek() == '-') {
        std::string zone(1, s.peek());
        s.take(zone[0]);
        const auto hours = s.digits(2, 2);
        if (!hours || !s.take(':')) return std::nullopt;
        const auto minutes = s.digits(2, 2);
        if (!minutes) return std::nullopt;
        p[8] = zone + *hours + ":" + *minutes;
    }
    if (!s.atEnd()) return std::nullopt;
    return p;
}

// P[nD][T[nH][nM][n[.fraction]S]], each n of one to nine digits.
std::optional<Parts> durationParts(const std::string& text)
{
    Parts p;
    Scanner s(text);
    if (!s.take('P')) return std::nullopt;
    if (std::isdigit(static_cast<unsigned char>(s.peek()))) {
        if (!(p[1] = s.digits(1, 9)) || !s.take('D')) return std::nullopt;
    }
    if (s.take('T')) {
        // The time designators in their order: H (part 2), M (3), S (4).
        int next = 2;
        while (!s.atEnd()) {
            const auto number = s.digits(1, 9);
            if (!number) return std::nullopt;
            std::optional<std::string> fraction;
            if (s.take('.') && !(fraction = s.digits(1, Scanner::kAny))) return std::nullopt;
            int part = s.take('H') ? 2 : s.take('M') ? 3 : s.take('S') ? 4 : 0;
            if (part < next || (fraction && part != 4)) return std::nullopt;
            p[part] = number;
            if (part == 4) p[5] = fraction;
            next = part + 1;
        }
    }
    if (!s.atEnd()) return std::nullopt;
    return p;
}

// Fractions beyond microseconds are cut; the CIM form has six digits.
unsigned microsOf(const std::string& fraction)
{
    std::string digits = fraction.substr(0, 6);
    digits.append(6 - digits.size(), '0');
    return static_cast<unsigned>(std::stoul(digits));
}

std::optional<std::string> fromTimestamp(const Parts& m)
{
    const int month = std::stoi(*m[2]);
    const int day = std::stoi(*m[3]);
    const int hour = std::stoi(*m[4]);
    const int minute = std::stoi(*m[5]);
    const int second = std::stoi(*m[6]);
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
        return std::nullopt;
    }
    int offset = 0;
    const std::string zone = m[8].value_or("");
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
    std::snprintf(text, sizeof text, "%s%02d%02d%02d%02d%02d.%06u%c%03d", m[1]->c_str(), month, day, hour,
                  minute, second, microsOf(m[7].value_or("")), offset < 0 ? '-' : '+', offset < 0 ? -offset : offset);
    return std::string(text);
}

std::optional<std::string> fromDuration(const Parts& m)
{
    if (!m[1] && !m[2] && !m[3] && !m[4]) {
        return std::nullopt;
    }
    auto number = [&](int i) { return m[i] ? std::stoull(*m[i]) : 0ULL; };
    unsigned long long seconds = number(4);
    unsigned long long minutes = number(3) + seconds / 60;
    unsigned long long hours = number(2) + minutes / 60;
    const unsigned long long days = number(1) + hours / 24;
    if (days > 99999999ULL) {
        return std::nullopt;
    }
    char text[40];
    std::snprintf(text, sizeof text, "%08llu%02llu%02llu%02llu.%06u:000", days, hours % 24, minutes % 60,
                  seconds % 60, microsOf(m[5].value_or("")));
    return std::string(text);
}

}  // namespace

std::optional<std::string> cimDateTimeFromXmlText(const std::string& text)
{
    // Both forms are short; a longer text is none of them.
    if (text.size() > kLongestDateTimeText) {
        return std::nullopt;
    }
    try {
        if (const auto parts = timestampParts(text)) {
            return fromTimestamp(*parts);
        }
        if (const auto parts = durationParts(text); parts && text.back() != 'T') {
            return fromDuration(*parts);
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace pelk
