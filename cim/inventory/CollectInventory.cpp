// The order in which the collectors run, and what a failing one leaves.
#include "cim/inventory/CollectInventory.h"

#include "cim/core/SecondaryRead.h"
#include "cim/inventory/InventoryProfiles.h"
#include "cim/inventory/RequestMemoClient.h"
#include "wsman/PelkError.h"

#include <array>
#include <exception>
#include <stdexcept>
#include <utility>

namespace pelk {

namespace {

// Holds the state of a single collection. done_ is indexed by collector and keeps the passes from
// running one twice, while inventory_ gathers records and failures until collect() moves it out,
// so an object serves for one collect() call.
class InventoryRun {
public:
    InventoryRun(IClient& client, std::span<const InventoryCollector> collectors, const InventorySections& wanted)
        : client_(client), collectors_(collectors), wanted_(wanted)
    {
    }

    SystemInventory collect()
    {
        run(kSensorCollector);
        run(kRegisteredProfileCollector);
        // The list is also empty when the profile section was not wanted or its read failed. In
        // each of these cases the collectors run without profile guidance.
        if (inventory_.registeredProfiles.empty()) {
            runRemaining();
        } else {
            runAdvertised();
            runRemainingWhereEmpty();
        }
        // Picking comes after the other passes because it reads the computer systems they filled.
        // runRemaining and runRemainingWhereEmpty both leave this collector out, so it is still
        // open here unless an advertised profile ran it.
        if (!done_[kServiceProcessorCollector] && wanted(collectors_[kServiceProcessorCollector])) {
            pickServiceProcessors(inventory_);
        }
        failServiceProcessorsWithSystems();
        // A member is not moved implicitly on return; without std::move the whole inventory would
        // be copied.
        return std::move(inventory_);
    }

private:
    bool wanted(const InventoryCollector& collector) const
    {
        for (std::size_t i = 0; i < collector.sectionCount; ++i) {
            if (wanted_.test(collector.sections[i])) {
                return true;
            }
        }
        return false;
    }

    // The service processors are picked from the computer systems: when
    // those could not be read, neither could they, and an empty section
    // would say the system has none.
    void failServiceProcessorsWithSystems()
    {
        const SectionFailure* systems = inventory_.failureOf(kComputerSystemSection);
        if (systems != nullptr && wanted_.test(kServiceProcessorSection) &&
            inventory_.failureOf(kServiceProcessorSection) == nullptr) {
            inventory_.serviceProcessors.clear();
            // The new record is complete before push_back runs, so a growing failure list cannot
            // disturb what is read through systems.
            inventory_.failures.push_back(SectionFailure{kServiceProcessorSection, systems->message, systems->reason});
        }
    }

    void run(std::size_t index)
    {
        // Marked before the fills run, so a collector with failed or unwanted sections also counts
        // as done and a later profile row does not repeat its requests.
        done_[index] = true;
        const InventoryCollector& collector = collectors_[index];
        for (std::size_t i = 0; i < collector.sectionCount; ++i) {
            if (wanted_.test(collector.sections[i])) {
                // Fill i belongs to section i, and each has its own try block: when the first of a
                // pair fails, the second is still read.
                fill(collector.fills[i], collector.sections[i]);
            }
        }
    }

    void fill(SectionFill read, std::size_t section)
    {
        // The handlers are tried in order. EUnusableReply is a kind of EConnectionFailed, so it
        // has to stand first; after it, an unusable reply would end the whole collection.
        try {
            read(client_, inventory_);
        } catch (const EUnusableReply& error) {
            // The system answered: the other sections may well be read.
            fail(section, error);
        } catch (const EConnectionFailed&) {
            // Every later request would wait for its own timeout.
            throw;
        } catch (const std::exception& error) {
            fail(section, error);
        }
    }

    void fail(std::size_t section, const std::exception& error)
    {
        // The pointer form of dynamic_cast gives null for other exceptions instead of throwing;
        // for those the what() text serves as both message and reason.
        const auto* pelkError = dynamic_cast<const EPELKError*>(&error);
        inventory_.failures.push_back(
            SectionFailure{section, error.what(), pelkError != nullptr ? pelkError->reason() : error.what()});
    }

    // No profile to go by: every collector in ascending order.
    void runRemaining()
    {
        // Ascending order matters: the table puts the listener destinations before the
        // subscriptions, whose collector filters by them.
        for (std::size_t index = 0; index < collectors_.size(); ++index) {
            if (index != kServiceProcessorCollector && !done_[index]) {
                run(index);
            }
        }
    }

    void runAdvertised()
    {
        const auto advertised = buildProfileNameSet(inventory_.registeredProfiles);
        for (const InventoryProfileRow& row : inventoryProfileTable()) {
            // Both sides go through the profile name normalisation, so they are compared in the
            // same form.
            if (!advertised.contains(normaliseProfileName(row.registeredName))) {
                continue;
            }
            for (const std::size_t index : row.collectors) {
                // Several rows may name the same collector; the first advertised one runs it.
                if (!done_[index]) {
                    run(index);
                }
            }
        }
    }

    void runRemainingWhereEmpty()
    {
        for (std::size_t index = 0; index < collectors_.size(); ++index) {
            if (done_[index] || index == kRegisteredProfileCollector || index == kServiceProcessorCollector) {
                continue;
            }
            // A collector not run yet whose sections already hold records is passed over, so it
            // does not replace them.
            if (collectors_[index].isEmpty(inventory_)) {
                run(index);
            }
            done_[index] = true;
        }
    }

    IClient& client_;
    std::span<const InventoryCollector> collectors_;
    InventorySections wanted_;
    SystemInventory inventory_;
    std::array<bool, kInventoryCollectorCount> done_{};
};

}  // namespace

SystemInventory collectInventoryWith(IClient& client, std::span<const InventoryCollector> collectors,
                                     const InventorySections& wanted)
{
    // run() indexes the table and done_ by collector number without a check of its own, so the
    // size is settled here, before the first request.
    if (collectors.size() != kInventoryCollectorCount) {
        throw std::invalid_argument("an inventory collector table has one entry per collector");
    }
    // Each section stands or falls whole: a failed read fails its section.
    RaisingReads raising;
    return InventoryRun(client, collectors, wanted).collect();
}

SystemInventory collectInventory(IClient& client, const InventorySections& wanted)
{
    // The memo lives in this frame and the run holds only a reference to it; that suffices because
    // the inventory is complete before the return.
    RequestMemoClient memo(client);
    return collectInventoryWith(memo, inventoryCollectors(), wanted);
}

}  // namespace pelk
