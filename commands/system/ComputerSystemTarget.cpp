// Opening and enumerating computer systems from the root of the command tree.
#include "commands/system/ComputerSystemTarget.h"

#include "cim/services/ComputerSystemInfo.h"
#include "commands/EnumerateRecords.h"
#include "commands/InstanceCollectors.h"
#include "commands/system/ComputerSystemJsonIo.h"
#include "commands/system/ComputerSystemRecords.h"

namespace vantrel {

namespace {

// The listing record: its text form carries the "Computer System" heading.
struct ComputerSystemListing : IJsonSerializable {
    // The JSON form is that of the wrapped record, without a title.
    void toJson(Json::Value& out) const override { record.toJson(out); }
    bool fromJson(const Json::Value&) override { return false; }
    // The interface's print takes no title, so this wrapper supplies it and calls the record's
    // two-argument form.
    void print(bool verbose) const override { record.print(verbose, "Computer System"); }
    ComputerSystem_Dispatcher record;
};

}  // namespace

int openComputerSystemTarget(const TargetStep& step)
{
    // The target type, the enumeration call and the collector are all that is specific to computer
    // systems here.
    return openTarget<CComputerSystemJsonIo>(
        step, &pelk::CIM_ComputerSystem::enumerate,
        [](const CCmdOption& options, pelk::CIMEnumerationCursor cursor, std::int32_t index) {
            // The cursor is moved on to the collector and must not be used here afterwards.
            return collectClassInstances<pelk::CIM_ComputerSystem>(options, std::move(cursor), index);
        });
}

int enumerateComputerSystemCommand(TargetType type)
{
    // The first callback reads the systems over the connection; the second turns one of them and
    // its number into a new listing, returned by value.
    return enumerateRecords(
        type, [](pelk::IClient& connection) { return pelk::listComputerSystemInfo(&connection); },
        [](const pelk::ComputerSystemInfo& info, std::int32_t instance) {
            ComputerSystemListing listing;
            buildComputerSystemCollection(listing.record, info, instance);
            return listing;
        });
}

}  // namespace vantrel
