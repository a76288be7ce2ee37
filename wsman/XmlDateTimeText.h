// The XML Schema forms a WS-Management reply may give a CIM date-time in
// (xs:dateTime for a timestamp, xs:duration for an interval), turned into the
// 25-character CIM text the rest of the client reads.
#pragma once

#include <optional>
#include <string>

namespace pelk {

// "2026-12-14T19:56:02Z", "2026-12-14T19:56:02.5+01:00" or a time without
// zone (taken as UTC) give "20261214195602.000000+000" and so on; "P1DT2H3M4.5S"
// gives "00000001020304.500000:000". Anything else gives nothing.
std::optional<std::string> cimDateTimeFromXmlText(const std::string& text);

}  // namespace pelk
