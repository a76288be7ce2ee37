// The handle of a KVM (or media) redirection access point: the SAP first,
// then its TCP protocol endpoint, shared credential and protocol endpoint,
// each owned and possibly empty.
#pragma once

#include "cim/core/CIMEnumerationCursor.h"
#include "cim/core/CIMHandle.h"
#include "cim/core/classes/CIM_KVMRedirectionSAP.h"
#include "cim/core/classes/CIM_ProtocolEndpoint.h"
#include "cim/core/classes/CIM_SharedCredential.h"
#include "cim/core/classes/CIM_TCPProtocolEndpoint.h"

namespace pelk {

struct KVMRedirectionMembers {
    CIMHandle<CIM_TCPProtocolEndpoint> tcpEndpoint;
    CIMHandle<CIM_SharedCredential> credential;
    CIMHandle<CIM_ProtocolEndpoint> protocolEndpoint;
};

using KVMRedirectionHandle = CIMHandle<CIM_KVMRedirectionSAP, KVMRedirectionMembers>;

// A handle holding a copy of the cursor's current SAP and no other member.
// The cursor is not advanced; a failed read passes its exception on.
KVMRedirectionHandle takeKVMRedirectionSAP(const CIMEnumerationCursor& cursor);

}  // namespace pelk
