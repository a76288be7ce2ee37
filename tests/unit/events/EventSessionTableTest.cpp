// The event sink's bound on open connections: who is closed first, and that
// connections being closed or answered are not counted twice or taken.
#include "events/EventSessionTable.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <memory>
#include <vector>

namespace vantrel::events {
namespace {

struct FakeSession : SheddableSession {
    explicit FakeSession(int id) : id(id) {}
    void shed() override { ++shedCalls; }
    int id;
    int shedCalls = 0;
};

std::vector<int> idsOf(const std::vector<std::shared_ptr<SheddableSession>>& taken) {
    std::vector<int> ids;
    for (const auto& session : taken) ids.push_back(static_cast<FakeSession&>(*session).id);
    return ids;
}

TEST(EventSessionTableTest, OldestIdleGoFirstAndOnlyOnce) {
    EventSessionTable table(3);
    std::vector<std::shared_ptr<FakeSession>> sessions;
    std::vector<EventSessionTable::Ticket> tickets;
    for (int id = 0; id < 5; ++id) {
        sessions.push_back(std::make_shared<FakeSession>(id));
        tickets.push_back(table.join(sessions.back()));
    }
    table.markBusy(tickets[0]);

    // Five open, three allowed: the two oldest idle ones, not the busy one.
    EXPECT_EQ(idsOf(table.takeBeyondCap()), (std::vector<int>{1, 2}));
    EXPECT_EQ(table.live(), 3u);
    // Still closing, they are neither counted nor taken again.
    EXPECT_TRUE(table.takeBeyondCap().empty());
    EXPECT_EQ(idsOf(table.takeOldestIdle(5)), (std::vector<int>{3, 4}));

    table.leave(tickets[1]);
    table.leave(tickets[2]);
    EXPECT_EQ(table.live(), 1u);
    sessions.push_back(std::make_shared<FakeSession>(5));
    table.join(sessions.back());
    EXPECT_TRUE(table.takeBeyondCap().empty());
    EXPECT_EQ(table.live(), 2u);
}

// Out of descriptors: the newest idle connections stay, since the last one
// accepted may be a sender whose request has not been read yet.
TEST(EventSessionTableTest, OnlyTheOlderHalfOfTheIdleIsTaken) {
    const struct {
        const char* name;
        int idle;
        std::size_t most;
        std::vector<int> taken;
    } rows[] = {
        {.name = "one idle stays", .idle = 1, .most = 16, .taken = {}},
        {.name = "the older of two", .idle = 2, .most = 16, .taken = {0}},
        {.name = "the older half of five", .idle = 5, .most = 16, .taken = {0, 1}},
        {.name = "at most the bound", .idle = 9, .most = 3, .taken = {0, 1, 2}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EventSessionTable table(64);
        std::vector<std::shared_ptr<FakeSession>> sessions;
        for (int id = 0; id < row.idle; ++id) {
            sessions.push_back(std::make_shared<FakeSession>(id));
            table.join(sessions.back());
        }
        EXPECT_EQ(idsOf(table.takeOlderHalfOfIdle(row.most)), row.taken);
    }
}

TEST(EventSessionTableTest, ASessionAlreadyGoneIsSkipped) {
    EventSessionTable table(1);
    auto first = std::make_shared<FakeSession>(0);
    table.join(first);
    auto second = std::make_shared<FakeSession>(1);
    table.join(second);
    first.reset();
    EXPECT_EQ(idsOf(table.takeOldestIdle(1)), (std::vector<int>{1}));
    EXPECT_TRUE(table.takeOldestIdle(1).empty());
}

// The descriptor limit as it was, back when the test ends, also when an
// assertion ends it early: lowered, it would leave the program's later tests
// short of descriptors.
struct DescriptorLimitRestored {
    DescriptorLimitRestored() { ::getrlimit(RLIMIT_NOFILE, &saved); }
    DescriptorLimitRestored(const DescriptorLimitRestored&) = delete;
    DescriptorLimitRestored& operator=(const DescriptorLimitRestored&) = delete;
    ~DescriptorLimitRestored() { ::setrlimit(RLIMIT_NOFILE, &saved); }
    rlimit saved{};
};

TEST(EventSessionTableTest, TheCapFollowsTheDescriptorLimit) {
    const DescriptorLimitRestored restored;
    const rlimit& saved = restored.saved;
    struct Case {
        rlim_t soft;
        std::size_t cap;
    };
    const Case cases[] = {
        {.soft = 1024, .cap = 960}, {.soft = 100, .cap = 50}, {.soft = 20, .cap = 16}, {.soft = 1 << 20, .cap = 4096}};
    for (const Case& row : cases) {
        if (row.soft > saved.rlim_max) continue;
        SCOPED_TRACE(row.soft);
        rlimit lowered = saved;
        lowered.rlim_cur = row.soft;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
        EXPECT_EQ(eventSessionCap(), row.cap);
    }
}

}  // namespace
}  // namespace vantrel::events
