// Media redirection access points.
#include "cim/profiles/MediaRedirection.h"

namespace pelk {

// Puts a heap copy of an access point into a handle, and hands on the class's own snapshot listing
// unchanged.
MediaRedirectionHandle makeMediaRedirectionHandle(const CIM_MediaRedirectionSAP& sap)
{
    return MediaRedirectionHandle(std::make_unique<CIM_MediaRedirectionSAP>(sap));
}

std::optional<std::vector<CIM_MediaRedirectionSAPSnapshot>> collectMediaRedirectionSAPInfo(IClient* client)
{
    return CIM_MediaRedirectionSAP::snapshotAll(client);
}

}  // namespace pelk
