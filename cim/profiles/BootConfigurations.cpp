// Boot configurations, their sources and roles.
#include "cim/profiles/BootConfigurations.h"

#include "cim/core/CIMKeyHolder.h"
#include "cim/core/ReferencedInstance.h"
#include "cim/core/SameInstance.h"
#include "cim/core/SecondaryRead.h"
#include "cim/profiles/classes/CIM_OrderedComponent.h"

#include <algorithm>
#include <exception>

namespace pelk {

namespace {

// Reads boot configurations over CIM and turns them into plain records.
// enumerateBootConfigsWithRoles passes each enumerated configuration to collectBootConfigs, which
// takes the roles from an associated CIM_ElementSettingData, and makeBootConfigInfo adds the
// sources that changeBootOrderFromList reads. Both association reads go through referencing and
// differ only in class, role and property list. A source list that can't be read costs a record
// its sources only, while a direct call of changeBootOrderFromList lets the error pass to its
// caller.
const std::vector<std::string> kOrderedComponentProperties = {"AssignedSequence", "PartComponent", "GroupComponent"};
const std::vector<std::string> kRoleProperties = {"IsDefault", "IsCurrent", "IsNext"};

// Every instance a references call gives, as objects of T bound to the client.
template <class T>
std::vector<T> referencing(IClient* client, const COALObject& target, const char* resultClass, const char* role,
                           const std::vector<std::string>& properties)
{
    std::vector<T> objects;
    // The role names the end of the association at which the target must stand: "GroupComponent"
    // asks for the links in which the configuration is the group. The same property list goes to
    // the request and to the cursor.
    CIMEnumerationCursor cursor(client->references(namedInstancePath(target.getObjectPath()), resultClass, role, 0, properties),
                                client, properties);
    for (; !cursor.isEnd(); cursor.next()) {
        objects.push_back(cursor.get<T>());
    }
    return objects;
}

// An unreadable sequence sorts first, as 0.
std::uint64_t sequenceOf(const CIM_OrderedComponent& link)
{
    return link.readUint64Property("AssignedSequence").value_or(0);
}

}  // namespace

const std::vector<std::string>& bootSourcePropertyList()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const std::vector<std::string> names = {"InstanceID",     "ElementName",          "BootString",
                                                   "BIOSBootString", "StructuredBootString", "FailThroughSupported"};
    return names;
}

std::vector<OrderedBootSource> changeBootOrderFromList(const CIMHandle<CIM_BootConfigSetting>& configuration)
{
    IClient* client = configuration->getClient();
    std::vector<OrderedBootSource> order;
    for (CIM_OrderedComponent& link : referencing<CIM_OrderedComponent>(
             client, *configuration, "CIM_OrderedComponent", "GroupComponent", kOrderedComponentProperties)) {
        const auto part = link.readReferenceProperty("PartComponent");
        // A link without a readable PartComponent names no source and is skipped, so the order can
        // hold fewer entries than there are links.
        if (!part) {
            continue;
        }
        // A source the system has none of at this reference is no source the
        // configuration lacks: the order would be shown short.
        CIM_BootSourceSetting source(instanceAtReference(client, *part, 0, bootSourcePropertyList()));
        source.initialize(client);
        source.setPropertyList(bootSourcePropertyList(), false);
        // The sequence is stored beside the source because it belongs to the link, not to the
        // source's own properties.
        order.push_back({CIM_BootSourceSetting::fromObject(source), sequenceOf(link)});
    }
    // The stable sort keeps equal sequences in arrival order: A, B, C, D with 2, 0, 1, 0 become B,
    // D, C, A.
    std::stable_sort(order.begin(), order.end(), [](const OrderedBootSource& a, const OrderedBootSource& b) {
        return a.assignedSequence < b.assignedSequence;
    });
    return order;
}

std::vector<CIM_ElementSettingData> getElementSettingData(IClient* client, const COALObject& configuration)
{
    return readOrNothing("CIM_ElementSettingData", [&] {
        return referencing<CIM_ElementSettingData>(client, configuration, "CIM_ElementSettingData", "SettingData",
                                                   kRoleProperties);
    });
}

BootSourceInfo makeBootSourceInfo(const OrderedBootSource& entry)
{
    // One snapshot fills the whole record, so a code and its text come from the same reading. The
    // values below are matched to the fields of BootSourceInfo by position; several neighbours
    // share one type, so a swapped pair would still compile.
    const CIM_BootSourceSettingSnapshot snapshot = entry.source->snapshot();
    return {snapshot.InstanceID,           snapshot.ElementName,
            snapshot.BootString,           snapshot.BIOSBootString,
            snapshot.StructuredBootString, snapshot.FailThroughSupported,
            snapshot.FailThroughSupportedText, entry.assignedSequence};
}

BootConfigInfo makeBootConfigInfo(const CIM_BootConfigSettingSnapshot& snapshot,
                                  const CIM_ElementSettingDataSnapshot* roles,
                                  const CIMHandle<CIM_BootConfigSetting>* configuration)
{
    BootConfigInfo info;
    info.InstanceID = snapshot.InstanceID;
    info.ElementName = snapshot.ElementName;
    // Without roles the three role fields stay empty, which means not known rather than false.
    if (roles != nullptr) {
        if (roles->IsDefault) {
            // Only code 1 gives true. Both 2 (is not default) and 0 (unknown) give false, and an
            // absent property leaves the field empty.
            info.isDefault = *roles->IsDefault == 1;
        }
        if (roles->IsCurrent) {
            info.isCurrent = *roles->IsCurrent == 1;
        }
        // Kept as the raw code, since a bool could not tell 1 (next) from 3 (next for single use).
        info.IsNext = roles->IsNext;
    }
    // A null configuration asks for names and roles alone, and no source is requested from the
    // client.
    if (configuration == nullptr) {
        return info;
    }
    try {
        // Collected in a local list first: if the reading throws, bootSources stays absent instead
        // of holding part of the order.
        std::vector<BootSourceInfo> sources;
        for (const OrderedBootSource& entry : changeBootOrderFromList(*configuration)) {
            sources.push_back(makeBootSourceInfo(entry));
        }
        if (!sources.empty()) {
            info.bootSources = std::move(sources);
        }
    } catch (const std::exception& error) {
        // The roles and names are shown without the sources; sources that
        // could not be read are not sources the configuration lacks.
        if (readOutcome(error) == ReadOutcome::failed) {
            failedRead("CIM_BootSourceSetting", error);
        }
    }
    return info;
}

BootConfigInfo collectBootConfigs(const CIMHandle<CIM_BootConfigSetting>& configuration)
{
    IClient* client = configuration->getClient();
    const std::vector<CIM_ElementSettingData> roles = getElementSettingData(client, *configuration);
    std::optional<CIM_ElementSettingDataSnapshot> first;
    if (!roles.empty()) {
        // Only the first association counts; further ones are ignored. The snapshot lives in this
        // function, so the pointer passed on below stays valid for the whole call.
        first = roles.front().snapshot();
    }
    return makeBootConfigInfo(configuration->snapshot(), first ? &*first : nullptr, &configuration);
}

std::optional<std::vector<BootConfigInfo>> enumerateBootConfigsWithRoles(IClient* client)
{
    return collectClassRecords<CIM_BootConfigSetting>(client, [](const CIMEnumerationCursor& cursor) {
        return collectBootConfigs(CIM_BootConfigSetting::fromObject(getBootConfigSetting(cursor)));
    });
}

std::string bootDeviceName(const BootSourceInfo& source)
{
    // The choice goes by presence, not content: a StructuredBootString that is present but empty
    // is returned as it is, and BIOSBootString is not tried.
    if (source.StructuredBootString) {
        return *source.StructuredBootString;
    }
    if (source.BIOSBootString) {
        return *source.BIOSBootString;
    }
    return source.BootString.value_or("N/A");
}

}  // namespace pelk
