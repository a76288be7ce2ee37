// Reading 1,000 account instances through the in-memory client into snapshot
// records: the enumeration, the cursor walk, the objects and the fillers.
#include "cim/core/classes/CIM_Account.h"
#include "tests/unit/cim/core/CimTestSupport.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kAccounts = 1000;

Json::Value richAccount()
{
    return pelk::testing::parseJson(R"({"EnabledState": 2, "RequestedState": 12, "HealthState": 5,
        "OperationalStatus": [2, 3], "UserPasswordEncoding": 2, "InstallDate": "2024-05-02T09:15:00Z",
        "Caption": "account", "Description": "a user account of the system", "Status": "OK"})");
}

void SnapshotAll1000(benchmark::State& state)
{
    pelk::testing::InMemoryClient client(
        pelk::testing::FixtureRepository::fromJson(pelk::testing::accountsFixture(kAccounts, richAccount())));
    for (auto _ : state) {
        auto records = pelk::CIM_Account::snapshotAll(&client);
        if (!records || records->size() != kAccounts) {
            state.SkipWithError("wrong number of records");
        }
        benchmark::DoNotOptimize(records);
    }
    state.SetItemsProcessed(state.iterations() * kAccounts);
}
BENCHMARK(SnapshotAll1000)->Unit(benchmark::kMillisecond);

// The object layer's own share: the cursor walk and the fillers over an
// enumeration that the client has already answered.
void WalkAndFill1000(benchmark::State& state)
{
    pelk::testing::InMemoryClient client(
        pelk::testing::FixtureRepository::fromJson(pelk::testing::accountsFixture(kAccounts, richAccount())));
    for (auto _ : state) {
        state.PauseTiming();
        auto cursor = pelk::CIM_Account::enumerate(&client);
        state.ResumeTiming();
        std::size_t count = 0;
        for (; !cursor.isEnd(); cursor.next()) {
            auto record = getAccount(cursor).snapshot();
            benchmark::DoNotOptimize(record);
            ++count;
        }
        if (count != kAccounts) {
            state.SkipWithError("wrong number of records");
        }
    }
    state.SetItemsProcessed(state.iterations() * kAccounts);
}
BENCHMARK(WalkAndFill1000)->Unit(benchmark::kMillisecond);

}  // namespace
