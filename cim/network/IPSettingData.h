// The IP setting data of a managed element, reached through
// CIM_ElementSettingData (the element as ManagedElement), and the snapshot of
// the first one of a class. The result class also matches subclasses on the
// managed system's side: the first IP assignment may be DHCP or DNS setting
// data, read as an IP assignment all the same.
#pragma once

#include "cim/network/classes/CIM_DHCPSettingData.h"
#include "cim/network/classes/CIM_DNSSettingData.h"
#include "cim/network/classes/CIM_IPAssignmentSettingData.h"
#include "cim/network/classes/CIM_IPVersionSettingData.h"
#include "cim/services/StrictAssociationWalk.h"

#include <optional>
#include <string>
#include <vector>

namespace pelk {

// The setting data of class T associated with `element`, read with
// `properties`; none when the system lacks the association, a failed read
// (SecondaryRead.h) when it could not be read.
template <class T>
CIMEnumerationCursor associatedSettingData(IClient* client, const COALObject& element,
                                           const std::vector<std::string>& properties)
{
    const Association settingData{"CIM_ElementSettingData", T::cimClassName, "ManagedElement", "SettingData"};
    return traverseAssociationStrict(client, element, settingData, properties);
}

// The snapshot of the first setting data of class T the managed system
// returns for `element`; nothing when there is none. Later ones are never
// read. The walk's exceptions, and a failed fetch of a path, pass.
template <class T>
auto firstSettingDataSnapshot(IClient* client, const COALObject& element, const std::vector<std::string>& properties)
    -> std::optional<decltype(std::declval<const T&>().snapshot())>
{
    CIMEnumerationCursor cursor = associatedSettingData<T>(client, element, properties);
    if (cursor.isEnd()) {
        return std::nullopt;
    }
    return cursor.template get<T>().snapshot();
}

}  // namespace pelk
