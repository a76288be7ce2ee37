// The software value-map tables.
#include "cim/services/SoftwareValueMaps.h"

#include "cim/core/CodeRanges.h"
#include "cim/core/ValueMaps.h"

namespace pelk {

// Translates numeric software codes into display texts, one table per value map. Each single-code
// function hands its table to lookupCode, and each list function passes its single-code function
// to mapTexts, so a code reads the same alone or in a list. No state is kept between calls. Tables
// differ in where they start and in how they name their upper ranges, so a row cannot be moved
// from one to another unchecked.
std::string classificationText(std::uint16_t code)
{
    // Each row is first code, last code, text, both ends included: 13 gives "Software Bundle",
    // while 14 and 20 fall in 14..32767 and give "DMTF Reserved". The rows run from 0 to 65535
    // without a gap, so a 16-bit code cannot miss the table.
    return lookupCode({{0, 0, "Unknown"},
                       {1, 1, "Other"},
                       {2, 2, "Driver"},
                       {3, 3, "Configuration Software"},
                       {4, 4, "Application Software"},
                       {5, 5, "Instrumentation"},
                       {6, 6, "Firmware/BIOS"},
                       {7, 7, "Diagnostic Software"},
                       {8, 8, "Operating System"},
                       {9, 9, "Middleware"},
                       {10, 10, "Firmware"},
                       {11, 11, "BIOS/FCode"},
                       {12, 12, "Support/Service Pack"},
                       {13, 13, "Software Bundle"},
                       {14, 32767, "DMTF Reserved"},
                       {32768, 65535, "Vendor Reserved"}},
                      code);
}

std::vector<std::string> classificationTexts(const std::vector<std::uint16_t>& codes)
{
    return mapTexts(codes, classificationText);
}

// This table has no reserved or vendor ranges: only 2 to 5 have a row, so 0, 1 and anything from 6
// up match none.
std::string installMethodText(std::uint16_t code)
{
    return lookupCode({{2, 2, "None supported"},
                       {3, 3, "Install From Software Identity"},
                       {4, 4, "Install from ByteStream"},
                       {5, 5, "Install from URI"}},
                      code);
}

std::vector<std::string> installMethodTexts(const std::vector<std::uint16_t>& codes)
{
    return mapTexts(codes, installMethodText);
}

// The named codes end at 11 and the reserved range starts right after them. Naming code 12 also
// means moving the start of that range to 13, or two rows would cover the same code.
std::string extendedResourceTypeText(std::uint16_t code)
{
    return lookupCode({{0, 0, "Unknown"},
                       {1, 1, "Other"},
                       {2, 2, "Not Applicable"},
                       {3, 3, "Linux RPM"},
                       {4, 4, "HP-UX Depot"},
                       {5, 5, "Windows MSI"},
                       {6, 6, "Solaris Package"},
                       {7, 7, "Macintosh Disk Image"},
                       {8, 8, "Debian linux Package"},
                       {9, 9, "VMware vSphere Installation Bundle"},
                       {10, 10, "VMware Software Bulletin"},
                       {11, 11, "HP Smart Component"},
                       {12, 32767, "DMTF Reserved"},
                       {32768, 65535, "Vendor Reserved"}},
                      code);
}

std::vector<std::string> extendedResourceTypeTexts(const std::vector<std::uint16_t>& codes)
{
    return mapTexts(codes, extendedResourceTypeText);
}

// Starts at 2, so 0 and 1 match no row. Codes from 32768 up read "Vendor Specific" here, not
// "Vendor Reserved" as in the classification table; code that compares texts must keep the two
// apart.
std::string installOptionText(std::uint16_t code)
{
    return lookupCode({{2, 2, "Defer target/system reset"},
                       {3, 3, "Force installation"},
                       {4, 4, "Install"},
                       {5, 5, "Update"},
                       {6, 6, "Repair"},
                       {7, 7, "Reboot"},
                       {8, 8, "Password"},
                       {9, 9, "Uninstall"},
                       {10, 10, "Log"},
                       {11, 11, "SilentMode"},
                       {12, 12, "AdministrativeMode"},
                       {13, 13, "ScheduleInstallAt"},
                       {14, 32767, "DMTF Reserved"},
                       {32768, 65535, "Vendor Specific"}},
                      code);
}

std::vector<std::string> installOptionTexts(const std::vector<std::uint16_t>& codes)
{
    return mapTexts(codes, installOptionText);
}

// The named texts are the bare scheme names in lower case, without a colon or slashes: 6 gives
// "https". The reserved range begins at 9, directly after "tftp", and 0 and 1 have no row.
std::string uriSchemeText(std::uint16_t code)
{
    return lookupCode({{2, 2, "data"},
                       {3, 3, "file"},
                       {4, 4, "ftp"},
                       {5, 5, "http"},
                       {6, 6, "https"},
                       {7, 7, "nfs"},
                       {8, 8, "tftp"},
                       {9, 32767, "DMTF Reserved"},
                       {32768, 65535, "Vendor Specific"}},
                      code);
}

std::vector<std::string> uriSchemeTexts(const std::vector<std::uint16_t>& codes)
{
    return mapTexts(codes, uriSchemeText);
}

// Takes 32 bits, unlike its neighbours, so a code can lie beyond the last row: 65535 still gives
// "Vendor Specific", 65536 matches nothing. Named codes come in two blocks, 0 to 6 and 4096 to
// 4107, with a reserved range after each. In the second block 4096 reports a started job, while
// 4097 to 4107 give reasons for a refusal, so a code above 4095 is not by itself a failure.
std::string installFromURIResultText(std::uint32_t code)
{
    return lookupCode({{0, 0, "Job Completed with No Error"},
                       {1, 1, "Not Supported"},
                       {2, 2, "Unspecified Error"},
                       {3, 3, "Timeout"},
                       {4, 4, "Failed"},
                       {5, 5, "Invalid Parameter"},
                       {6, 6, "Target In Use"},
                       {7, 4095, "DMTF Reserved"},
                       {4096, 4096, "Method Parameters Checked - Job Started"},
                       {4097, 4097, "Unsupported TargetType"},
                       {4098, 4098, "Unattended/silent installation not supported"},
                       {4099, 4099, "Downgrade/reinstall not supported"},
                       {4100, 4100, "Not enough memory"},
                       {4101, 4101, "Not enough swap-space"},
                       {4102, 4102, "Unsupported version transition"},
                       {4103, 4103, "Not enough disk space"},
                       {4104, 4104, "Software and target operating system mismatch"},
                       {4105, 4105, "Missing dependencies"},
                       {4106, 4106, "Not applicable to target"},
                       {4107, 4107, "URI not accessible"},
                       {4108, 32767, "Method Reserved"},
                       {32768, 65535, "Vendor Specific"}},
                      code);
}

// The named states run from 2 to 12, and 0 and 1 have no row. Several of them describe a job that
// has ended, not just 7 "Completed": 8 "Terminated", 9 "Killed" and 10 "Exception" do too, so
// waiting for 7 alone would miss those endings.
std::string concreteJobStateText(std::uint16_t code)
{
    return lookupCode({{2, 2, "New"},
                       {3, 3, "Starting"},
                       {4, 4, "Running"},
                       {5, 5, "Suspended"},
                       {6, 6, "Shutting Down"},
                       {7, 7, "Completed"},
                       {8, 8, "Terminated"},
                       {9, 9, "Killed"},
                       {10, 10, "Exception"},
                       {11, 11, "Service"},
                       {12, 12, "Query Pending"},
                       {13, 32767, "DMTF Reserved"},
                       {32768, 65535, "Vendor Reserved"}},
                      code);
}

}  // namespace pelk
