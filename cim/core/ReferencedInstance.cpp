// The read of an instance at a reference another instance holds.
#include "cim/core/ReferencedInstance.h"

#include "cim/core/SameInstance.h"
#include "wsman/PelkError.h"
#include "wsman/cmpi/CMPITypes.h"

namespace pelk {

CCIMInstance instanceAtReference(IClient* client, const CCIMObjectPath& reference, std::uint32_t flags,
                                 const std::vector<std::string>& properties)
{
    try {
        return client->getInstance(namedInstancePath(reference), flags, properties);
    } catch (const ECIMError& error) {
        // wsa:DestinationUnreachable and wsman:InvalidSelectors for a path
        // the reference gave: nothing the system has answers to it.
        if (error.statusCode() == CMPI_RC_ERR_NOT_FOUND || error.statusCode() == CMPI_RC_ERR_INVALID_PARAMETER) {
            throw EReferenceNamesNoInstance(reference.getClassName());
        }
        throw;
    }
}

}  // namespace pelk
