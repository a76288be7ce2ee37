// Every value map against its listed codes, reserved ranges and their bounds.
#include "cim/core/ValueMaps.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace pelk {
namespace {

// Feeds numeric codes to the text functions of ValueMaps.h and compares each result with the text
// written in a table. A row names a map, holds it behind one common 32-bit signature and lists its
// cases; map16 brings the 16-bit functions to that signature, while the 32-bit ones go in as they
// are. One test walks the rows and, within each, its cases. No case builds on an earlier one, so a
// further map needs only a further row.
struct Case {
    std::uint32_t value;
    // An empty string is an expected result like the others: the map must give no text for that
    // code.
    const char* text;
};

struct MapRow {
    const char* name;
    // Takes 32 bits so that one row type serves both widths: passwordEncoding and the three result
    // maps are also asked for codes from 65536 up.
    std::function<std::string(std::uint32_t)> map;
    std::vector<Case> cases;
};

// Adapts a function with a 16-bit parameter. The cast drops the upper bits, so 65536 would arrive
// as 0 and be compared with the text of 0: rows that go through this wrapper must keep their codes
// at 65535 or below.
template <class Map>
std::function<std::string(std::uint32_t)> map16(Map map)
{
    // The map is captured by copy because the returned function is called after this parameter is
    // gone.
    return [map](std::uint32_t v) { return map(static_cast<std::uint16_t>(v)); };
}

// Maps that look alike differ in single codes, so a row cannot be copied for another map unread.
// Code 8 is "Deferred" in requestedState but "Defer" in availableRequestedState; code 12 is "Not
// Applicable" in the first, "DMTF Reserved" in the second and empty in requestedStateSupported.
TEST(ValueMapsTest, EveryMapGivesItsTexts)
{
    // Many ranges are pinned by the last code of one and the first of the next, so that a limit
    // off by one fails. enabledState changes its text between 32767 and 32768, roleCharacteristics
    // and assignRolesResult between 31999 and 32000, passwordEncoding between 65535 and 65536.
    // createAccountResult is still "Method Reserved" at 32000, and availableRequestedState stays
    // "DMTF Reserved" up to 65535.
    const std::vector<MapRow> rows = {
        {"enabledState", map16(enabledStateText),
         {{0, "Unknown"}, {1, "Other"}, {2, "Enabled"}, {3, "Disabled"}, {4, "Shutting Down"}, {5, "Not Applicable"},
          {6, "Enabled but Offline"}, {7, "In Test"}, {8, "Deferred"}, {9, "Quiesce"}, {10, "Starting"},
          {11, "DMTF Reserved"}, {32767, "DMTF Reserved"}, {32768, "Vendor Reserved"}, {65535, "Vendor Reserved"}}},
        {"requestedState", map16(requestedStateText),
         {{0, "Unknown"}, {1, ""}, {2, "Enabled"}, {3, "Disabled"}, {4, "Shut Down"}, {5, "No Change"},
          {6, "Offline"}, {7, "Test"}, {8, "Deferred"}, {9, "Quiesce"}, {10, "Reboot"}, {11, "Reset"},
          {12, "Not Applicable"}, {13, "DMTF Reserved"}, {32767, "DMTF Reserved"}, {32768, "Vendor Reserved"}}},
        {"enabledDefault", map16(enabledDefaultText),
         {{0, ""}, {1, ""}, {2, "Enabled"}, {3, "Disabled"}, {4, ""}, {5, "Not Applicable"},
          {6, "Enabled but Offline"}, {7, "No Default"}, {8, ""}, {9, "Quiesce"}, {10, "DMTF Reserved"},
          {32767, "DMTF Reserved"}, {32768, "Vendor Reserved"}}},
        {"availableRequestedState", map16(availableRequestedStateText),
         {{0, ""}, {1, ""}, {2, "Enabled"}, {3, "Disabled"}, {4, "Shut Down"}, {5, ""}, {6, "Offline"},
          {7, "Test"}, {8, "Defer"}, {9, "Quiesce"}, {10, "Reboot"}, {11, "Reset"}, {12, "DMTF Reserved"},
          {32768, "DMTF Reserved"}, {65535, "DMTF Reserved"}}},
        {"transitioningToState", map16(transitioningToStateText),
         {{0, "Unknown"}, {1, ""}, {5, "No Change"}, {8, "Defer"}, {12, "Not Applicable"}, {13, "DMTF Reserved"},
          {65535, "DMTF Reserved"}}},
        {"requestedStateSupported", map16(requestedStateSupportedText),
         {{0, ""}, {1, ""}, {2, "Enabled"}, {5, ""}, {8, "Defer"}, {11, "Reset"}, {12, ""}, {65535, ""}}},
        {"operationalStatus", map16(operationalStatusText),
         {{0, "Unknown"}, {2, "OK"}, {5, "Predictive Failure"}, {7, "Non-Recoverable Error"}, {11, "In Service"},
          {16, "Supporting Entity in Error"}, {19, "Relocating"}, {20, "DMTF Reserved"}, {32767, "DMTF Reserved"},
          {32768, "Vendor Reserved"}}},
        {"healthState", map16(healthStateText),
         {{0, "Unknown"}, {1, ""}, {5, "OK"}, {7, ""}, {10, "Degraded/Warning"}, {15, "Minor failure"},
          {20, "Major failure"}, {25, "Critical failure"}, {29, ""}, {30, "Non-recoverable error"},
          {31, "DMTF Reserved"}, {32767, "DMTF Reserved"}, {32768, "Vendor Specific"}, {65535, "Vendor Specific"}}},
        {"communicationStatus", map16(communicationStatusText),
         {{0, "Unknown"}, {1, "Not Available"}, {2, "Communication OK"}, {3, "Lost Communication"},
          {4, "No Contact"}, {5, "DMTF Reserved"}, {32768, "Vendor Reserved"}}},
        {"detailedStatus", map16(detailedStatusText),
         {{0, "Not Available"}, {1, "No Additional Information"}, {5, "Supporting Entity in Error"},
          {6, "DMTF Reserved"}, {32768, "Vendor Reserved"}}},
        {"operatingStatus", map16(operatingStatusText),
         {{0, "Unknown"}, {2, "Servicing"}, {10, "Emigrating"}, {12, "Snapshotting"}, {16, "In Service"},
          {17, "DMTF Reserved"}, {32768, "Vendor Reserved"}}},
        {"primaryStatus", map16(primaryStatusText),
         {{0, "Unknown"}, {1, "OK"}, {2, "Degraded"}, {3, "Error"}, {4, "DMTF Reserved"}, {32768, "Vendor Reserved"}}},
        {"passwordRule", map16(passwordRuleText),
         {{0, ""}, {1, ""}, {2, "Minimum Length"}, {3, "Preclude User ID Inclusion"},
          {4, "Maximum Repeating Characters"}, {8, "Special Character"}, {9, "DMTF Reserved"},
          {32768, "Vendor Reserved"}}},
        {"passwordEncoding", passwordEncodingText,
         {{0, ""}, {1, ""}, {2, "ascii"}, {5, "UTF-8"}, {10, "USC-2LE"}, {11, "UCS-2BE"}, {12, "DMTF Reserved"},
          {40000, "DMTF Reserved"}, {65535, "DMTF Reserved"}, {65536, "Vendor Reserved"},
          {4294967295U, "Vendor Reserved"}}},
        {"roleCharacteristics", map16(roleCharacteristicsText),
         {{0, ""}, {1, ""}, {2, "Static"}, {3, "Opaque"}, {4, "DMTF Reserved"}, {31999, "DMTF Reserved"},
          {32000, "Vendor Specific"}, {65535, "Vendor Specific"}}},
        {"requestStateChangeResult", requestStateChangeResultText,
         {{0, "Completed with No Error"}, {3, "Cannot complete within Timeout Period"}, {6, "In Use"},
          {7, "DMTF Reserved"}, {4095, "DMTF Reserved"}, {4096, "Method Parameters Checked - Job Started"},
          {4097, "Invalid State Transition"}, {4098, "Use of Timeout Parameter Not Supported"}, {4099, "Busy"},
          {4100, "Method Reserved"}, {32767, "Method Reserved"}, {32768, "Vendor Specific"},
          {65535, "Vendor Specific"}, {65536, ""}, {4294967295U, ""}}},
        {"createAccountResult", createAccountResultText,
         {{0, "Completed with No Error"}, {1, "Not Supported"}, {2, "Failed"}, {3, "Method Reserved"},
          {32000, "Method Reserved"}, {32768, "Vendor Specific"}, {65536, ""}}},
        {"assignRolesResult", assignRolesResultText,
         {{0, "Success"}, {1, "Not Supported"}, {2, "Failed"}, {31999, "Method Reserved"},
          {32000, "Vendor Specific"}, {65535, "Vendor Specific"}, {65536, ""}}},
        {"passwordEncryptionAlgorithm", map16(passwordEncryptionAlgorithmText),
         {{0, "None"}, {1, "Other"}, {2, "HTTP Digest MD5(A1)"}, {3, "DMTF Reserved"}, {65535, "DMTF Reserved"}}},
    };
    for (const MapRow& row : rows) {
        for (const Case& c : row.cases) {
            // A mismatch does not stop the loop, so one run can report several codes; the trace
            // tells them apart, as in "enabledState 32768".
            SCOPED_TRACE(std::string(row.name) + " " + std::to_string(c.value));
            // The map returns a std::string, so this compares characters and not pointers.
            EXPECT_EQ(row.map(c.value), c.text);
        }
    }
}

}  // namespace
}  // namespace pelk
