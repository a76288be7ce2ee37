// What a start (a session start, an activate) opens before its first step:
// SIGINT, SIGTERM and SIGHUP interrupt it rather than end the process
// (platform/Interruption.h), its change requests enter the command's account
// (one of its own when the command has none open), and a read that fails
// raises at once, so that no step goes on past it on an empty result and its
// reason ends the start.
#pragma once

#include "cim/core/ChangeAccount.h"
#include "cim/core/SecondaryRead.h"
#include "platform/Interruption.h"

#include <optional>

namespace pelk {

class StartScope {
public:
    StartScope()
    {
        if (ChangeAccount::current() == nullptr) {
            own_.emplace();
        }
        account_ = ChangeAccount::current();
    }
    StartScope(const StartScope&) = delete;
    StartScope& operator=(const StartScope&) = delete;

    // The account the start's ending reads.
    ChangeAccount& account() const { return *account_; }

private:
    platform::InterruptScope interruptible_;
    std::optional<ChangeAccount> own_;
    ChangeAccount* account_ = nullptr;
    RaisingReads raising_;
};

}  // namespace pelk
