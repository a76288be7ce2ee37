// The kind of KVM server behind an access point (told apart by its protocol
// text and, for one maker's controllers, by its element name) and the viewer
// program, host and port a session of that kind is started with.
#pragma once

#include "wsman/IClient.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pelk {

// 0 unknown, 1 "VNC-RFB", 2 "VNC-RFB-DWB", 3 "VNC-RFB-BDA", 4 "RDP",
// 5 "VNC-RFB" of the maker's Realtek KVM, 6 "VNC-RFB-AMF".
std::int32_t detectKVMKind(IClient* client, bool verbose, std::int32_t instance);

struct KVMViewerTarget {
    std::string HostName;
    std::string Port;
    std::string ExecutableName;
};

// The viewer of the access point at `instance`: its kind detected, then
// viewerForKVMKind.
KVMViewerTarget selectKVMViewer(IClient* client, std::int32_t instance, bool verbose);
// The viewer of a kind already detected: a start that has its access point's
// kind asks the system for it no second time. Only kind 1 reads anything (the
// IP interfaces, for the legacy viewer's host address).
KVMViewerTarget viewerForKVMKind(IClient* client, std::int32_t kind);

struct IPInterfaceAddress {
    std::string ElementName;
    std::string IPv4Address;
    std::string IPv6Address;
};

// One entry per IP interface in enumeration order, "N/A" for an absent value.
// A failure ends the list where it got to.
std::vector<IPInterfaceAddress> listIPInterfaceAddresses(IClient* client);

// The address of the system's non-management interface when it has a
// separate management interface too; else the empty text.
std::string getKVMHostAddress(IClient* client);

}  // namespace pelk
