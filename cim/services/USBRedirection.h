// USB redirection on the managed system: the holder in which a session or a
// command keeps one access point with the state of the post-installation
// wait, the service that owns the access points, and switching redirection
// on (service first) and off (access point first).
#pragma once

#include "cim/services/classes/CIM_USBRedirectionSAP.h"
#include "cim/services/classes/CIM_USBRedirectionService.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

struct USBRedirectionSAPHolder {
    std::unique_ptr<CIM_USBRedirectionSAP> sap;
    // The service the activate enabled: the disable sends there, with no
    // read first.
    std::unique_ptr<CIM_USBRedirectionService> service;
    // The wait's shared state: the session thread reads the flags and sets
    // enumerationDone to stop the enumerate thread's wait.
    std::atomic<bool> manageable{false};
    std::atomic<bool> enumerationDone{false};
    std::atomic<bool> enumerationResult{false};
    // Steady-clock nanoseconds; 0 until the first wait after a reset.
    std::atomic<std::int64_t> enumerationDeadline{0};
};
using USBRedirectionSAPHolderPtr = std::unique_ptr<USBRedirectionSAPHolder>;

// A new holder with a copy of the source's access point and flags (either may be absent).
USBRedirectionSAPHolderPtr cloneUSBRedirectionSAPHolder(const USBRedirectionSAPHolder* source);
USBRedirectionSAPHolderPtr makeUSBRedirectionSAPHolder(const CIM_USBRedirectionSAP& sap);
// Creates the holder when it is empty; clears the flags and the deadline, keeps the access point.
void resetUSBREnumerationState(USBRedirectionSAPHolderPtr& holder);

// The access point's snapshot with the AccessInfo of its remote access point
// (filled by snapshotUSBRedirectionSAP only).
struct USBRedirectionSAPRecord : CIM_USBRedirectionSAPSnapshot {
    std::string RemoteAccessInfo;
};

// The first USB redirection service, copied into `service`; true when its
// capabilities list a requested state. std::logic_error without a client.
bool findUSBRedirectionService(const USBRedirectionSAPHolder& holder, CIM_USBRedirectionService& service);
// The same service; true when its capabilities list `state`. One enumeration
// and one read of the capabilities.
bool isUSBRedirectionStateSupported(const USBRedirectionSAPHolder& holder, CIM_USBRedirectionService& service,
                                    std::uint16_t state);
// The service's requested states as texts; `modes` is left alone without a
// service or without states. True when `modes` holds any, which is when
// findUSBRedirectionService would find the service: a caller needs not ask
// both.
bool getUSBRedirectionServiceModes(const USBRedirectionSAPHolder& holder, std::vector<std::string>& modes);

// Requests Enabled on the service, then on the access point; 0, or throws
// EFunctionNotSupported "activate" / EFunctionReturnedWithFailure. An access
// point that refuses leaves the service as it was (enableServiceThenAccessPoint).
int activateUSBRedirection(USBRedirectionSAPHolder& holder);
// Requests Disabled on the access point, then on the service (the one the
// activate enabled, with no read; else the first listed); throws as above
// ("disable").
void disableUSBRedirection(const USBRedirectionSAPHolder& holder);

}  // namespace pelk
