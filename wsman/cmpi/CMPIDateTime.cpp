// Native CIM date-time.
#include "wsman/cmpi/CMPIDateTime.h"

#include "wsman/cmpi/CMPIString.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace pelk {

namespace {

constexpr std::size_t kDateTimeLength = 25;
// The separator follows 14 digits of date and time, the point and 6 digits of microseconds: 14 + 1
// + 6 = 21. Three more digits after it make up the 25.
constexpr std::size_t kSeparatorIndex = 21;
constexpr std::uint64_t kMicrosPerSecond = 1000000;

// Splits the count into days, hours, minutes, seconds and microseconds: 93784000005 is 93784
// seconds and 5 microseconds, or 1 day 02:03:04, giving 00000001020304.000005:000. A 64-bit count
// can exceed 200 million days, so the days wrap at 100000000 to stay within their eight digits.
std::string formatInterval(std::uint64_t micros)
{
    std::uint64_t seconds = micros / kMicrosPerSecond;
    char text[64];
    std::snprintf(text, sizeof text, "%08llu%02u%02u%02u.%06u:000",
                  static_cast<unsigned long long>(seconds / 86400 % 100000000),
                  static_cast<unsigned>(seconds / 3600 % 24), static_cast<unsigned>(seconds / 60 % 60),
                  static_cast<unsigned>(seconds % 60), static_cast<unsigned>(micros % kMicrosPerSecond));
    return text;
}

std::string formatTimestamp(std::uint64_t micros)
{
    std::time_t seconds = static_cast<std::time_t>(micros / kMicrosPerSecond);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The offset is the one in force at that moment, daylight saving included, in minutes. Two
    // hours east is 7200 / 60 = 120, printed as +120; five hours west is -300, whose sign is
    // printed apart from its absolute value.
    long offset = local.tm_gmtoff / 60;
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d.%06u%c%03ld", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<unsigned>(micros % kMicrosPerSecond), offset < 0 ? '-' : '+', std::labs(offset));
    return text;
}

bool isDateTimeText(const char* text)
{
    // The length test must come first: it makes index 21 readable below.
    if (text == nullptr || std::strlen(text) != kDateTimeLength) {
        return false;
    }
    char separator = text[kSeparatorIndex];
    return separator == '+' || separator == '-' || separator == ':';
}

}  // namespace

CMPIPtr<CMPIString> CMPIDateTime::getStringFormat(CMPIStatus* rc) const
{
    return CMNewString(text_.c_str(), rc);
}

// Needs a text longer than 21 characters. The constructor takes its text unchecked, so code that
// makes an object directly must see to that.
bool CMPIDateTime::isInterval(CMPIStatus* rc) const
{
    setStatus(rc, CMPI_RC_OK);
    return text_[kSeparatorIndex] == ':';
}

CMPIPtr<CMPIDateTime> CMPIDateTime::clone(CMPIStatus* rc) const { return allocateNative<CMPIDateTime>(rc, text_); }

CMPIPtr<CMPIDateTime> CMNewDateTime(CMPIStatus* rc) { return CMNewDateTimeFromBinary(0, true, rc); }

CMPIPtr<CMPIDateTime> CMNewDateTimeFromBinary(std::uint64_t microseconds, bool interval, CMPIStatus* rc)
{
    return allocateNative<CMPIDateTime>(rc, interval ? formatInterval(microseconds) : formatTimestamp(microseconds));
}

CMPIPtr<CMPIDateTime> CMNewDateTimeFromChars(const char* text, CMPIStatus* rc)
{
    if (!isDateTimeText(text)) {
        setStatus(rc, CMPI_RC_ERR_INVALID_PARAMETER);
        return nullptr;
    }
    return allocateNative<CMPIDateTime>(rc, std::string(text));
}

}  // namespace pelk
