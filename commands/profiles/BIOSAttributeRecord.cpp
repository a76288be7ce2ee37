// The BIOS attribute record and its printer.
#include "commands/profiles/BIOSAttributeRecord.h"

#include "cim/core/DisplayFormatters.h"
#include "commands/TextOutput.h"
#include "core/OutputResult.h"

#include <iostream>
#include <locale>

namespace vantrel {

namespace {

// Turns what was read about one BIOS attribute into a flat record, the record into a JSON object,
// and that object into text lines. makeBIOSAttributesClass marks missing values with "N/A" or a
// false flag, toJson decides from these what to write, and printBIOSAttribute works from the JSON
// alone, not from the record. A key renamed in toJson must therefore be renamed in the printing
// code too, or its line falls back to the missing-value case.
constexpr int kBIOSAttributeLabelWidth = 32;
const std::string kAttributeNotAvailable = "N/A";

std::string trueFalseOr(const std::optional<bool>& value, const std::string& absent)
{
    return value ? pelk::trueFalseToString(*value) : absent;
}

// Both ends must hold a value; makeBIOSAttributesClass checks the pair before each call. Bounds of
// 0 and 255 give "0 - 255".
std::string rangeText(const std::optional<std::uint64_t>& from, const std::optional<std::uint64_t>& to)
{
    return std::to_string(*from) + " - " + std::to_string(*to);
}

// Spaces, tabs and line breaks do not count, so an empty text and a blank one both give false. The
// isspace overload that takes a locale accepts a plain char, negative values included, which the
// one-argument C function does not.
bool hasVisibleText(const std::string& text)
{
    const std::locale locale;
    for (char c : text) {
        if (!std::isspace(c, locale)) {
            return true;
        }
    }
    return false;
}

// The entries of an array joined with ", "; only those with visible text when asked.
std::string joined(const Json::Value& array, bool visibleOnly)
{
    std::string text;
    for (const Json::Value& entry : array) {
        // An entry that is not a string counts as empty text instead of being converted.
        const std::string item = entry.isString() ? entry.asString() : "";
        if (visibleOnly && !hasVisibleText(item)) {
            continue;
        }
        // The separator depends on the text gathered so far, not on the position: "A", "" and "B"
        // give "A, , B", or "A, B" with visibleOnly, while a leading empty entry leaves no comma.
        text += (text.empty() ? "" : ", ") + item;
    }
    return text;
}

// A value member as text: "N/A" when missing, an array's entries joined.
std::string memberText(const Json::Value& attribute, const char* key)
{
    if (!attribute.isMember(key)) {
        return kAttributeNotAvailable;
    }
    const Json::Value& value = attribute[key];
    return value.isArray() ? joined(value, false) : value.asString();
}

void printLine(const std::string& label, const std::string& value)
{
    std::cout << "\t" << padRight(label, kBIOSAttributeLabelWidth) << ": " << value << "\n";
}

void printCurrentValues(const Json::Value& attribute, bool verbose)
{
    // On a const Json::Value a missing key reads as null, which fails both type tests below and
    // leaves shown empty.
    const Json::Value& value = attribute["CurrentValues"];
    std::string shown;
    if (value.isArray()) {
        shown = joined(value, true);
    } else if (value.isString() && value.asString() != kAttributeNotAvailable && hasVisibleText(value.asString())) {
        shown = value.asString();
    }
    if (!shown.empty()) {
        printLine("Current Value(s)", shown);
    } else if (verbose) {
        // Nothing visible was found, so the short form drops the line; the verbose one shows the
        // member as it is, or "N/A" when the key is missing.
        printLine("Current Value(s)", memberText(attribute, "CurrentValues"));
    }
}

// A "True"/"False" member; "N/A" (also for a missing key) only when verbose.
void printFlag(const Json::Value& attribute, const char* key, bool verbose)
{
    const std::string value = attribute.get(key, kAttributeNotAvailable).asString();
    if (value != kAttributeNotAvailable || verbose) {
        printLine(key, value);
    }
}

}  // namespace

void BIOSAttributesClass::toJson(Json::Value& out) const
{
    if (!instanceId.empty()) {
        out["InstanceID"] = instanceId;
    }
    if (!attributeName.empty()) {
        out["AttributeName"] = attributeName;
    }
    writeStringArray(out, "CurrentValues", currentValues, hasCurrentValues);
    writeStringArray(out, "DefaultValues", defaultValues, hasDefaultValues);
    writeStringArray(out, "PendingValues", pendingValues, hasPendingValues);
    // Three cases: no possible values give "N/A", an empty list gives the range text, and a filled
    // list wins over a range. Bounds 0 and 255 without a list end up as "0 - 255".
    if (!hasPossibleValues) {
        out["PossibleValues"] = kAttributeNotAvailable;
    } else if (possibleValues.empty()) {
        out["PossibleValues"] = range;
    } else {
        writeStringArray(out, "PossibleValues", possibleValues, true);
    }
    // Naming the pair type in the first entry lets the others be plain braces, and its reference
    // member avoids copying the strings. Empty text leaves the key out; "N/A" is not empty and is
    // written.
    for (const auto& [key, text] : {std::pair<const char*, const std::string&>{"AllowedStringLength",
                                                                                allowedStringLength},
                                    {"StringType", stringType},
                                    {"IsReadOnly", isReadOnly}}) {
        if (!text.empty()) {
            out[key] = text;
        }
    }
    if (hasIsSet) {
        out["IsPasswordSet"] = isPasswordSet;
        // The encoding is written just for an attribute that also has IsSet; without it the record
        // may hold an encoding that does not reach the JSON.
        if (hasPasswordEncoding) {
            out["PasswordEncoding"] = passwordEncoding;
        }
    }
    if (!isOrderedList.empty()) {
        out["IsOrderedList"] = isOrderedList;
    }
    out["AttributeInstanceNumber"] = attributeInstanceNumber;
}

BIOSAttributesClass makeBIOSAttributesClass(const pelk::BIOSAttributeInfo& info, std::int32_t number)
{
    BIOSAttributesClass record;
    record.instanceId = info.InstanceID.value_or(kAttributeNotAvailable);
    record.attributeName = info.AttributeName.value_or(kAttributeNotAvailable);
    record.allowedStringLength =
        info.MinLength && info.MaxLength ? rangeText(info.MinLength, info.MaxLength) : kAttributeNotAvailable;
    // A type without its text becomes empty, which toJson leaves out, whereas a missing type
    // becomes "N/A" and is written.
    record.stringType = info.StringType ? info.StringTypeText.value_or("") : kAttributeNotAvailable;
    record.isReadOnly = trueFalseOr(info.IsReadOnly, kAttributeNotAvailable);
    record.isOrderedList = trueFalseOr(info.IsOrderedList, kAttributeNotAvailable);
    copyOptionalList(info.CurrentValue, record.currentValues, record.hasCurrentValues);
    copyOptionalList(info.DefaultValue, record.defaultValues, record.hasDefaultValues);
    copyOptionalList(info.PendingValue, record.pendingValues, record.hasPendingValues);
    copyOptionalList(info.PossibleValues, record.possibleValues, record.hasPossibleValues);
    if (info.LowerBound && info.UpperBound) {
        record.range = rangeText(info.LowerBound, info.UpperBound);
        // Bounds count as possible values even when the list is absent. This must come after the
        // copyOptionalList call for PossibleValues, which would otherwise set the flag back to
        // false.
        record.hasPossibleValues = true;
    }
    if (info.IsSet) {
        record.isPasswordSet = pelk::trueFalseToString(*info.IsSet);
        record.hasIsSet = true;
    }
    if (info.PasswordEncoding) {
        record.passwordEncoding = info.PasswordEncodingText.value_or("");
        record.hasPasswordEncoding = true;
    }
    record.attributeInstanceNumber = number;
    return record;
}

Json::Value biosAttributeJson(const pelk::BIOSAttributeInfo& info, std::int32_t number)
{
    Json::Value object(Json::objectValue);
    makeBIOSAttributesClass(info, number).toJson(object);
    return object;
}

void printBIOSAttribute(const Json::Value& attribute, bool verbose)
{
    printLine("Instance ID", attribute.get("InstanceID", kAttributeNotAvailable).asString());
    printLine("Attribute Name", attribute.get("AttributeName", kAttributeNotAvailable).asString());
    printCurrentValues(attribute, verbose);
    if (verbose) {
        printLine("Default Value(s)", memberText(attribute, "DefaultValues"));
        printLine("Pending Value(s)", memberText(attribute, "PendingValues"));
    }
    const std::string length = attribute.get("AllowedStringLength", kAttributeNotAvailable).asString();
    if (length != kAttributeNotAvailable) {
        printLine("Allowed String Length", length);
    }
    printFlag(attribute, "IsReadOnly", verbose);
    // The empty default stands for a missing key, which is how attributes without IsSet skip both
    // password lines.
    const std::string passwordSet = attribute.get("IsPasswordSet", "").asString();
    if (!passwordSet.empty()) {
        printLine("IsPasswordSet", passwordSet);
        if (verbose) {
            const std::string encoding = attribute.get("PasswordEncoding", "").asString();
            printLine("Password Encoding", encoding == kAttributeNotAvailable ? "" : encoding);
        }
    }
    printFlag(attribute, "IsOrderedList", verbose);
    std::cout << "\n\n";
}

// The flag keeps a missing list apart from an empty one, since both leave the target empty: no
// value gives false, an empty vector gives true. Earlier contents of the target are replaced.
void copyOptionalList(const std::optional<std::vector<std::string>>& source, std::vector<std::string>& list,
                      bool& present)
{
    present = source.has_value();
    list = source.value_or(std::vector<std::string>{});
}

}  // namespace vantrel
