// The OSType names of CIM_OperatingSystem.
#include "cim/core/OSTypeNames.h"

#include "cim/core/ValueMaps.h"

#include <array>

namespace pelk {

namespace {

// Spelled as the DMTF schema spells them, capitals and oddities included;
// 112 was never assigned.
constexpr std::array<const char*, 125> kOSTypeNames = {
    "Unknown",  // 0
    "Other",
    "MACOS",
    "ATTUNIX",
    "DGUX",
    "DECNT",
    "Tru64 UNIX",
    "OpenVMS",
    "HPUX",
    "AIX",
    "MVS",  // 10
    "OS400",
    "OS/2",
    "JavaVM",
    "MSDOS",
    "WIN3x",
    "WIN95",
    "WIN98",
    "WINNT",
    "WINCE",
    "NCR3000",  // 20
    "NetWare",
    "OSF",
    "DC/OS",
    "Reliant UNIX",
    "SCO UnixWare",
    "SCO OpenServer",
    "Sequent",
    "IRIX",
    "Solaris",
    "SunOS",  // 30
    "U6000",
    "ASERIES",
    "HP NonStop OS",
    "HP NonStop OSS",
    "BS2000",
    "LINUX",
    "Lynx",
    "XENIX",
    "VM",
    "Interactive UNIX",  // 40
    "BSDUNIX",
    "FreeBSD",
    "NetBSD",
    "GNU Hurd",
    "OS9",
    "MACH Kernel",
    "Inferno",
    "QNX",
    "EPOC",
    "IxWorks",  // 50
    "VxWorks",
    "MiNT",
    "BeOS",
    "HP MPE",
    "NextStep",
    "PalmPilot",
    "Rhapsody",
    "Windows 2000",
    "Dedicated",
    "OS/390",  // 60
    "VSE",
    "TPF",
    "Windows (R) Me",
    "Caldera Open UNIX",
    "OpenBSD",
    "Not Applicable",
    "Windows XP",
    "z/OS",
    "Microsoft Windows Server 2003",
    "Microsoft Windows Server 2003 64-Bit",  // 70
    "Windows XP 64-Bit",
    "Windows XP Embedded",
    "Windows Vista",
    "Windows Vista 64-Bit",
    "Windows Embedded for Point of Service",
    "Microsoft Windows Server 2008",
    "Microsoft Windows Server 2008 64-Bit",
    "FreeBSD 64-Bit",
    "RedHat Enterprise Linux",
    "RedHat Enterprise Linux 64-Bit",  // 80
    "Solaris 64-Bit",
    "SUSE",
    "SUSE 64-Bit",
    "SLES",
    "SLES 64-Bit",
    "Novell OES",
    "Novell Linux Desktop",
    "Sun Java Desktop System",
    "Mandriva",
    "Mandriva 64-Bit",  // 90
    "TurboLinux",
    "TurboLinux 64-Bit",
    "Ubuntu",
    "Ubuntu 64-Bit",
    "Debian",
    "Debian 64-Bit",
    "Linux 2.4.x",
    "Linux 2.4.x 64-Bit",
    "Linux 2.6.x",
    "Linux 2.6.x 64-Bit",  // 100
    "Linux 64-Bit",
    "Other 64-Bit",
    "Microsoft Windows Server 2008 R2",
    "VMware ESXi",
    "Microsoft Windows 7",
    "CentOS 32-bit",
    "CentOS 64-bit",
    "Oracle Linux 32-bit",
    "Oracle Linux 64-bit",
    "eComStation 32-bitx",  // 110
    "Microsoft Windows Server 2011",
    "",  // 112
    "Microsoft Windows Server 2012",
    "Microsoft Windows 8",
    "Microsoft Windows 8 64-bit",
    "Microsoft Windows Server 2012 R2",
    "Microsoft Windows Server 2016",
    "Microsoft Windows 8.1",
    "Microsoft Windows 8.1 64-bit",
    "Microsoft Windows 10",  // 120
    "Microsoft Windows 10 64-bit",
    "Microsoft Windows Server 2019",
    "Microsoft Windows 11 64-bit",
    "Microsoft Windows Server 2022",
};

}  // namespace

// The code is itself the index into kOSTypeNames, so a name's position is its meaning: 36 gives
// "LINUX" and 124, the last entry, "Microsoft Windows Server 2022". A new name goes at the end,
// with the array's size raised to match. An entry inserted or dropped in the middle would rename
// every code after it.
std::string osTypeName(std::uint16_t code)
{
    // The bound keeps the index inside the array; codes from 125 up give the empty text, the same
    // answer as the unassigned 112, so a caller can't tell the two apart. The declared size must
    // equal the number of literals: a shorter list would leave null pointers at the end that pass
    // this check, and a std::string can't be built from null.
    return code < kOSTypeNames.size() ? kOSTypeNames[code] : "";
}

// Uses the single lookup for the elements, so a list and a lone code can't come to differ in their
// names.
std::vector<std::string> osTypeNames(const std::vector<std::uint16_t>& codes)
{
    // A code without a name keeps its place as an empty text, so the result stays parallel to the
    // input: {36, 112} becomes {"LINUX", ""}.
    return mapTexts(codes, osTypeName);
}

}  // namespace pelk
