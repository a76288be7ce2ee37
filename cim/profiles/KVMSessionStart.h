// The start of a KVM session on the managed system: the access point must be
// Disabled, is enabled, the local user may have to consent, the system is
// restarted for most kinds of KVM, and the access point must reach Enabled.
// Progress, information and errors go to the three KVM log streams.
#pragma once

#include "wsman/IClient.h"

#include <cstdint>
#include <string>

namespace pelk {

// True when the viewer may be started. `operatingStatus` receives the last
// OperatingStatus read (the consent state); the caller sets it to all ones
// before. A start that fails or is interrupted (platform::EInterrupted
// passes through) after the enable asks the access point to disable again,
// so that the next start is not refused. A request of the enable or the
// restart that gets no usable answer ends the start with its error
// (failedWithoutChange is false): nothing more is sent, neither another
// attempt, another power action nor the disable. A read inside a wait (the
// consent, the boot, the final state) that fails is read again at the next
// poll; a wait whose last read failed ends, after the disable, with that
// read's error instead of a time-out.
bool startKVMRedirection(IClient* client, std::int32_t instance, bool rebootRequested, bool verbose,
                         std::uint32_t& operatingStatus, bool winRE);
// The same with the access point's kind as the caller detected it
// (detectKVMKind): the start does not ask the system for it again.
bool startKVMRedirectionOfKind(IClient* client, std::int32_t instance, std::int32_t kind, bool rebootRequested,
                               bool verbose, std::uint32_t& operatingStatus, bool winRE);

// Switches the access point at `instance` on (RequestedState 2, or 32768 for
// the Windows Recovery KVM); false when it is not found or the system refuses
// the change. A failure whose outcome is not known passes its error on.
bool activateKVMSAP(IClient* client, bool verbose, std::int32_t instance);
bool activateWinREKVMSAP(IClient* client, bool verbose, std::int32_t instance);
// Switches it off again after a start that did not end in a session; a
// failure only goes to the KVM error stream when verbose.
void disableKVMSAP(IClient* client, bool verbose, std::int32_t instance);

// Wakes a sleeping system, then tries a power cycle, a reset and a power-on
// until one is accepted: 0; none: -1; no computer system: -2, with why in
// `refusal` (the last refusal's reason). The next action follows only a
// refusal: one whose outcome is not known passes its error on.
// The system is listed once for its power state, the wake and the actions,
// and again only after a wake (a woken host may name itself anew).
int rebootForKVM(IClient* client, bool verbose, std::string& refusal);

}  // namespace pelk
