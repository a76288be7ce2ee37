// Software records and the updatable software.
#include "cim/services/SoftwareInventory.h"

#include "cim/core/CIMClassPattern.h"
#include "cim/core/SecondaryRead.h"
#include "cim/services/SoftwareInstallation.h"

#include <exception>

namespace pelk {

namespace {

// Reads the software identities of a managed system and turns them into display records, either
// all of them or those an installation service can update. Both record lists build their entries
// with makeSoftwareRecord, so a display field filled there appears in both. The two updatable
// walks put each identity to isSoftwareUpdatable inside the enumeration loop and differ in what an
// exception from that test does.
std::optional<std::string> flagText(const std::optional<bool>& flag)
{
    if (!flag) {
        return std::nullopt;
    }
    return *flag ? "True" : "False";
}

CIMHandle<CIM_SoftwareIdentity> softwareAt(const CIMEnumerationCursor& cursor)
{
    return CIMHandle<CIM_SoftwareIdentity>(std::make_unique<CIM_SoftwareIdentity>(getSoftwareIdentity(cursor)));
}

}  // namespace

SoftwareRecord makeSoftwareRecord(const CIM_SoftwareIdentitySnapshot& snapshot)
{
    SoftwareRecord record;
    // Assigning through the base part copies the inherited snapshot fields in one step; the two
    // texts exist only in the derived record and are set afterwards.
    static_cast<CIM_SoftwareIdentitySnapshot&>(record) = snapshot;
    record.IsLargeBuildNumberText = flagText(snapshot.IsLargeBuildNumber);
    record.IsEntityText = flagText(snapshot.IsEntity);
    return record;
}

std::optional<std::vector<SoftwareRecord>> listSoftwareRecords(IClient* client)
{
    return collectClassRecords<CIM_SoftwareIdentity>(client, [](const CIMEnumerationCursor& cursor) {
        return makeSoftwareRecord(getSoftwareIdentity(cursor).snapshot());
    });
}

std::vector<CIMHandle<CIM_SoftwareIdentity>> listUpdatableSoftware(IClient* client)
{
    std::vector<CIMHandle<CIM_SoftwareIdentity>> updatable;
    for (CIMEnumerationCursor cursor = CIM_SoftwareIdentity::enumerate(client); !cursor.isEnd(); cursor.next()) {
        CIMHandle<CIM_SoftwareIdentity> software = softwareAt(cursor);
        if (isSoftwareUpdatable(software)) {
            updatable.push_back(std::move(software));
        }
    }
    return updatable;
}

std::optional<std::vector<SoftwareRecord>> listUpdatableSoftwareRecords(IClient* client)
{
    auto cursor = tryEnumerateClass<CIM_SoftwareIdentity>(client);
    if (!cursor) {
        return std::nullopt;
    }
    std::vector<SoftwareRecord> updatable;
    for (; !cursor->isEnd(); cursor->next()) {
        const CIMHandle<CIM_SoftwareIdentity> software = softwareAt(*cursor);
        // The try sits inside the loop so that an error rethrowUnlessAbsent lets pass drops this
        // one identity and the walk goes on to the next.
        try {
            if (isSoftwareUpdatable(software)) {
                updatable.push_back(makeSoftwareRecord(software->snapshot()));
            }
        } catch (const std::exception& error) {
            rethrowUnlessAbsent(error);
        }
    }
    return updatable;
}

}  // namespace pelk
