// BIOS element and attribute records.
#include "cim/profiles/BIOSAttributes.h"

#include "cim/core/SecondaryRead.h"
#include "cim/profiles/BIOSValueMaps.h"

#include <exception>
#include <memory>

namespace pelk {

namespace {

// Turns enumerated BIOS elements and attributes into display records. Attribute instances pass
// from a cursor through attributeAt into handles, and fillBIOSAttributeInfo makes the records from
// these. An element's record takes its attributes from the same walk, so its list covers the whole
// connection. The plain attribute listing reports a failed request as no value, while the
// element's path judges what the walk throws by readOutcome.
CIMHandle<CIM_BIOSAttribute> attributeAt(const CIMEnumerationCursor& cursor)
{
    return CIMHandle<CIM_BIOSAttribute>(std::make_unique<CIM_BIOSAttribute>(getBIOSAttribute(cursor)));
}

std::optional<std::string> decimalText(const std::optional<std::uint64_t>& value)
{
    // Keeps absence apart from zero: an address of 0 gives "0", a missing one gives no text.
    return value ? std::optional<std::string>(std::to_string(*value)) : std::nullopt;
}

}  // namespace

BIOSAttributeInfo fillBIOSAttributeInfo(const CIM_BIOSAttributeSnapshot& snapshot, const CIM_BIOSAttribute* attribute)
{
    BIOSAttributeInfo info;
    info.InstanceID = snapshot.InstanceID;
    info.AttributeName = snapshot.AttributeName;
    info.CurrentValue = snapshot.CurrentValue;
    info.DefaultValue = snapshot.DefaultValue;
    info.PendingValue = snapshot.PendingValue;
    info.IsReadOnly = snapshot.IsReadOnly;
    info.IsOrderedList = snapshot.IsOrderedList;
    if (attribute == nullptr) {
        return info;
    }
    // The enumerated instance already carries every property of its kind:
    // fetching each one again would cost a request per property and attribute.
    info.PossibleValues = attribute->readStringArrayProperty("PossibleValues");
    info.LowerBound = attribute->readUint64Property("LowerBound");
    info.UpperBound = attribute->readUint64Property("UpperBound");
    info.MinLength = attribute->readUint64Property("MinLength");
    info.MaxLength = attribute->readUint64Property("MaxLength");
    info.StringType = attribute->readUint32Property("StringType");
    // The text is made only from a code that was read, so the two are present or absent together;
    // code 2, for instance, gives "ASCII".
    if (info.StringType) {
        info.StringTypeText = stringTypeText(*info.StringType);
    }
    info.IsSet = attribute->readBoolProperty("IsSet");
    info.PasswordEncoding = attribute->readUint32Property("PasswordEncoding");
    if (info.PasswordEncoding) {
        info.PasswordEncodingText = biosPasswordEncodingText(*info.PasswordEncoding);
    }
    return info;
}

BIOSAttributeInfo makeBIOSAttributeInfo(const CIMHandle<CIM_BIOSAttribute>& attribute)
{
    return fillBIOSAttributeInfo(attribute->snapshot(), attribute.get());
}

BIOSElementInfo collectBIOSAttributes(const CIM_BIOSElementSnapshot& snapshot,
                                      const CIMHandle<CIM_BIOSElement>* element)
{
    BIOSElementInfo info;
    static_cast<CIM_BIOSElementSnapshot&>(info) = snapshot;
    info.LoadedStartingAddressText = decimalText(snapshot.LoadedStartingAddress);
    info.LoadedEndingAddressText = decimalText(snapshot.LoadedEndingAddress);
    // A null pointer and an empty handle are treated alike; the test has to come before the handle
    // is asked for its client below.
    if (element == nullptr || element->empty()) {
        return info;
    }
    try {
        // Filled apart from the record because the walk appends as it goes: an error after 40 of
        // 100 attributes discards those 40 with this vector, so they cannot pass for the full
        // list.
        std::vector<BIOSAttributeInfo> attributes;
        appendBIOSAttributeInfos((*element)->getClient(), attributes);
        // Left absent when the walk gave nothing, since an enumeration without instances and a
        // failed enumeration request look the same from here.
        if (!attributes.empty()) {
            info.attributes = std::move(attributes);
        }
    } catch (const std::exception& error) {
        // The element is still worth showing without its attributes, but
        // attributes that could not be read are not attributes it lacks.
        if (readOutcome(error) == ReadOutcome::failed) {
            failedRead("CIM_BIOSAttribute", error);
        }
    }
    return info;
}

std::vector<CIMHandle<CIM_BIOSAttribute>> listBIOSAttributes(const COALObject& any)
{
    std::vector<CIMHandle<CIM_BIOSAttribute>> attributes;
    // The end is tested before each read, so a cursor that starts at its end gives an empty list
    // and never reaches attributeAt.
    for (auto cursor = CIM_BIOSAttribute::enumerate(any.getClient()); !cursor.isEnd(); cursor.next()) {
        attributes.push_back(attributeAt(cursor));
    }
    return attributes;
}

void appendBIOSAttributeInfos(IClient* client, std::vector<BIOSAttributeInfo>& infos)
{
    for (auto cursor = CIM_BIOSAttribute::enumerate(client); !cursor.isEnd(); cursor.next()) {
        infos.push_back(makeBIOSAttributeInfo(attributeAt(cursor)));
    }
}

std::optional<std::vector<BIOSAttributeInfo>> collectBIOSAttributeInfo(IClient* client)
{
    return collectClassRecords<CIM_BIOSAttribute>(
        client, [](const CIMEnumerationCursor& cursor) { return makeBIOSAttributeInfo(attributeAt(cursor)); });
}

std::optional<std::vector<BIOSElementInfo>> collectBIOSElementInfo(IClient* client)
{
    return collectClassRecords<CIM_BIOSElement>(client, [](const CIMEnumerationCursor& cursor) {
        // The handle stays alive for the whole call, which takes both the snapshot and the client
        // from it. Each element starts its own attribute walk, so two elements on one connection
        // mean two enumerations and the same attributes in both records.
        CIMHandle<CIM_BIOSElement> element(std::make_unique<CIM_BIOSElement>(getBIOSElement(cursor)));
        return collectBIOSAttributes(element->snapshot(), &element);
    });
}

}  // namespace pelk
