// Folder redirection through the remote access point's AccessInfo.
#include "cim/services/FolderRedirection.h"

#include "cim/core/Associations.h"
#include "cim/core/SecondaryRead.h"
#include "platform/TextCase.h"
#include "wsman/ClientLogStreams.h"
#include "wsman/PelkError.h"

namespace pelk {

namespace {

// The association class, the class wanted at the far end, and the two role names for
// traverseAssociation.
constexpr Association kRemoteAccessAvailable{"CIM_RemoteAccessAvailableToElement", "CIM_RemoteServiceAccessPoint",
                                             "Dependent", "Antecedent"};
constexpr std::uint16_t kConnectionModeConnect = 3;

}  // namespace

CIMEnumerationCursor associatedRemoteServiceAccessPoints(IClient* client, const COALObject& sap,
                                                         const std::vector<std::string>& properties)
{
    return traverseAssociation(client, sap, kRemoteAccessAvailable, properties);
}

// The mode is compared before the association is walked, so an access point in another mode costs
// no traversal. When the result is false, remote is left as the caller passed it.
bool findFolderRedirectionAccessPoint(const USBRedirectionSAPHolder& holder, CIM_RemoteServiceAccessPoint& remote)
{
    // Tested first because the next statement already dereferences sap.
    if (!holder.sap) {
        throw std::logic_error("COALObject::getClient() called before initialize()");
    }
    if (holder.sap->getUint16Property("ConnectionMode") != kConnectionModeConnect) {
        return false;
    }
    IClient* client = holder.sap->getClient();
    CIMEnumerationCursor cursor = associatedRemoteServiceAccessPoints(client, *holder.sap, {});
    if (cursor.isEnd()) {
        return false;
    }
    // Later access points in the enumeration are ignored.
    remote = cursor.get<CIM_RemoteServiceAccessPoint>();
    return true;
}

std::optional<std::string> getRemoteAccessInfo(const USBRedirectionSAPHolder& holder)
{
    CIM_RemoteServiceAccessPoint remote(CCIMInstance(nullptr, false));
    if (!findFolderRedirectionAccessPoint(holder, remote)) {
        return std::nullopt;
    }
    // Keeps two cases apart: nullopt means no remote access point, an empty text means one that
    // carries no AccessInfo.
    return remote.snapshot().AccessInfo.value_or("");
}

USBRedirectionSAPRecord snapshotUSBRedirectionSAP(const USBRedirectionSAPHolder& holder)
{
    if (!holder.sap) {
        throw std::logic_error("COALObject::getClient() called before initialize()");
    }
    USBRedirectionSAPRecord record;
    // The cast assigns the base part of the record alone; RemoteAccessInfo is not in that snapshot
    // and is set by the next statement.
    static_cast<CIM_USBRedirectionSAPSnapshot&>(record) = holder.sap->snapshot();
    // In the record both cases of getRemoteAccessInfo become an empty text, so a reader cannot
    // tell them apart here.
    record.RemoteAccessInfo = getRemoteAccessInfo(holder).value_or("");
    return record;
}

std::string getFolderRedirectionAccessInfo(const USBRedirectionSAPHolder& holder)
{
    CIM_RemoteServiceAccessPoint remote(CCIMInstance(nullptr, false));
    if (!findFolderRedirectionAccessPoint(holder, remote)) {
        throwNotSupported("FolderRedirection");
    }
    return remote.getStringProperty("AccessInfo");
}

int setupFolderRedirection(USBRedirectionSAPHolder& holder, const std::string& imagePath,
                           const std::string& port, const std::string& useLocalServer,
                           const FolderImageServer& serve)
{
    CIM_RemoteServiceAccessPoint remote(CCIMInstance(nullptr, false));
    // Looked up before anything is served, so an access point that cannot redirect a folder raises
    // without starting a server.
    if (!findFolderRedirectionAccessPoint(holder, remote)) {
        throwNotSupported("FolderRedirection");
    }
    std::string location = imagePath;
    if (platform::equalsIgnoringCase(useLocalServer, "true")) {
        // An empty serve function counts as a failed start; calling it would raise
        // std::bad_function_call.
        std::optional<std::string> url = serve ? serve(imagePath, port) : std::nullopt;
        if (!url) {
            usbrErrorStream() << "Failed to launch tessily install service" << std::endl;
            // Returns ahead of the write, so AccessInfo keeps its former value and redirection is
            // not switched on.
            return -1;
        }
        location = *url;
    }
    // The location must be in place before activation, since the access point fetches its image
    // from there. If the write raises, activateUSBRedirection is not reached.
    remote.getClient()->setProperty(remote.getObjectPath(), "AccessInfo", CCIMData::fromString(location));
    return activateUSBRedirection(holder);
}

}  // namespace pelk
