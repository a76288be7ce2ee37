// Handle of a native CIM date-time: copies share it, the last releases it.
#pragma once

#include "wsman/cmpi/CMPIDateTime.h"

#include <memory>
#include <string>

namespace pelk {

class CCIMDateTime {
public:
    // The zero interval.
    CCIMDateTime();
    // An empty text is time 0 in the local time zone; otherwise the text
    // must have 25 characters with '+', '-' or ':' at index 21, or be an
    // xs:dateTime or xs:duration (XmlDateTimeText.h), else ECIMError 4.
    explicit CCIMDateTime(const std::string& text);
    // Takes ownership of the native date-time.
    explicit CCIMDateTime(CMPIDateTime* dateTime);
    CCIMDateTime(const CCIMDateTime& other) = default;
    CCIMDateTime& operator=(const CCIMDateTime& other) = default;

    // The 25-character CIM text.
    std::string toString() const;
    // yyyy/mm/dd hh:mm:ss for a timestamp, dddddddd hh:mm:ss for an interval,
    // anything else unchanged. No time-zone conversion is made.
    std::string toDisplayString() const;
    CMPIDateTime* native() const { return dateTime_.get(); }

private:
    std::shared_ptr<CMPIDateTime> dateTime_;
};

}  // namespace pelk
