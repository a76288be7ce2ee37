// Folder redirection: a USB redirection access point in Connect mode fetches
// its image from the location in the AccessInfo of its remote access point.
// This unit finds that remote access point, reads AccessInfo into the access
// point's record, and writes a new location (a URL of ours when the image is
// served from this computer) before switching redirection on.
#pragma once

#include "cim/core/CIMEnumerationCursor.h"
#include "cim/services/USBRedirection.h"
#include "cim/services/classes/CIM_RemoteServiceAccessPoint.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

// The remote access points available to `sap` (instances first, names as a
// fallback); the end cursor when neither request answers.
CIMEnumerationCursor associatedRemoteServiceAccessPoints(IClient* client, const COALObject& sap,
                                                         const std::vector<std::string>& properties);

// True, with the first remote access point, when the access point's
// ConnectionMode is 3 (Connect) and one is associated.
bool findFolderRedirectionAccessPoint(const USBRedirectionSAPHolder& holder, CIM_RemoteServiceAccessPoint& remote);
std::optional<std::string> getRemoteAccessInfo(const USBRedirectionSAPHolder& holder);
// The access point's snapshot with RemoteAccessInfo.
USBRedirectionSAPRecord snapshotUSBRedirectionSAP(const USBRedirectionSAPHolder& holder);
// The AccessInfo; EFunctionNotSupported "FolderRedirection" without a remote access point.
std::string getFolderRedirectionAccessInfo(const USBRedirectionSAPHolder& holder);

// Starts serving a local image over HTTP where the managed system reaches
// this computer; gives the image's URL, or nothing when serving could not
// start (the server has said why).
using FolderImageServer = std::function<std::optional<std::string>(const std::string& imagePath,
                                                                   const std::string& port)>;

// With `useLocalServer` "true" (any case) the image is served through `serve`
// and its URL written, else `imagePath` itself; then redirection is switched
// on. 0, or -1 when the image could not be served (nothing written).
// EFunctionNotSupported "FolderRedirection" without a remote access point.
int setupFolderRedirection(USBRedirectionSAPHolder& holder, const std::string& imagePath,
                           const std::string& port, const std::string& useLocalServer,
                           const FolderImageServer& serve);

}  // namespace pelk
