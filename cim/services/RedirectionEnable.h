// The two-step enable that text and USB redirection share: the service, then
// the access point it governs. An access point that refuses must not leave
// the service on that the enable switched on a moment before.
#pragma once

#include "cim/core/ChangeAccount.h"
#include "cim/core/classes/CIM_EnabledLogicalElement.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace pelk {

// An access point refused its enable and the service enabled a step before
// could not be switched off again. what() gives the refusal's reason, then
// whether the service is left enabled (the undo was refused) or its state is
// not known (the undo's reply was lost). failedWithoutChange is false for it.
class EServiceEnableNotUndone : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An enable whose outcome is not known: its reply was lost. Nothing more was
// sent after it.
// what() gives that failure's reason; state() says which state is not known
// and what the enable left on before it (the start's account holds which
// elements those are). failedWithoutChange is false for it.
class EEnableNotKnown : public std::runtime_error {
public:
    EEnableNotKnown(const std::string& reason, std::string state)
        : std::runtime_error(reason), state_(std::move(state))
    {
    }
    const std::string& state() const { return state_; }

private:
    std::string state_;
};

// Requests Enabled (2) on `service`, then on `accessPoint`; a non-zero answer
// throws EFunctionReturnedWithFailure named `serviceOperation` or
// `accessPointOperation`. When the access point refuses (failedWithoutChange)
// and the service was not Enabled before, the service is asked for Disabled (3)
// again and the refusal passes on; EServiceEnableNotUndone when that fails.
// After any other failure nothing more is sent: what the system did is not
// known, and EEnableNotKnown says which state (and a service this enable
// switched on before it). `serviceName` and `accessPointName` name them in
// those texts. A job whose end was not seen (EJobEndNotSeen: not ended, not
// named, not read) passes as it is: the change is in the making, and
// enableInterruptibly asks it off.
void enableServiceThenAccessPoint(CIM_EnabledLogicalElement& service, CIM_EnabledLogicalElement& accessPoint,
                                  const std::string& serviceOperation, const std::string& accessPointOperation,
                                  const std::string& serviceName, const std::string& accessPointName);

// Requests `state` on `element`; a non-zero answer throws
// EFunctionReturnedWithFailure(operation) with the answer's text.
void requestRedirectionState(CIM_EnabledLogicalElement& element, std::uint16_t state, const std::string& operation);

// enableServiceThenAccessPoint for a command that may be interrupted (Ctrl+C,
// SIGTERM, a closed terminal): a signal sends no further request (a job in
// the making is settled first, see waitForJob), then what the account of the
// start (a ChangeAccount of its own when none is open) says this enable made
// or has in the making is switched off again, and the interruption passes on.
// A signal that came during the last step is no success either. A change
// whose job's end was not seen (EJobEndNotSeen) is asked off the same way,
// and the error passes on.
void enableInterruptibly(CIM_EnabledLogicalElement& service, CIM_EnabledLogicalElement& accessPoint,
                         const std::string& serviceOperation, const std::string& accessPointOperation,
                         const std::string& serviceName, const std::string& accessPointName);

// Asks the element at `path` (a reference an account kept) for Disabled,
// with no read first; a non-zero answer throws
// EFunctionReturnedWithFailure(operation), client errors and EJobEndNotSeen
// pass. The request enters the open account.
void disableElementAt(IClient* client, const CCIMObjectPath& path, const std::string& operation);

// Asks the access point, then the service, for Disabled where `account` has
// their enable made or in the making and not taken back; nothing more once a
// change of the account is not known, nor after a disable that did not go
// through (as CIM_USBRedirectionSAP::disable and CIM_TextRedirectionSAP::disable
// stop at it). Each undo's outcome goes to the account.
void undoEnableByAccount(const ChangeAccount& account, CIM_EnabledLogicalElement& service,
                         CIM_EnabledLogicalElement& accessPoint);

}  // namespace pelk
