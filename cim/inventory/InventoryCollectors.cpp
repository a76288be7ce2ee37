// The collector table: which owner fills which section.
#include "cim/inventory/InventoryCollectors.h"

#include "cim/core/CIMClassPattern.h"
#include "cim/hardware/BatteryInfo.h"
#include "cim/hardware/PhysicalAsset.h"
#include "cim/hardware/SensorCollection.h"
#include "cim/profiles/KVMModes.h"
#include "cim/profiles/MediaRedirection.h"
#include "cim/services/InteropClasses.h"
#include "cim/services/classes/CIM_AbstractIndicationSubscription.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace pelk {

namespace {

// No list from an owner: the section is empty when its enumeration answered
// that the system has no such class (a controller without that hardware), and
// failed when the enumeration failed otherwise, with the error the enumeration
// would have raised.
void throwIfEnumerationFailed(const IClient& client)
{
    // This asks the client for its latest failure, so it has to be called directly after the
    // owner's enumeration, before another request can change the answer.
    const EnumerationFailure failure = client.lastEnumerationFailure();
    // These two codes mean the class or object is not there, and the caller goes on with an empty
    // section. Any other status is raised, which makes InventoryRun::fill mark the section failed.
    if (failure.status.rc == CMPI_RC_ERR_NOT_FOUND || failure.status.rc == CMPI_RC_ERR_INVALID_CLASS) {
        return;
    }
    throwEnumerationFailure(failure);
}

// The owner's list replaces the section; no list leaves the section empty,
// unless the owner's enumeration failed.
template <class T>
void replaceSection(const IClient& client, std::vector<T>& section, std::optional<std::vector<T>> records)
{
    if (!records) {
        // A throw here leaves before the assignment below, so the section keeps what it held.
        throwIfEnumerationFailed(client);
    }
    section = records ? std::move(*records) : std::vector<T>{};
}

void collectSensors(IClient& client, SystemInventory& inventory)
{
    // The records gather in a local list and reach the inventory only at the end, so a pass that
    // throws midway leaves no partial sensor list behind.
    std::vector<NumericSensorInfo> sensors;
    if (collectSensorSnapshots(sensors, client) && sensors.empty()) {
        collectInteropSensorSnapshots(client, sensors);
    }
    inventory.sensors = std::move(sensors);
}

// Each system and each physical element is read with its own capabilities,
// as its target reads it: the first capabilities of the system are not every
// element's.
void collectComputerSystems(IClient& client, SystemInventory& inventory)
{
    replaceSection(client, inventory.computerSystems, listComputerSystemInfo(&client));
}

// The mode names belong to the redirection section. They are cleared first, so none remain from
// earlier, and asked for only when a redirection was found. An exception from that second request
// fails the section although the redirections are already stored.
void collectKVM(IClient& client, SystemInventory& inventory)
{
    replaceSection(client, inventory.kvmRedirections, collectKVMRedirectionInfo(&client));
    inventory.kvmModeNames.clear();
    if (!inventory.kvmRedirections.empty()) {
        inventory.kvmModeNames = getSupportedKVMModeNames(&client);
    }
}

void collectPhysicalAssets(IClient& client, SystemInventory& inventory)
{
    replaceSection(client, inventory.physicalAssets, CPhysicalAsset::enumerateSnapshots(&client));
}

// A subscription without a destination matches nothing; the first test decides that before any
// comparison. Otherwise one equal destination is enough.
bool deliversToListedDestination(const IndicationSubscriptionInfo& subscription,
                                 const std::vector<CIM_ListenerDestinationSnapshot>& destinations)
{
    return subscription.Destination &&
           std::any_of(destinations.begin(), destinations.end(), [&](const CIM_ListenerDestinationSnapshot& listed) {
               return listed.Destination == subscription.Destination;
           });
}

// With listener destinations already read, only the subscriptions that
// deliver to one of them are kept. Destinations that could not be read keep
// none apart: the section fails with their error rather than list them all.
void collectSubscriptions(IClient& client, SystemInventory& inventory)
{
    // The failure is recorded here instead of thrown, so the section carries the text and reason
    // of the destinations. The plain return keeps InventoryRun::fill from adding a second failure.
    // It relies on the destinations having been read earlier.
    if (const SectionFailure* destinations = inventory.failureOf(kListenerDestinationSection)) {
        inventory.indicationSubscriptions.clear();
        inventory.failures.push_back(
            SectionFailure{kIndicationSubscriptionSection, destinations->message, destinations->reason});
        return;
    }
    auto result = client.tryEnumerateInstances(interopClassPath<CIM_AbstractIndicationSubscription>(&client), 0, {});
    // Cleared before the result is looked at, so a failed enumeration leaves an empty section,
    // unlike replaceSection, which keeps the old records when it throws.
    inventory.indicationSubscriptions.clear();
    if (!result) {
        // Returns normally when the class is absent, and the section then stays empty without a
        // failure; otherwise it throws and the return below is not reached.
        throwIfEnumerationFailed(client);
        return;
    }
    // Records go straight into the inventory, so an exception partway through the walk leaves
    // those already appended in place beside the section's failure.
    for (CIMEnumerationCursor cursor(std::move(*result), &client, {}); !cursor.isEnd(); cursor.next()) {
        auto info = makeIndicationSubscriptionInfo(cursor.get<CIM_AbstractIndicationSubscription>());
        // An empty destination list switches the filter off. That is the case when the system has
        // no destinations and also when their section was not wanted; then all subscriptions are
        // kept. With one destination listed, only those delivering to it remain.
        if (inventory.listenerDestinations.empty() ||
            deliversToListedDestination(info, inventory.listenerDestinations)) {
            inventory.indicationSubscriptions.push_back(std::move(info));
        }
    }
}

void collectUpgradableSoftware(IClient& client, SystemInventory& inventory)
{
    replaceSection(client, inventory.upgradableSoftware, listUpdatableSoftwareRecords(&client));
}

// The owner's list replaces the section `Member` of the inventory.
template <auto Owner, auto Member>
void collectByOwner(IClient& client, SystemInventory& inventory)
{
    // Owner and Member are template arguments, so each pair becomes a plain function with the
    // signature the table stores, with no captured state.
    replaceSection(client, inventory.*Member, Owner(&client));
}

// The owner's plain list (no "no result") replaces the section.
template <auto Owner, auto Member>
void collectPlainList(IClient& client, SystemInventory& inventory)
{
    // With no "no result" to look into, only an exception can fail this section. The owner
    // finishes before the assignment, so a throw leaves the old list untouched.
    inventory.*Member = Owner(&client);
}

// Becomes the isEmpty entry of a one-section collector, which InventoryRun asks before it runs a
// collector no profile named.
template <auto Member>
bool sectionEmpty(const SystemInventory& inventory)
{
    return (inventory.*Member).empty();
}

// Records in either section make this false. With WiFi ports present and no network ports, the
// pair counts as filled, and the last pass does not run it.
template <auto First, auto Second>
bool bothSectionsEmpty(const SystemInventory& inventory)
{
    return (inventory.*First).empty() && (inventory.*Second).empty();
}

// Gives pickServiceProcessors the signature of a fill. The client is unnamed because the picking
// works on the computer systems already in the inventory.
void pickServiceProcessorsWithoutRequest(IClient&, SystemInventory& inventory) { pickServiceProcessors(inventory); }

template <auto Owner, auto Member>
constexpr InventoryCollector byOwner(std::size_t section)
{
    // The closing 1 is the section count, and the loops over a collector stop there. The null
    // second fill is therefore not called, and the repeated section number only occupies the
    // second slot.
    return {{collectByOwner<Owner, Member>, nullptr}, sectionEmpty<Member>, {section, section}, 1};
}

// Member serves only the emptiness test here; the field that is filled is decided inside collect.
// The two must name the same field, which the compiler does not check, or the test would look at
// the wrong list.
template <auto Member>
constexpr InventoryCollector ownCollector(SectionFill collect, std::size_t section)
{
    return {{collect, nullptr}, sectionEmpty<Member>, {section, section}, 1};
}

// Two sections one owner fills, each by its own fill.
template <auto First, auto Second>
constexpr InventoryCollector twoSections(SectionFill first, SectionFill second, std::size_t firstSection,
                                         std::size_t secondSection)
{
    // The order ties the arguments together: first is run and judged under firstSection, second
    // under secondSection. Swapping only one of the pairs would record a failure against the wrong
    // section.
    return {{first, second}, bothSectionsEmpty<First, Second>, {firstSection, secondSection}, 2};
}

using InventoryFields = SystemInventory;

// clang-format off
const std::array<InventoryCollector, kInventoryCollectorCount> kInventoryCollectorTable{{
    ownCollector<&InventoryFields::sensors>(collectSensors, kSensorSection),
    ownCollector<&InventoryFields::computerSystems>(collectComputerSystems, kComputerSystemSection),
    byOwner<collectAccountInfo, &InventoryFields::accounts>(kAccountSection),
    byOwner<collectProcessorInfo, &InventoryFields::processors>(kProcessorSection),
    byOwner<collectMemoryInfo, &InventoryFields::memories>(kMemorySection),
    byOwner<collectFanInfo, &InventoryFields::fans>(kFanSection),
    byOwner<collectBatteryInfo, &InventoryFields::batteries>(kBatterySection),
    byOwner<collectPowerSupplyInfo, &InventoryFields::powerSupplies>(kPowerSupplySection),
    twoSections<&InventoryFields::networkPorts, &InventoryFields::wifiPorts>(collectByOwner<collectNetworkPortInfo, &InventoryFields::networkPorts>, collectByOwner<collectWiFiPortInfo, &InventoryFields::wifiPorts>, kNetworkPortSection, kWiFiPortSection),
    byOwner<collectEthernetPortInfo, &InventoryFields::ethernetPorts>(kEthernetPortSection),
    byOwner<collectIPProtocolEndpointInfo, &InventoryFields::ipInterfaces>(kIPInterfaceSection),
    byOwner<collectIPNetworkConnectionInfo, &InventoryFields::ipConfigurations>(kIPConfigurationSection),
    byOwner<collectDHCPProtocolEndpointInfo, &InventoryFields::dhcpClients>(kDHCPClientSection),
    byOwner<collectDNSProtocolEndpointInfo, &InventoryFields::dnsClients>(kDNSClientSection),
    byOwner<collectSSHProtocolEndpointInfo, &InventoryFields::sshEndpoints>(kSSHSection),
    byOwner<collectTelnetProtocolEndpointInfo, &InventoryFields::telnetEndpoints>(kTelnetSection),
    byOwner<collectOperatingSystemInfo, &InventoryFields::operatingSystems>(kOperatingSystemSection),
    byOwner<collectRecordLogInfo, &InventoryFields::recordLogs>(kRecordLogSection),
    byOwner<collectPCIDeviceInfo, &InventoryFields::pciDevices>(kPCIDeviceSection),
    byOwner<collectIndicatorLEDInfo, &InventoryFields::indicatorLEDs>(kIndicatorLEDSection),
    byOwner<collectPlatformWatchdogServiceInfo, &InventoryFields::platformWatchdogs>(kPlatformWatchdogSection),
    byOwner<collectPhysicalComputerSystemViewInfo, &InventoryFields::physicalComputerSystemViews>(
        kPhysicalComputerSystemViewSection),
    byOwner<enumerateBootConfigsWithRoles, &InventoryFields::bootConfigs>(kBootConfigSection),
    twoSections<&InventoryFields::biosElements, &InventoryFields::biosAttributes>(collectByOwner<collectBIOSElementInfo, &InventoryFields::biosElements>, collectByOwner<collectBIOSAttributeInfo, &InventoryFields::biosAttributes>, kBIOSElementSection, kBIOSAttributeSection),
    ownCollector<&InventoryFields::kvmRedirections>(collectKVM, kKVMRedirectionSection),
    byOwner<collectTextRedirectionInfo, &InventoryFields::textRedirections>(kTextRedirectionSection),
    byOwner<CIM_USBRedirectionSAP::snapshotAll, &InventoryFields::usbRedirections>(kUSBRedirectionSection),
    byOwner<collectMediaRedirectionSAPInfo, &InventoryFields::mediaRedirections>(kMediaRedirectionSection),
    byOwner<collectRegisteredProfiles, &InventoryFields::registeredProfiles>(kRegisteredProfileSection),
    byOwner<collectOpaqueDataInfo, &InventoryFields::opaqueData>(kOpaqueDataSection),
    ownCollector<&InventoryFields::serviceProcessors>(pickServiceProcessorsWithoutRequest, kServiceProcessorSection),
    byOwner<collectRoleInfo, &InventoryFields::roles>(kRoleSection),
    ownCollector<&InventoryFields::physicalAssets>(collectPhysicalAssets, kPhysicalAssetSection),
    byOwner<interopSnapshots<CIM_IndicationFilter>, &InventoryFields::indicationFilters>(kIndicationFilterSection),
    byOwner<interopSnapshots<CIM_FilterCollection>, &InventoryFields::filterCollections>(kFilterCollectionSection),
    byOwner<interopSnapshots<CIM_ListenerDestination>, &InventoryFields::listenerDestinations>(kListenerDestinationSection),
    ownCollector<&InventoryFields::indicationSubscriptions>(collectSubscriptions, kIndicationSubscriptionSection),
    byOwner<interopSnapshots<CIM_FilterCollectionSubscription>, &InventoryFields::filterCollectionSubscriptions>(
        kFilterCollectionSubscriptionSection),
    twoSections<&InventoryFields::software, &InventoryFields::upgradableSoftware>(collectByOwner<listSoftwareRecords, &InventoryFields::software>, collectUpgradableSoftware, kSoftwareSection, kUpgradableSoftwareSection),
    byOwner<listSoftwareInstallationServiceInfo, &InventoryFields::softwareInstallationServices>(kSoftwareInstallationSection),
    byOwner<listSoftwareInstallationServiceCapabilitiesInfo, &InventoryFields::softwareInstallationCapabilities>(
        kSoftwareInstallationCapabilitiesSection),
    ownCollector<&InventoryFields::vesk>(collectPlainList<getVESKInformation, &InventoryFields::vesk>, kVESKSection),
    ownCollector<&InventoryFields::powerSchedules>(collectPlainList<collectPowerSchedules, &InventoryFields::powerSchedules>,
                                     kPowerScheduleSection),
    ownCollector<&InventoryFields::diskDrives>(collectPlainList<collectDiskDrives, &InventoryFields::diskDrives>, kDiskDriveSection),
}};
// clang-format on

}  // namespace

// The span views a table with static lifetime, so it stays valid after the call. A row's position
// is its collector index, the number used by done_ and the profile rows, so moving a row means
// changing the matching index constant.
std::span<const InventoryCollector> inventoryCollectors() { return kInventoryCollectorTable; }

// Rebuilds the list from nothing, so a second call adds no duplicates. The systems are copied, not
// moved: a service processor also stays among the computer systems.
void pickServiceProcessors(SystemInventory& inventory)
{
    inventory.serviceProcessors.clear();
    for (const ComputerSystemInfo& system : inventory.computerSystems) {
        // A system without any dedicated texts gives nothing to judge by and is left out.
        if (!system.DedicatedTexts) {
            continue;
        }
        const auto& texts = *system.DedicatedTexts;
        // The whole text has to match, including case, at any position in the list. A system with
        // several roles is picked once, since the search stops at its first match.
        if (std::find(texts.begin(), texts.end(), "Management Controller") != texts.end()) {
            inventory.serviceProcessors.push_back(system);
        }
    }
}

}  // namespace pelk
