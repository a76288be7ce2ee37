// What the text-mode and JSON-mode text redirection flows share: the protocol
// of an access point, its port, the one-time credential, the reboot of the
// managed system and the wait until the access point is ready again. The
// flows differ only in what they tell the user, so each step takes hooks.
#pragma once

#include "cim/core/ChangeAccount.h"
#include "cim/services/TextRedirection.h"
#include "platform/Secret.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace vantrel {

enum class TextProtocolKind { ssh = 0, telnet = 1, other = 2, unknown = 3 };

struct TextProtocolNames {
    std::string name;
    std::string description;
};

// Each read that throws leaves its text empty.
TextProtocolNames readTextProtocolNames(pelk::TextRedirectionContext& context);
TextProtocolKind classifyTextProtocol(const TextProtocolNames& names);

// The information's port, else that of the TCP endpoint bound to the access point.
std::optional<std::uint32_t> textRedirectionPort(pelk::TextRedirectionContext& context,
                                                 const pelk::TextRedirectionInfo& info);

// The managed system's one-time login: the first shared credential.
struct OneTimeCredential {
    std::string remoteId;
    platform::Secret secret;
};
std::optional<OneTimeCredential> readOneTimeCredential(pelk::IClient& connection);

struct RebootHooks {
    // A sleeping system was asked to power on; the wake wait follows.
    std::function<void()> waking;
    std::function<void(const std::exception&)> wakeFailed;
    // One power action threw (its word: "powerCycle", "powerReset", "powerOn").
    std::function<void(const char* word, const std::exception&)> actionFailed;
};

// What a reboot leaves its caller to tell.
struct RebootReport {
    // A power change went out whose answer was lost or whose job had not
    // ended (the account says so): whether the system restarts is not known,
    // and no other power action follows. What becomes of the enables is the
    // account's to say (rebootNotKnownText).
    bool powerChangeNotKnown = false;
    // Why the last power action was refused (for -1).
    std::string lastRefusal;
};

// Wakes a sleeping system (30 seconds' wait), then tries a power cycle, a
// reset and a power-on until one succeeds: 0; none: -1; no computer system: -2.
// The next action follows only a refusal of the power change itself, as the
// command's account (cim/core/ChangeAccount.h) has it: a power change whose
// outcome is not known ends the reboot with its error (powerChangeNotKnown),
// and so does a read that failed, the listing of the systems and a read
// inside an action among them, which sets no powerChangeNotKnown: nothing was
// sent that the read could have changed. After a signal such a failure
// ends the reboot with platform::EInterrupted instead: no reboot failed.
int rebootManagedSystem(pelk::IClient& connection, const RebootHooks& hooks, RebootReport& report);

// What a start says after a power change whose outcome is not known, as
// `account` has it once the start's undo has run (or stopped, or was never
// sent): the elements its disables went to, said asked off (a disable that
// did not go through is said by the undo's own line); with none, after a
// lost answer, what the start enabled, left enabled; and how to see them.
std::string rebootNotKnownText(const pelk::ChangeAccount& account, std::int32_t instance);

// How the undo of a start's enable ended.
enum class TextUndoResult { done, refused, notKnown };

// Switches the access point at `instance`, then its service, off again after
// a start that enabled them; nothing is read first (the start's account alone
// decides whether an undo is due, whatever the access point reads). A failure is
// reported at once, in text and JSON alike: refused, the error and its reason;
// a reply lost, that the state is not known and how to see it.
TextUndoResult undoTextEnable(pelk::TextRedirectionContext& context, std::int32_t instance);

// The same undo for a start that holds no access point (it failed reading
// it): the access point at `instance` is found again first. A listing that
// fails is reported as a refused undo; none at that place is nothing to undo.
TextUndoResult undoTextEnableAt(pelk::IClient& connection, std::int32_t instance);

struct BootWaitHooks {
    std::function<void()> round;
    std::function<void()> noAccessPoint;
    // Each read of the access point; `ends` when the wait ends with it.
    std::function<void(std::uint16_t enabledState, bool ends)> read;
    std::function<void(const std::exception&)> failed;
};

// Polls the access point at `instance` (the first for every instance) every
// 7 seconds, 42 rounds at most, replacing `holder`'s context with the one
// read. 0 once it is ready, -1 on time-out. A read that fails is read again
// at the next round; when the last round's read failed, its error is raised
// instead of the time-out.
int waitForTextConsole(pelk::IClient& connection, std::int32_t instance, pelk::TextRedirectionHolder& holder,
                       const BootWaitHooks& hooks);

// Why a boot wait that read the access point to its last round timed out.
std::string bootWaitTimeoutReason();

}  // namespace vantrel
