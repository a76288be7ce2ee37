// One BIOS attribute as the BIOS record's "BIOSAttributes" array carries it,
// and its text form, which is printed from that JSON object.
#pragma once

#include "cim/profiles/BIOSAttributes.h"
#include "core/JsonSerializable.h"

#include <json/value.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

class BIOSAttributesClass : public IJsonSerializable {
public:
    void toJson(Json::Value& out) const override;
    bool fromJson(const Json::Value&) override { return true; }
    void print(bool) const override {}

    std::int32_t attributeInstanceNumber = -1;
    std::string instanceId;
    std::string attributeName;
    // "<LowerBound> - <UpperBound>" of an integer attribute.
    std::string range;
    std::string allowedStringLength;
    std::string stringType;
    std::string isReadOnly;
    std::string isPasswordSet;
    std::string passwordEncoding;
    std::string isOrderedList;
    std::vector<std::string> currentValues;
    std::vector<std::string> defaultValues;
    std::vector<std::string> pendingValues;
    std::vector<std::string> possibleValues;
    bool hasCurrentValues = false;
    bool hasDefaultValues = false;
    bool hasPendingValues = false;
    // PossibleValues, or both bounds, are present.
    bool hasPossibleValues = false;
    // A password attribute.
    bool hasIsSet = false;
    bool hasPasswordEncoding = false;
};

BIOSAttributesClass makeBIOSAttributesClass(const pelk::BIOSAttributeInfo& info, std::int32_t number);

// The JSON object of the attribute's record.
Json::Value biosAttributeJson(const pelk::BIOSAttributeInfo& info, std::int32_t number);

// A record's list and its present flag from an optional list.
void copyOptionalList(const std::optional<std::vector<std::string>>& source, std::vector<std::string>& list,
                      bool& present);

// Prints one attribute object; verbose adds the default and pending values,
// the password encoding and the lines whose value is "N/A".
void printBIOSAttribute(const Json::Value& attribute, bool verbose);

}  // namespace vantrel
