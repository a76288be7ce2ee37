// A name lookup waited for within a deadline: its answer when it comes in
// time, the resolver's error, and a signal ending the wait at once.
#include "platform/net/NameLookup.h"

#include "platform/Interruption.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <csignal>

namespace platform::net {
namespace {

std::chrono::steady_clock::time_point inAMinute() { return std::chrono::steady_clock::now() + std::chrono::minutes(1); }

TEST(NameLookupTest, TheAnswerOrTheResolversErrorComesWithinTheDeadline)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    const NameLookup found = lookUpNameWithin("127.0.0.1", "6071", hints, inAMinute());
    ASSERT_EQ(found.error, 0);
    EXPECT_FALSE(found.late);
    ASSERT_NE(found.addresses, nullptr);
    const auto* address = reinterpret_cast<const sockaddr_in*>(found.addresses->ai_addr);
    EXPECT_EQ(ntohs(address->sin_port), 6071);
    const NameLookup refused = lookUpNameWithin("not-a-number", "6071", hints, inAMinute());
    EXPECT_EQ(refused.error, EAI_NONAME);
    EXPECT_EQ(refused.addresses, nullptr);
}

TEST(NameLookupTest, ASignalEndsTheWait)
{
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST;
    {
        const InterruptScope scope;
        ::raise(SIGTERM);
        EXPECT_THROW(lookUpNameWithin("127.0.0.1", "1", hints, inAMinute()), EInterrupted);
    }
    resetInterruptionForTesting();
}

}  // namespace
}  // namespace platform::net
