// The storage-extent value-map tables.
#include "cim/core/StorageExtentValueMaps.h"

#include "cim/core/CodeRanges.h"

namespace pelk {

// Turns the numeric codes of storage extent properties into display text. Each function passes its
// own table of rows (first code, last code, text) and the value to lookupCode and returns what
// that finds. The functions share no state and need no order of calls, but a code has meaning only
// in its own table: 0 is Other for the data organisation and Unknown for the access. Four tables
// reach 65535 through reserved ranges; the other four stop at their last named code.
std::string dataOrganizationText(std::uint16_t value)
{
    return lookupCode({{0, 0, "Other"}, {1, 1, "Unknown"}, {2, 2, "Fixed Block"}, {3, 3, "Variable Block"},
                       {4, 4, "Count Key Data"}},
                      value);
}

std::string accessText(std::uint16_t value)
{
    // The value is matched as a whole number, not as bits: 5 has no row and gives the empty text
    // instead of combining 4 and 1.
    return lookupCode({{0, 0, "Unknown"}, {1, 1, "Readable"}, {2, 2, "Writeable"}, {3, 3, "Read/Write Supported"},
                       {4, 4, "Write Once"}},
                      value);
}

std::string extentStatusText(std::uint16_t value)
{
    // The rows run from 0 to 65535 without gap or overlap, so every code has a text: 18 gives
    // Relocating, 19 and 32767 give DMTF Reserved, 32768 gives Vendor Reserved. Naming code 19
    // means starting the reserved row at 20, or two rows would claim it.
    return lookupCode({{0, 0, "Other"},
                       {1, 1, "Unknown"},
                       {2, 2, "None/Not Applicable"},
                       {3, 3, "Broken"},
                       {4, 4, "Data Lost"},
                       {5, 5, "Dynamic Reconfig"},
                       {6, 6, "Exposed"},
                       {7, 7, "Fractionally Exposed"},
                       {8, 8, "Partially Exposed"},
                       {9, 9, "Protection Disabled"},
                       {10, 10, "Readying"},
                       {11, 11, "Rebuild"},
                       {12, 12, "Recalculate"},
                       {13, 13, "Spare in Use"},
                       {14, 14, "Verify In Progress"},
                       {15, 15, "In-Band Access Granted"},
                       {16, 16, "Imported"},
                       {17, 17, "Exported"},
                       {18, 18, "Relocating"},
                       {19, 32767, "DMTF Reserved"},
                       {32768, 65535, "Vendor Reserved"}},
                      value);
}

std::string nameFormatText(std::uint16_t value)
{
    // Numbered independently of nameNamespaceText although texts recur: VPD83Type2 is 4 here and 3
    // there. Codes from 13 up give the empty text.
    return lookupCode({{0, 0, "Unknown"},
                       {1, 1, "Other"},
                       {2, 2, "VPD83NAA6"},
                       {3, 3, "VPD83NAA5"},
                       {4, 4, "VPD83Type2"},
                       {5, 5, "VPD83Type1"},
                       {6, 6, "VPD83Type0"},
                       {7, 7, "SNVM"},
                       {8, 8, "NodeWWN"},
                       {9, 9, "NAA"},
                       {10, 10, "EUI64"},
                       {11, 11, "T10VID"},
                       {12, 12, "OS Device Name"}},
                      value);
}

std::string nameNamespaceText(std::uint16_t value)
{
    // Code 2 is VPD83Type3 here but VPD83NAA6 in nameFormatText, so a code sent to the wrong map
    // still yields a plausible text. Codes from 9 up are empty.
    return lookupCode({{0, 0, "Unknown"},
                       {1, 1, "Other"},
                       {2, 2, "VPD83Type3"},
                       {3, 3, "VPD83Type2"},
                       {4, 4, "VPD83Type1"},
                       {5, 5, "VPD80"},
                       {6, 6, "NodeWWN"},
                       {7, 7, "SNVM"},
                       {8, 8, "OS Device Namespace"}},
                      value);
}

std::string usageText(std::uint16_t value)
{
    // No row covers 0, so it gives the empty text; 1 to 65535 are covered without a gap, 24 being
    // the last code with a text of its own.
    return lookupCode({{1, 1, "Other"},
                       {2, 2, "Unrestricted"},
                       {3, 3, "Reserved for ComputerSystem (the block server)"},
                       {4, 4, "Reserved by Replication Services"},
                       {5, 5, "Reserved by Migration Services"},
                       {6, 6, "Local Replica Source"},
                       {7, 7, "Remote Replica Source"},
                       {8, 8, "Local Replica Target"},
                       {9, 9, "Remote Replica Target"},
                       {10, 10, "Local Replica Source or Target"},
                       {11, 11, "Remote Replica Source or Target"},
                       {12, 12, "Delta Replica Target"},
                       {13, 13, "Element Component"},
                       {14, 14, "Reserved to be Unrestricted Pool Contributor"},
                       {15, 15, "Composite Volume Member"},
                       {16, 16, "Composite LogicalDisk Member"},
                       {17, 17, "Reserved for Sparing"},
                       {18, 18, "In use as Unrestricted Pool Contributor"},
                       {19, 19, "Reserved to be Delta Replica Pool Contributor"},
                       {20, 20, "Reserved to be Local Replication Pool Contributor"},
                       {21, 21, "Reserved to be Remote Replication Pool Contributor"},
                       {22, 22, "In use as Delta Replica Pool Contributor"},
                       {23, 23, "In use as Local Replication Pool Contributor"},
                       {24, 24, "In use as Remote Replication Pool Contributor"},
                       {25, 32767, "DMTF Reserved"},
                       {32768, 65535, "Vendor Reserved"}},
                      value);
}

std::string compressionRateText(std::uint16_t value)
{
    // Here 0 has a text, Unknown, and is distinct from 1, which states that there is no
    // compression.
    return lookupCode({{0, 0, "Unknown"},
                       {1, 1, "None"},
                       {2, 2, "High"},
                       {3, 3, "Medium"},
                       {4, 4, "Low"},
                       {5, 32767, "DMTF Reserved"},
                       {32768, 65535, "Vendor Specific"}},
                      value);
}

std::string compressionStateText(std::uint16_t value)
{
    // Unlike the rate, the state has no row for 0, which gives the empty text; 6 is the first
    // reserved code.
    return lookupCode({{1, 1, "Not applicable"},
                       {2, 2, "Initializing"},
                       {3, 3, "InProgress"},
                       {4, 4, "Pending"},
                       {5, 5, "Completed"},
                       {6, 32767, "DMTF Reserved"},
                       {32768, 65535, "Vendor Specific"}},
                      value);
}

}  // namespace pelk
