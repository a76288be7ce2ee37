// A name lookup (getaddrinfo) that its caller waits for no longer than a
// deadline and that a signal ends (platform/Interruption.h): the lookup runs
// on a thread of its own, which finishes by itself (and frees what it
// found) when its caller has stopped waiting. For a check that must end
// within its limit whatever the resolver does.
#pragma once

#include <netdb.h>

#include <chrono>
#include <memory>
#include <string>

namespace platform::net {

struct AddressInfoFree {
    void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};
using AddressInfoList = std::unique_ptr<addrinfo, AddressInfoFree>;

struct NameLookup {
    // The addresses found; empty when the lookup failed or came late.
    AddressInfoList addresses;
    // getaddrinfo's code (gai_strerror's), 0 when found or late.
    int error = 0;
    // The deadline came first.
    bool late = false;
};

// getaddrinfo(host, port, hints). Blocks until the answer or `deadline`; on
// an interruptible thread a signal ends the wait and throws EInterrupted.
// Where no thread can be started, the lookup runs on the caller's thread.
NameLookup lookUpNameWithin(const std::string& host, const std::string& port, const addrinfo& hints,
                            std::chrono::steady_clock::time_point deadline);

}  // namespace platform::net
