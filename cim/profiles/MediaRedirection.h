// Media redirection access points: the handle the command layer keeps one in
// (the block of a KVM access point's handle, whose further members no media
// path fills) and the collection of every access point's snapshot.
#pragma once

#include "cim/core/KVMRedirectionHandle.h"
#include "cim/profiles/classes/CIM_MediaRedirectionSAP.h"

#include <optional>
#include <vector>

namespace pelk {

using MediaRedirectionHandle = CIMHandle<CIM_MediaRedirectionSAP, KVMRedirectionMembers>;

MediaRedirectionHandle makeMediaRedirectionHandle(const CIM_MediaRedirectionSAP& sap);

// Every media access point's snapshot in enumeration order; nothing when the enumeration failed.
std::optional<std::vector<CIM_MediaRedirectionSAPSnapshot>> collectMediaRedirectionSAPInfo(IClient* client);

}  // namespace pelk
