// The profile table and the profile-name key.
#include "cim/inventory/InventoryProfiles.h"

namespace pelk {

// Maps advertised profile names to collector indices and gives names a form in which they can be
// compared. buildProfileNameSet passes each RegisteredName through normaliseProfileName, which
// folds case and white space. The table keeps its names in mixed case, so a row's name equals an
// entry of that set after the same normalisation, not before. The table is the one shared state: a
// function-local static, built on the first call and constant from then on.
const std::vector<InventoryProfileRow>& inventoryProfileTable()
{
    // Rows may share collectors: 1 stands in four rows and 38 in two. An empty list is valid and
    // names no collector. Each index must stay below kInventoryCollectorCount.
    static const std::vector<InventoryProfileRow> rows{
        {"Base Desktop and Mobile", "DMTF", {1, 2, 31}},
        {"Role Based Authorization", "DMTF", {31}},
        {"Simple Identity Management", "DMTF", {2}},
        {"Physical Asset", "DMTF", {32}},
        {"Boot Control", "DMTF", {22}},
        {"Fan", "DMTF", {5}},
        {"SSH Service", "DMTF", {14}},
        {"Telnet Service", "DMTF", {15}},
        {"Service Processor", "DMTF", {1, 30}},
        {"Software Inventory", "DMTF", {38}},
        {"Text Console Redirection", "DMTF", {25}},
        {"Software Update", "DMTF", {38, 39, 40}},
        {"System Memory", "DMTF", {4}},
        {"Power State Management", "DMTF", {1}},
        {"OS Status", "DMTF", {16}},
        {"KVM Redirection", "DMTF", {24}},
        {"Record Log", "DMTF", {17}},
        {"Ethernet Port", "DMTF", {9}},
        {"CPU", "DMTF", {3}},
        {"Battery", "DMTF", {6}},
        {"Host LAN Network Port", "DMTF", {8}},
        {"IP Interface", "DMTF", {10}},
        {"DHCP Client", "DMTF", {12}},
        {"DNS Client", "DMTF", {13}},
        {"Indications", "DMTF", {33, 34, 35, 36, 37}},
        {"BIOS Management", "DMTF", {23}},
        {"PCI Device", "DMTF", {18}},
        {"IP Configuration", "DMTF", {11}},
        {"Physical Computer System View", "DMTF", {21}},
        {"Wi-Fi Port", "DMTF", {8}},
        {"Power Supply", "DMTF", {7, 1}},
        {"USB Redirection", "DMTF", {26}},
        {"Media Redirection", "DMTF", {27}},
        {"Indicator LED", "DMTF", {19}},
        {"Platform Watchdog", "DMTF", {20}},
        {"Opaque Management Data", "DMTF", {29}},
        {"VESK Information", "Norvex", {41}},
        {"Disk Drive", "Norvex", {43}},
        {"Norvex Provisioning Service", "Norvex", {}},
    };
    return rows;
}

namespace {

// The C library's white space in the C locale, whatever locale is set.
bool isProfileNameSpace(unsigned char byte)
{
    // The range '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return.
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

char lowerAscii(unsigned char byte)
{
    return static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
}

}  // namespace

std::string normaliseProfileName(std::string_view text)
{
    std::string key;
    key.reserve(text.size());
    // Starting as if a blank had just been written drops leading white space without a case of its
    // own.
    bool afterBlank = true;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (isProfileNameSpace(byte)) {
            if (!afterBlank) {
                key.push_back(' ');
            }
            afterBlank = true;
            continue;
        }
        key.push_back(lowerAscii(byte));
        afterBlank = false;
    }
    // A run of white space leaves at most one blank, so one pop is enough: "  Fan \t Port "
    // becomes "fan port " in the loop and "fan port" here. Text of white space alone gives an
    // empty key.
    if (!key.empty() && key.back() == ' ') {
        key.pop_back();
    }
    return key;
}

std::unordered_set<std::string> buildProfileNameSet(const std::vector<RegisteredProfileInfo>& profiles)
{
    std::unordered_set<std::string> names;
    names.reserve(profiles.size());
    for (const RegisteredProfileInfo& profile : profiles) {
        if (!profile.RegisteredName) {
            continue;
        }
        std::string key = normaliseProfileName(*profile.RegisteredName);
        // Names that are empty after normalising are left out, and two spellings of one name fall
        // together in the set.
        if (!key.empty()) {
            names.insert(std::move(key));
        }
    }
    return names;
}

}  // namespace pelk
