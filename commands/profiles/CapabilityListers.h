// The listers of the capabilities command: for one management profile each,
// the extrinsic methods the managed system offers, with the states, modes or
// options that go with them, printed to standard output. Every lister works
// on the connection of the thread's CommandContext; CIM and connection errors
// pass to the caller, which reports them per profile.
#pragma once

#include "cim/core/CIMHandle.h"
#include "wsman/IClient.h"

#include <memory>

namespace vantrel {

// The line every lister's method list starts with.
inline constexpr const char* kCapabilityMethodsHeader = "\n\tSupported Extrinsic Methods at the Target :\n";

// The first instance of T on `client`, or an empty handle when there is none
// (a failed enumeration looks the same).
template <class T>
pelk::CIMHandle<T> firstCapabilityInstance(pelk::IClient& client)
{
    auto cursor = T::enumerate(&client);
    if (cursor.isEnd()) {
        return {};
    }
    return pelk::CIMHandle<T>(std::make_unique<T>(cursor.template get<T>()));
}

void showFanCapabilities();
void showBatteryCapabilities();
void showPowerStateCapabilities();
void showBIOSCapabilities();
void showBootControlCapabilities();
void showRoleCapabilities();
void showAccountCapabilities();
void showTextRedirectionCapabilities();
void showUSBRedirectionCapabilities();

}  // namespace vantrel
