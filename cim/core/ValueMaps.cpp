// The value-map tables: rows of inclusive code ranges and their texts.
#include "cim/core/ValueMaps.h"

#include "cim/core/CodeRanges.h"

namespace pelk {

namespace {

// Translates the integer codes of CIM states, statuses, settings and method results into display
// text. Each function hands lookupCode a table of inclusive ranges and the value; a single code is
// a row whose two bounds are equal. The tables share no state and their rows do not overlap, so a
// code matches at most one row. Similar maps differ in gaps, wording and reserved limits, so a
// table cannot stand in for its neighbour. Most take 16-bit codes, while the password encoding and
// the method results take 32-bit ones.
constexpr std::uint32_t kMax32 = 4294967295U;

}  // namespace

std::string enabledStateText(std::uint16_t value)
{
    // The rows cover the whole 16-bit range, so no code gives the empty text: 10 is Starting, 11
    // already DMTF Reserved.
    return lookupCode({{0, 0, "Unknown"}, {1, 1, "Other"}, {2, 2, "Enabled"}, {3, 3, "Disabled"},
                   {4, 4, "Shutting Down"}, {5, 5, "Not Applicable"}, {6, 6, "Enabled but Offline"},
                   {7, 7, "In Test"}, {8, 8, "Deferred"}, {9, 9, "Quiesce"}, {10, 10, "Starting"},
                   {11, 32767, "DMTF Reserved"}, {32768, 65535, "Vendor Reserved"}},
                  value);
}

std::string changeableTypeToString(std::uint16_t value)
{
    // The codes do not work as flags: 1 and 2 are the changeable ones, 0 and 3 the fixed ones.
    // From 4 up the text is empty.
    return lookupCode({{0, 0, "Not Changeable - Persistent"}, {1, 1, "Changeable - Transient"},
                       {2, 2, "Changeable - Persistent"}, {3, 3, "Not Changeable - Transient"}},
                      value);
}

std::string requestedStateText(std::uint16_t value)
{
    // Code 1 has no row and gives the empty text, whereas enabledStateText names it Other. Code 4
    // is Shut Down here and Shutting Down there.
    return lookupCode({{0, 0, "Unknown"}, {2, 2, "Enabled"}, {3, 3, "Disabled"}, {4, 4, "Shut Down"},
                   {5, 5, "No Change"}, {6, 6, "Offline"}, {7, 7, "Test"}, {8, 8, "Deferred"}, {9, 9, "Quiesce"},
                   {10, 10, "Reboot"}, {11, 11, "Reset"}, {12, 12, "Not Applicable"}, {13, 32767, "DMTF Reserved"},
                   {32768, 65535, "Vendor Reserved"}},
                  value);
}

std::string enabledDefaultText(std::uint16_t value)
{
    // Codes 0, 1, 4 and 8 have no row and give the empty text. Code 7 means No Default here, not a
    // test state as in the requested-state maps.
    return lookupCode({{2, 2, "Enabled"}, {3, 3, "Disabled"}, {5, 5, "Not Applicable"}, {6, 6, "Enabled but Offline"},
                   {7, 7, "No Default"}, {9, 9, "Quiesce"}, {10, 32767, "DMTF Reserved"},
                   {32768, 65535, "Vendor Reserved"}},
                  value);
}

std::string availableRequestedStateText(std::uint16_t value)
{
    // Codes 0, 1 and 5 give the empty text. The reserved row runs from 12 to 65535, so 40000 is
    // DMTF Reserved here but Vendor Reserved in requestedStateText.
    return lookupCode({{2, 2, "Enabled"}, {3, 3, "Disabled"}, {4, 4, "Shut Down"}, {6, 6, "Offline"}, {7, 7, "Test"},
                   {8, 8, "Defer"}, {9, 9, "Quiesce"}, {10, 10, "Reboot"}, {11, 11, "Reset"},
                   {12, 65535, "DMTF Reserved"}},
                  value);
}

std::string transitioningToStateText(std::uint16_t value)
{
    // Names 0, 5 and 12, which availableRequestedStateText does not name individually; only 1 is
    // empty. Code 8 reads Defer, against Deferred in requestedStateText.
    return lookupCode({{0, 0, "Unknown"}, {2, 2, "Enabled"}, {3, 3, "Disabled"}, {4, 4, "Shut Down"},
                   {5, 5, "No Change"}, {6, 6, "Offline"}, {7, 7, "Test"}, {8, 8, "Defer"}, {9, 9, "Quiesce"},
                   {10, 10, "Reboot"}, {11, 11, "Reset"}, {12, 12, "Not Applicable"}, {13, 65535, "DMTF Reserved"}},
                  value);
}

std::string requestedStateSupportedText(std::uint16_t value)
{
    // The same named codes as availableRequestedStateText but no reserved row, so 12 and above
    // give the empty text instead of DMTF Reserved.
    return lookupCode({{2, 2, "Enabled"}, {3, 3, "Disabled"}, {4, 4, "Shut Down"}, {6, 6, "Offline"}, {7, 7, "Test"},
                   {8, 8, "Defer"}, {9, 9, "Quiesce"}, {10, 10, "Reboot"}, {11, 11, "Reset"}},
                  value);
}

std::string operationalStatusText(std::uint16_t value)
{
    // Every 16-bit code has a text, with 19 the last named one and 20 the first reserved one.
    return lookupCode({{0, 0, "Unknown"},
                   {1, 1, "Other"},
                   {2, 2, "OK"},
                   {3, 3, "Degraded"},
                   {4, 4, "Stressed"},
                   {5, 5, "Predictive Failure"},
                   {6, 6, "Error"},
                   {7, 7, "Non-Recoverable Error"},
                   {8, 8, "Starting"},
                   {9, 9, "Stopping"},
                   {10, 10, "Stopped"},
                   {11, 11, "In Service"},
                   {12, 12, "No Contact"},
                   {13, 13, "Lost Communication"},
                   {14, 14, "Aborted"},
                   {15, 15, "Dormant"},
                   {16, 16, "Supporting Entity in Error"},
                   {17, 17, "Completed"},
                   {18, 18, "Power Mode"},
                   {19, 19, "Relocating"},
                   {20, 32767, "DMTF Reserved"},
                   {32768, 65535, "Vendor Reserved"}},
                  value);
}

std::string healthStateText(std::uint16_t value)
{
    // Named codes go in steps of five and match exactly, without rounding: 10 is Degraded/Warning,
    // but 7 or 12 falls in a gap and gives the empty text. From 31 up the reserved rows leave no
    // gap.
    return lookupCode({{0, 0, "Unknown"}, {5, 5, "OK"}, {10, 10, "Degraded/Warning"}, {15, 15, "Minor failure"},
                   {20, 20, "Major failure"}, {25, 25, "Critical failure"}, {30, 30, "Non-recoverable error"},
                   {31, 32767, "DMTF Reserved"}, {32768, 65535, "Vendor Specific"}},
                  value);
}

std::string communicationStatusText(std::uint16_t value)
{
    return lookupCode({{0, 0, "Unknown"}, {1, 1, "Not Available"}, {2, 2, "Communication OK"},
                   {3, 3, "Lost Communication"}, {4, 4, "No Contact"}, {5, 32767, "DMTF Reserved"},
                   {32768, 65535, "Vendor Reserved"}},
                  value);
}

std::string detailedStatusText(std::uint16_t value)
{
    // Shares texts with operationalStatusText under other numbers: Predictive Failure is 3 here
    // and 5 there, Supporting Entity in Error 5 here and 16 there.
    return lookupCode({{0, 0, "Not Available"}, {1, 1, "No Additional Information"}, {2, 2, "Stressed"},
                   {3, 3, "Predictive Failure"}, {4, 4, "Non-Recoverable Error"}, {5, 5, "Supporting Entity in Error"},
                   {6, 32767, "DMTF Reserved"}, {32768, 65535, "Vendor Reserved"}},
                  value);
}

std::string operatingStatusText(std::uint16_t value)
{
    // Not interchangeable with operationalStatusText: Stopped is 5 here and 10 there, and 16 is In
    // Service here but Supporting Entity in Error there.
    return lookupCode({{0, 0, "Unknown"},        {1, 1, "Not Available"}, {2, 2, "Servicing"},
                   {3, 3, "Starting"},       {4, 4, "Stopping"},      {5, 5, "Stopped"},
                   {6, 6, "Aborted"},        {7, 7, "Dormant"},       {8, 8, "Completed"},
                   {9, 9, "Migrating"},      {10, 10, "Emigrating"},  {11, 11, "Immigrating"},
                   {12, 12, "Snapshotting"}, {13, 13, "Shutting Down"}, {14, 14, "In Test"},
                   {15, 15, "Transitioning"}, {16, 16, "In Service"}, {17, 32767, "DMTF Reserved"},
                   {32768, 65535, "Vendor Reserved"}},
                  value);
}

std::string primaryStatusText(std::uint16_t value)
{
    return lookupCode({{0, 0, "Unknown"}, {1, 1, "OK"}, {2, 2, "Degraded"}, {3, 3, "Error"}, {4, 32767, "DMTF Reserved"},
                   {32768, 65535, "Vendor Reserved"}},
                  value);
}

std::string passwordRuleText(std::uint16_t value)
{
    // The first rule is 2; 0 and 1 have no row and give the empty text.
    return lookupCode({{2, 2, "Minimum Length"}, {3, 3, "Preclude User ID Inclusion"},
                   {4, 4, "Maximum Repeating Characters"}, {5, 5, "Lower Case Alpha"}, {6, 6, "Upper Case Alpha"},
                   {7, 7, "Numeric Character"}, {8, 8, "Special Character"}, {9, 32767, "DMTF Reserved"},
                   {32768, 65535, "Vendor Reserved"}},
                  value);
}

std::string passwordEncodingText(std::uint32_t value)
{
    // The 32-bit value lets the vendor range start at 65536 and run to kMax32, so 65535 is still
    // DMTF Reserved. Codes 0 and 1 give the empty text.
    return lookupCode({{2, 2, "ascii"}, {3, 3, "kbd"}, {4, 4, "pin"}, {5, 5, "UTF-8"}, {6, 6, "UTF-16"},
                   {7, 7, "UTF-16LE"}, {8, 8, "UTF-16BE"}, {9, 9, "UCS-2"}, {10, 10, "USC-2LE"}, {11, 11, "UCS-2BE"},
                   {12, 65535, "DMTF Reserved"}, {65536, kMax32, "Vendor Reserved"}},
                  value);
}

std::string roleCharacteristicsText(std::uint16_t value)
{
    // The vendor range starts at 32000, not at 32768 as in most of these maps; 0 and 1 give the
    // empty text.
    return lookupCode({{2, 2, "Static"}, {3, 3, "Opaque"}, {4, 31999, "DMTF Reserved"}, {32000, 65535, "Vendor Specific"}},
                  value);
}

std::string requestStateChangeResultText(std::uint32_t value)
{
    // Codes 4096 to 4099 are named between two reserved ranges: 4095 is DMTF Reserved, 4096
    // reports a started job, 4100 is Method Reserved. The parameter is 32 bits wide but the rows
    // end at 65535, so 65536 gives the empty text.
    return lookupCode({{0, 0, "Completed with No Error"},
                   {1, 1, "Not Supported"},
                   {2, 2, "Unknown or Unspecified Error"},
                   {3, 3, "Cannot complete within Timeout Period"},
                   {4, 4, "Failed"},
                   {5, 5, "Invalid Parameter"},
                   {6, 6, "In Use"},
                   {7, 4095, "DMTF Reserved"},
                   {4096, 4096, "Method Parameters Checked - Job Started"},
                   {4097, 4097, "Invalid State Transition"},
                   {4098, 4098, "Use of Timeout Parameter Not Supported"},
                   {4099, 4099, "Busy"},
                   {4100, 32767, "Method Reserved"},
                   {32768, 65535, "Vendor Specific"}},
                  value);
}

std::string createAccountResultText(std::uint32_t value)
{
    // Only 0 to 2 are named, so 4096 is Method Reserved here and not a started job; values above
    // 65535 give the empty text.
    return lookupCode({{0, 0, "Completed with No Error"}, {1, 1, "Not Supported"}, {2, 2, "Failed"},
                   {3, 32767, "Method Reserved"}, {32768, 65535, "Vendor Specific"}},
                  value);
}

std::string assignRolesResultText(std::uint32_t value)
{
    // The vendor range starts at 32000, so 32000 is Vendor Specific here but Method Reserved in
    // createAccountResultText.
    return lookupCode({{0, 0, "Success"}, {1, 1, "Not Supported"}, {2, 2, "Failed"}, {3, 31999, "Method Reserved"},
                   {32000, 65535, "Vendor Specific"}},
                  value);
}

std::string passwordEncryptionAlgorithmText(std::uint16_t value)
{
    return lookupCode({{0, 0, "None"}, {1, 1, "Other"}, {2, 2, "HTTP Digest MD5(A1)"}, {3, 65535, "DMTF Reserved"}},
                  value);
}

std::string logStateText(std::uint16_t value)
{
    // Code 1 has no row and gives the empty text, while 0 gives Unknown.
    return lookupCode({{0, 0, "Unknown"}, {2, 2, "Normal"}, {3, 3, "Erasing"}, {4, 4, "Not Applicable"},
                       {5, 32767, "DMTF Reserved"}, {32768, 65535, "Vendor Reserved"}},
                      value);
}

}  // namespace pelk
