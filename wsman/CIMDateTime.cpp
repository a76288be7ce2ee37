// Handle of a native CIM date-time.
#include "wsman/CIMDateTime.h"

#include "wsman/PelkError.h"
#include "wsman/XmlDateTimeText.h"
#include "wsman/cmpi/CMPIString.h"

namespace pelk {

namespace {

// Wraps native date-times and turns them into text. fromText picks between a binary zero for an
// empty text, a converted XML Schema form and the text as given; owned then rejects a failed
// status or a null result before the pointer becomes shared. toDisplayString works on the toString
// text by position alone.
constexpr std::size_t kDateTimeLength = 25;
// A timestamp has 14 digits, a dot and 6 digits before its sign, which puts the sign at index 14 +
// 1 + 6 = 21; an interval has ':' there.
constexpr std::size_t kSeparatorIndex = 21;

std::shared_ptr<CMPIDateTime> owned(CMPIPtr<CMPIDateTime> dateTime, const CMPIStatus& rc)
{
    checkStatus(rc);
    if (!dateTime) {
        throw ECIMError(CMPIStatus{CMPI_RC_ERR_FAILED, std::nullopt});
    }
    return std::shared_ptr<CMPIDateTime>(std::move(dateTime));
}

std::shared_ptr<CMPIDateTime> fromText(const std::string& text)
{
    CMPIStatus rc;
    if (text.empty()) {
        auto dateTime = CMNewDateTimeFromBinary(0, false, &rc);
        return owned(std::move(dateTime), rc);
    }
    // Controllers may send the XML Schema form instead of the CIM one.
    // (The CIM form is digits and signs only: no 'T' or 'P'.)
    const std::optional<std::string> cimText =
        text.find_first_of("TP") == std::string::npos ? std::nullopt : cimDateTimeFromXmlText(text);
    // When the conversion yields nothing, the original text is passed on and the native factory
    // decides whether to accept it.
    auto dateTime = CMNewDateTimeFromChars(cimText ? cimText->c_str() : text.c_str(), &rc);
    return owned(std::move(dateTime), rc);
}

}  // namespace

CCIMDateTime::CCIMDateTime()
{
    CMPIStatus rc;
    auto dateTime = CMNewDateTime(&rc);
    dateTime_ = owned(std::move(dateTime), rc);
}

CCIMDateTime::CCIMDateTime(const std::string& text) : dateTime_(fromText(text)) {}

CCIMDateTime::CCIMDateTime(CMPIDateTime* dateTime) : dateTime_(dateTime, CMPIReleaser()) {}

std::string CCIMDateTime::toString() const
{
    if (!dateTime_) {
        throw ECIMError(CMPIStatus{CMPI_RC_ERR_FAILED, std::nullopt});
    }
    CMPIStatus rc;
    CMPIPtr<CMPIString> text = dateTime_->getStringFormat(&rc);
    checkStatus(rc);
    const char* chars = text->getCharPtr(&rc);
    checkStatus(rc);
    return chars == nullptr ? std::string() : std::string(chars);
}

std::string CCIMDateTime::toDisplayString() const
{
    std::string t = toString();
    if (t.size() < kDateTimeLength) {
        return t;
    }
    // The length check above keeps this index and the fixed substrings in range. With ':' here,
    // 00000003040506.000000:000 becomes 00000003 04:05:06.
    char separator = t[kSeparatorIndex];
    std::string clock = t.substr(8, 2) + ":" + t.substr(10, 2) + ":" + t.substr(12, 2);
    if (separator == '+' || separator == '-') {
        return t.substr(0, 4) + "/" + t.substr(4, 2) + "/" + t.substr(6, 2) + " " + clock;
    }
    if (separator == ':') {
        return t.substr(0, 8) + " " + clock;
    }
    return t;
}

}  // namespace pelk
