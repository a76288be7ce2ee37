// Building the computer-system information record.
#include "cim/services/ComputerSystemInfo.h"

#include "cim/core/SecondaryRead.h"
#include "cim/core/SnapshotTexts.h"
#include "cim/services/AssociatedPowerData.h"
#include "cim/services/PowerManagementService.h"
#include "cim/services/PowerValueMaps.h"

#include <functional>

namespace pelk {

namespace {

using CapabilityReader = std::function<void(ComputerSystemInfo&, const CIMHandle<CIM_ComputerSystem>&,
                                           CIM_AssociatedPowerManagementService*)>;

// Lists the systems first and the associations second, then joins the two in memory, so the
// association enumeration is sent once however many systems there are. The caller's
// readCapabilities decides how the capabilities of each record are filled. A result that is
// present holds at least one record, because a cursor at its end from the start gives nullopt
// instead of an empty list.
std::optional<std::vector<ComputerSystemInfo>> listInfo(IClient* client, const CapabilityReader& readCapabilities)
{
    CIMEnumerationCursor cursor = CIM_ComputerSystem::enumerate(client);
    if (cursor.isEnd()) {
        return std::nullopt;
    }
    std::vector<CIMHandle<CIM_ComputerSystem>> systems;
    std::vector<CCIMInstance> listed;
    // The cursor is drained before any record is built: checkUsersOfService has to see every
    // system, or an association of a system not yet listed would look like one that names none.
    for (; !cursor.isEnd(); cursor.next()) {
        systems.push_back(CIM_ComputerSystem::fromObject(cursor.get<CIM_ComputerSystem>()));
        // The client is attached here because the capability readers later call getClient() on
        // this same handle.
        systems.back()->initialize(client);
        listed.push_back(systems.back()->instance());
    }
    auto associations = listAssociatedPowerManagementServices(client, associatedPowerProperties());
    // An association that names no listed system, or several, leaves no
    // system's power data for certain.
    bool joined = true;
    try {
        checkUsersOfService(listed, associations);
    } catch (const EReferenceNamesNoInstance& error) {
        failedRead(CIM_AssociatedPowerManagementService::cimClassName, error);
        // From here on no system gets an association, yet the listing goes on: each record keeps
        // its own properties and readCapabilities is called with a null association.
        joined = false;
    }
    std::vector<ComputerSystemInfo> records;
    for (const CIMHandle<CIM_ComputerSystem>& system : systems) {
        // The null system pointer makes this copy the snapshot's fields without sending a request;
        // power and capabilities stay absent until the lines below set them.
        ComputerSystemInfo info = fillComputerSystemInfo(system->snapshot(), nullptr);
        CIM_AssociatedPowerManagementService* own = nullptr;
        try {
            // The result points into associations, so that vector must not grow or be reassigned
            // while own is in use.
            own = joined ? findAssociationOf(system->instance(), associations) : nullptr;
        } catch (const EReferenceNamesNoInstance& error) {
            // The failure costs this one system its power data; the loop continues with own still
            // null.
            failedRead(CIM_AssociatedPowerManagementService::cimClassName, error);
        } catch (const std::exception&) {
            // A system whose path cannot be read has no power data.
        }
        setAssociatedPowerData(info, own != nullptr ? std::optional(own->snapshot()) : std::nullopt);
        // Called for a null own too, so a reader must be ready for a system without an
        // association.
        readCapabilities(info, system, own);
        records.push_back(std::move(info));
    }
    return records;
}

}  // namespace

// The list is built at the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<std::string>& associatedPowerProperties()
{
    static const std::vector<std::string> kList = {
        "UserOfService",       "ServiceProvided",          "PowerState",  "OtherPowerState",
        "RequestedPowerState", "OtherRequestedPowerState", "PowerOnTime",
        "AvailableRequestedPowerStates", "TransitioningToPowerState"};
    return kList;
}

// The association already read names the service, so the service is not
// walked to again from the system.
void ComputerSystemInfo::readServiceCapabilities(IClient* client, CIM_AssociatedPowerManagementService& association)
{
    std::optional<CCIMObjectPath> service;
    try {
        // The try block covers the reading of the reference alone. What findServiceCapabilities
        // raises is not caught here and reaches the caller.
        service = getServiceProvided(association);
    } catch (const std::exception&) {
        return;
    }
    // Built on a null instance as a place for the result; its snapshot is taken after the search
    // has reported success, never before.
    CIM_PowerManagementCapabilities found{CCIMInstance(nullptr, false)};
    if (findServiceCapabilities(client, *service, found)) {
        capabilities = found.snapshot();
    }
}

void ComputerSystemInfo::readPowerCapabilities(const CIMHandle<CIM_ComputerSystem>& system)
{
    // Both objects start on null instances and are filled by the search. The service is needed for
    // the call but is not kept in the record.
    CIM_PowerManagementService service{CCIMInstance(nullptr, false)};
    CIM_PowerManagementCapabilities found{CCIMInstance(nullptr, false)};
    if (findPowerManagementService(system, service, found)) {
        capabilities = found.snapshot();
    }
}

void ComputerSystemInfo::setPowerCapabilities(const std::vector<CIM_PowerManagementCapabilitiesSnapshot>& records)
{
    // The guard is needed because front() on an empty vector is undefined; with two records the
    // second is ignored.
    if (!records.empty()) {
        capabilities = records.front();
    }
}

void setAssociatedPowerData(ComputerSystemInfo& info,
                            const std::optional<CIM_AssociatedPowerManagementServiceSnapshot>& power)
{
    // Without a snapshot the record's power fields keep what they held; they are not cleared.
    if (!power) {
        return;
    }
    // The whole snapshot is copied before the two texts are set. In the reverse order the copy
    // would overwrite them with the association's own texts.
    info.power = *power;
    info.power.PowerStateText = mapValue(power->PowerState, powerStateText);
    info.power.RequestedPowerStateText = mapValue(power->RequestedPowerState, requestedPowerStateText);
}

namespace {

// The association already read names the service, which saves the walk from
// the system; without one (a controller that serves associations only
// through a filter lists none) the service is found from the system itself,
// so the capabilities never depend on that listing.
void readCapabilities(ComputerSystemInfo& info, const CIMHandle<CIM_ComputerSystem>& system,
                      CIM_AssociatedPowerManagementService* association)
{
    if (association != nullptr) {
        info.readServiceCapabilities(system->getClient(), *association);
        // Returns even when the service turned out to have no capabilities: the walk from the
        // system is for a missing association, not a second try after a failed one.
        return;
    }
    info.readPowerCapabilities(system);
}

// The system's own association gives the power data and, when asked for,
// the service whose capabilities are read.
ComputerSystemInfo readSystemPowerData(const CIM_ComputerSystemSnapshot& snapshot,
                                       const CIMHandle<CIM_ComputerSystem>* system, bool withCapabilities)
{
    // The snapshot fills the base part, and the two empty braces leave power and capabilities
    // without values.
    ComputerSystemInfo info{snapshot, {}, {}};
    // The pointer is tested before the handle it points to, so both a null pointer and an empty
    // handle end here with the snapshot's fields alone.
    if (system == nullptr || system->empty()) {
        return info;
    }
    IClient* client = (*system)->getClient();
    auto associations = listAssociatedPowerManagementServices(client, associatedPowerProperties());
    CIM_AssociatedPowerManagementService* own = nullptr;
    try {
        // An empty list skips findOwnAssociation, which would otherwise enumerate all systems just
        // to check associations that do not exist.
        own = associations.empty() ? nullptr : findOwnAssociation(client, (*system)->instance(), associations);
    } catch (const EReferenceNamesNoInstance& error) {
        failedRead(CIM_AssociatedPowerManagementService::cimClassName, error);
    }
    if (own != nullptr) {
        setAssociatedPowerData(info, own->snapshot());
    }
    if (withCapabilities) {
        readCapabilities(info, *system, own);
    }
    return info;
}

}  // namespace

ComputerSystemInfo fillComputerSystemInfo(const CIM_ComputerSystemSnapshot& snapshot,
                                          const CIMHandle<CIM_ComputerSystem>* system)
{
    return readSystemPowerData(snapshot, system, true);
}

ComputerSystemInfo readComputerSystemInfo(const CIMHandle<CIM_ComputerSystem>& system)
{
    // An empty handle has no snapshot to read, so it gives a default record before the handle is
    // dereferenced.
    if (system.empty()) {
        return {};
    }
    return fillComputerSystemInfo(system->snapshot(), &system);
}

ComputerSystemInfo readComputerSystemPowerState(const CIMHandle<CIM_ComputerSystem>& system)
{
    if (system.empty()) {
        return {};
    }
    // Passing false drops the capability requests; the association is found and its texts are set
    // just as in the full read.
    return readSystemPowerData(system->snapshot(), &system, false);
}

std::optional<std::vector<ComputerSystemInfo>> listComputerSystemInfo(IClient* client)
{
    return listInfo(client, readCapabilities);
}

std::optional<std::vector<ComputerSystemInfo>> listComputerSystemInfoWithCapabilities(
    IClient* client, const std::vector<CIM_PowerManagementCapabilitiesSnapshot>& capabilities)
{
    // The list is captured by reference, which holds because listInfo has finished calling the
    // lambda before it returns. Every system receives the same first record, whatever its
    // association.
    return listInfo(client, [&capabilities](ComputerSystemInfo& info, const CIMHandle<CIM_ComputerSystem>&,
                                            CIM_AssociatedPowerManagementService*) {
        info.setPowerCapabilities(capabilities);
    });
}

}  // namespace pelk
