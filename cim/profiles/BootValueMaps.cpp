// The Boot Control value-map tables.
#include "cim/profiles/BootValueMaps.h"

#include "cim/core/CodeRanges.h"

namespace pelk {

// Turns Boot Control codes into display texts through lookupCode, whose rows hold a first code, a
// last code and a text. Property codes have one table each, while return codes are looked up in
// layers: the method's own codes first, then the ranges in commonReturnText. The order matters
// because those ranges also cover the specific codes.
std::string failThroughSupportedText(std::uint16_t code)
{
    return lookupCode({{0, 0, "Unknown"}, {1, 1, "Is Supported"}, {2, 2, "Not Supported"}}, code);
}

std::string isDefaultText(std::uint16_t code)
{
    return lookupCode({{0, 0, "Unknown"}, {1, 1, "Is Default"}, {2, 2, "Is Not Default"}}, code);
}

std::string isCurrentText(std::uint16_t code)
{
    return lookupCode({{0, 0, "Unknown"}, {1, 1, "Is Current"}, {2, 2, "Is Not Current"}}, code);
}

std::string isNextText(std::uint16_t code)
{
    return lookupCode({{0, 0, "Unknown"}, {1, 1, "Is Next"}, {2, 2, "Is Not Next"}, {3, 3, "Is Next For Single Use"}},
                      code);
}

std::string bootCapabilitySupportedText(std::uint16_t code)
{
    return lookupCode({{0, 0, "Unknown"}, {1, 1, "Other"}, {2, 2, "State Data Supported"}}, code);
}

std::string bootStringSupportedText(std::uint16_t code)
{
    // The table starts at 2, so codes 0 and 1 give the empty text here, unlike in the capability
    // table above.
    return lookupCode({{2, 2, "BootString"}, {3, 3, "BIOSBootString"}, {4, 4, "StructuredBootString"}}, code);
}

namespace {

// The ranges every return-code table shares above its own codes.
std::string commonReturnText(std::uint32_t code)
{
    return lookupCode({{0, 0, "Completed with No Error"},
                       {1, 1, "Not Supported"},
                       {2, 2, "Unknown/Unspecified Error"},
                       {3, 4095, "DMTF Reserved"},
                       {4096, 32767, "DMTF Reserved"},
                       {32768, 65535, "Vendor Specified"}},
                      code);
}

std::string busyToDeniedText(std::uint32_t code)
{
    // The empty text for a code outside 3 to 6 is the sign for changeBootOrderReturnToString to go
    // on to the common ranges.
    return lookupCode({{3, 3, "Busy"}, {4, 4, "Invalid Reference"}, {5, 5, "Invalid Parameter"}, {6, 6, "Access Denied"}},
                      code);
}

}  // namespace

std::string setBootConfigRoleReturnToString(std::uint32_t code)
{
    // Tested before the delegation, which would give "DMTF Reserved" for 4096. So 5000 gives
    // "Method Reserved", while 5 passes through to "Invalid Parameter".
    if (code == 4096) {
        return "Method Parameters Checked - Job Started";
    }
    if (code >= 4097 && code <= 32767) {
        return "Method Reserved";
    }
    return changeBootOrderReturnToString(code);
}

std::string changeBootOrderReturnToString(std::uint32_t code)
{
    std::string text = busyToDeniedText(code);
    // Code 4 gives "Invalid Reference" from the first table; code 2 is not in it and gives
    // "Unknown/Unspecified Error".
    return text.empty() ? commonReturnText(code) : text;
}

std::string opaqueDataReturnToString(std::uint32_t code) { return commonReturnText(code); }

std::string opaqueDataJobReturnToString(std::uint32_t code)
{
    if (code == 4096) {
        return "Method Parameters Checked - Job Started";
    }
    if (code >= 4097 && code <= 32767) {
        return "Method Reserved";
    }
    // Codes 3 to 6 have no texts of their own here: 3 gives "DMTF Reserved", not "Busy".
    return commonReturnText(code);
}

}  // namespace pelk
