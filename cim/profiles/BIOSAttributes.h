// The records a BIOS element and its attributes are shown by, and the
// listings that make them. The attribute kinds (enumeration, integer, string,
// password) are not told apart by class: every kind-specific property is read
// where an instance carries it, from the instance as it was enumerated.
#pragma once

#include "cim/core/CIMHandle.h"
#include "cim/profiles/classes/CIM_BIOSAttribute.h"
#include "cim/profiles/classes/CIM_BIOSElement.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

struct BIOSAttributeInfo {
    std::optional<std::string> InstanceID;
    std::optional<std::string> AttributeName;
    std::optional<std::vector<std::string>> CurrentValue;
    std::optional<std::vector<std::string>> DefaultValue;
    std::optional<std::vector<std::string>> PendingValue;
    std::optional<bool> IsReadOnly;
    std::optional<bool> IsOrderedList;
    // Enumeration attributes; present, maybe empty, whenever it can be read.
    std::optional<std::vector<std::string>> PossibleValues;
    // Integer attributes.
    std::optional<std::uint64_t> LowerBound;
    std::optional<std::uint64_t> UpperBound;
    // String and password attributes.
    std::optional<std::uint64_t> MaxLength;
    std::optional<std::uint64_t> MinLength;
    std::optional<std::uint32_t> StringType;
    std::optional<std::string> StringTypeText;
    // Password attributes: whether one is set, never its value.
    std::optional<bool> IsSet;
    std::optional<std::uint32_t> PasswordEncoding;
    std::optional<std::string> PasswordEncodingText;
};

struct BIOSElementInfo : CIM_BIOSElementSnapshot {
    // The addresses in decimal; present with their values.
    std::optional<std::string> LoadedStartingAddressText;
    std::optional<std::string> LoadedEndingAddressText;
    // Every attribute of the connection; absent when there is none or the
    // listing failed (a failed read, SecondaryRead.h).
    std::optional<std::vector<BIOSAttributeInfo>> attributes;
};

// The snapshot's fields, then the kind-specific properties the attribute's
// instance carries (none without an attribute). Sends no request.
BIOSAttributeInfo fillBIOSAttributeInfo(const CIM_BIOSAttributeSnapshot& snapshot, const CIM_BIOSAttribute* attribute);
BIOSAttributeInfo makeBIOSAttributeInfo(const CIMHandle<CIM_BIOSAttribute>& attribute);

// The element's record; with an element, also the record of every attribute
// instance of its connection (the instances are not tied to the element).
BIOSElementInfo collectBIOSAttributes(const CIM_BIOSElementSnapshot& snapshot,
                                      const CIMHandle<CIM_BIOSElement>* element);

// Every attribute instance of `any`'s connection, in enumeration order (one
// enumeration). std::logic_error without a client; errors of the walk pass.
std::vector<CIMHandle<CIM_BIOSAttribute>> listBIOSAttributes(const COALObject& any);

// Appends the record of every attribute instance of the connection, in
// enumeration order; what the walk raises passes, the records made before
// it stay appended. A failed enumeration request appends nothing.
void appendBIOSAttributeInfos(IClient* client, std::vector<BIOSAttributeInfo>& infos);

// One record per instance; none when the enumeration request failed.
std::optional<std::vector<BIOSAttributeInfo>> collectBIOSAttributeInfo(IClient* client);
std::optional<std::vector<BIOSElementInfo>> collectBIOSElementInfo(IClient* client);

}  // namespace pelk
