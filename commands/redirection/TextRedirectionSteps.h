// What the text-mode and JSON-mode text redirection flows share: the protocol
// of an access point, its port, the one-time credential, the reboot of the
// managed system and the wait until the access point is ready again. The
// flows differ only in what they tell the user, so each step takes hooks.
#pragma once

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

// Wakes a sleeping system (30 seconds' wait), then tries a power cycle, a
// reset and a power-on until one succeeds: 0; none: -1; no computer system: -2.
// The next action follows only a refusal: a power change whose outcome is not
// known (pelk::failedWithoutChange) ends the reboot with its error.
int rebootManagedSystem(pelk::IClient& connection, const RebootHooks& hooks);

struct BootWaitHooks {
    std::function<void()> round;
    std::function<void()> noAccessPoint;
    std::function<void(std::uint16_t enabledState)> read;
    std::function<void(const std::exception&)> failed;
};

// Polls the access point at `instance` (the first for every instance) every
// 7 seconds, 42 rounds at most, replacing `holder`'s context with the one
// read. 0 once it is ready, -1 on time-out. A read that fails is read again
// at the next round; when the last round's read failed, its error is raised
// instead of the time-out.
int waitForTextConsole(pelk::IClient& connection, std::int32_t instance, pelk::TextRedirectionHolder& holder,
                       const BootWaitHooks& hooks);

}  // namespace vantrel
