// Holder of one CIM value: copies share the value, and the last copy
// releases its native object when the holders own it.
#pragma once

#include "wsman/CIMString.h"
#include "wsman/cmpi/CMPITypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pelk {

class CCIMArray;
class CCIMDateTime;
class CCIMObjectPath;

class CCIMData {
public:
    // The empty holder: no value, type 0; callers fill it by assignment.
    CCIMData() = default;
    // Holds a copy of `value` (the native object itself is not copied) and
    // owns its native object. When `releasable` is false it is never released.
    CCIMData(const CMPIValue& value, CMPIType type, bool releasable);
    CCIMData(const CCIMData& other) = default;
    CCIMData& operator=(const CCIMData& other) = default;
    // Moves leave the source empty.
    CCIMData(CCIMData&& other) noexcept = default;
    CCIMData& operator=(CCIMData&& other) noexcept = default;
    ~CCIMData() = default;

    // A new holder with its own copy of the native object (a failed native
    // clone leaves it null); it owns that copy.
    CCIMData clone() const;
    // A string value holding a clone of the handle's native string.
    static CCIMData fromCIMString(const CCIMString& string);
    static CCIMData fromString(const std::string& text);

    // The strings of a string value or string array, borrowed from it: they
    // are valid while this value lives. Other types raise EInvalidValueObject,
    // unusable element states ECIMInvalidData, failed reads ECIMError.
    std::vector<CCIMString> toCIMStringVector() const;
    std::vector<std::string> toStringVector() const;

    // Typed readings (CIMDataConversions.cpp). A value of another type raises
    // EInvalidValueObject with its type code. The integer readings also take
    // a string and parse it as a decimal number the way strtoll does (the
    // unsigned readings the way strtoull does, so that no unsigned 64-bit
    // value is cut); a number above the type's maximum, taken as unsigned,
    // raises EInvalidValueObject with the string code.
    std::string toString() const;
    std::uint8_t asUint8() const;
    std::uint16_t asUint16() const;
    std::uint32_t asUint32() const;
    // No bound: a negative number in a string becomes its two's complement;
    // a string above the signed range keeps its full unsigned value.
    std::uint64_t asUint64() const;
    // A sint32 value, or a string read as above within the sint32 range.
    std::int32_t asSint32() const;
    // The same for sint16.
    std::int16_t asSint16() const;
    // A real32 value, or a string holding a decimal real (read in the C
    // locale, blanks around it allowed; the empty text is 0). A text that is
    // not wholly a number, or one beyond the float range, raises
    // EInvalidValueObject with the string code.
    float asReal32() const;
    // A boolean value, or the string "true"/"false" in any letter case.
    bool asBool() const;
    // A date-time value, or a string in the CIM date-time form (ECIMError
    // when it has another form; the empty text is 1970-01-01 00:00 local).
    CCIMDateTime asDateTime() const;
    // A single value as a list of one, or the elements of an array in order,
    // each read as asUint16/asUint8/asUint32. An array of another kind (for
    // example of booleans) raises EInvalidValueObject with its type, an
    // element of unusable state ECIMInvalidData, a failed read ECIMError.
    std::vector<std::uint16_t> toUint16Vector() const;
    std::vector<std::uint8_t> asUint8Vector() const;
    std::vector<std::uint32_t> asUint32Vector() const;
    std::vector<std::int16_t> asSint16Vector() const;
    // The same for uint64 and sint32 elements (or numeric strings).
    std::vector<std::uint64_t> asUint64Vector() const;
    std::vector<std::int32_t> asSint32Vector() const;

    // Owned values for writes and method arguments (CIMDataBuilders.cpp);
    // each holds a clone of the native object. ECIMError when a clone fails.
    static CCIMData fromObjectPath(const CCIMObjectPath& path);
    static CCIMData fromArray(const CCIMArray& array);
    static CCIMData fromObjectPaths(const std::vector<CCIMObjectPath>& paths);
    // A uint16 array, one element per number in order.
    static CCIMData fromUint16Vector(const std::vector<std::uint16_t>& values);
    // A uint8 array, one element per byte in order, whatever the length: a
    // byte list is never sent as a string, which would end at a zero byte
    // and could carry bytes that XML cannot.
    static CCIMData fromBytes(const std::vector<std::uint8_t>& bytes);

    CMPIType getType() const;
    // The value; zero for the empty holder.
    CMPIValue getValue() const;
    // The value for native calls; null for the empty holder.
    const CMPIValue* valuePtr() const;
    bool isEmpty() const { return shared_ == nullptr; }
    // Whether the holders release the native object; a caller that hands the
    // object to another owner clears it.
    bool owns() const;
    void setOwns(bool owns);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace pelk
