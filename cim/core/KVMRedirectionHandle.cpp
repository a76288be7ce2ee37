// Taking a KVM redirection access point from a cursor.
#include "cim/core/KVMRedirectionHandle.h"

namespace pelk {

KVMRedirectionHandle takeKVMRedirectionSAP(const CIMEnumerationCursor& cursor)
{
    return KVMRedirectionHandle(std::make_unique<CIM_KVMRedirectionSAP>(cursor.get<CIM_KVMRedirectionSAP>()));
}

}  // namespace pelk
