// Typed readings of a CIM value: text, integers and reals (also from numeric
// strings), booleans, date-times and lists of numbers.
#include "wsman/CIMArray.h"
#include "wsman/CIMData.h"
#include "wsman/CIMDateTime.h"
#include "wsman/CIMPropertyValue.h"
#include "wsman/PelkError.h"
#include "wsman/ValueErrors.h"
#include "wsman/cmpi/CMPIArray.h"
#include "wsman/cmpi/CMPIDateTime.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <optional>
#include <strings.h>
#include <vector>

namespace pelk {

namespace {

std::string stringText(const CMPIValue& value) { return CCIMString(value.string).str(); }

// The C library's base-10 reading: leading blanks and a sign, digits up to
// the first other character, 0 without digits, saturation on overflow.
std::int64_t parseSigned(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

// The same reading over the whole unsigned 64-bit range: a number above the
// signed maximum keeps its value instead of saturating there. A negative one
// is read as signed (its two's complement, saturated below the signed
// minimum), as strtoull would wrap it back into range.
std::uint64_t parseUnsigned(const std::string& text)
{
    const std::string::size_type sign = text.find_first_not_of(" \t\n\v\f\r");
    if (sign != std::string::npos && text[sign] == '-') {
        return static_cast<std::uint64_t>(parseSigned(text));
    }
    return std::strtoull(text.c_str(), nullptr, 10);
}

std::uint64_t ownValue(const CMPIValue& value, CMPIType type)
{
    switch (type) {
    case CMPI_uint8:
        return value.uint8;
    case CMPI_uint16:
        return value.uint16;
    case CMPI_uint32:
        return value.uint32;
    default:
        return value.uint64;
    }
}

// The value as an unsigned number of at most `maximum`; `ownType` is the type
// code that is returned unchanged.
std::uint64_t asUnsigned(const CCIMData& data, CMPIType ownType, std::uint64_t maximum)
{
    const CMPIType type = data.getType();
    if (type == ownType) {
        return ownValue(data.getValue(), type);
    }
    if (type != CMPI_string) {
        throw EInvalidValueObject(type);
    }
    const std::uint64_t number = parseUnsigned(stringText(data.getValue()));
    if (number > maximum) {
        throw EInvalidValueObject(CMPI_string);
    }
    return number;
}

// A decimal real in the C locale's form whatever the global locale: blanks
// around it and one leading sign allowed, nothing else. Nothing for any
// other text and for a number beyond the float range.
std::optional<float> parseReal(const std::string& text)
{
    auto isBlank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    const char* first = text.data();
    const char* last = first + text.size();
    while (first != last && isBlank(*first)) {
        ++first;
    }
    while (last != first && isBlank(last[-1])) {
        --last;
    }
    if (last - first > 1 && *first == '+' && first[1] != '-') {
        ++first;
    }
    float value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) {
        return std::nullopt;
    }
    return value;
}

// The elements of an array value converted one by one, in order. The array
// is accepted when its type shares a bit with `accepted`, or declares no
// element type; a single value is a list of one.
template <class T>
std::vector<T> numberList(const CCIMData& data, CMPIType accepted, T (CCIMData::*convert)() const)
{
    const CMPIType type = data.getType();
    if (!isArrayType(type)) {
        return {(data.*convert)()};
    }
    if ((type & accepted) == 0 && type != CMPI_ARRAY) {
        throw EInvalidValueObject(type);
    }
    CCIMArray array = wrapCMPIArray(data.getValue().array);
    if (array.array() == nullptr) {
        throw ECIMError(CMPIStatus{CMPI_RC_ERR_FAILED, std::nullopt});
    }
    CMPIStatus rc;
    const CMPICount size = array.array()->getSize(&rc);
    checkStatus(rc);
    std::vector<T> values;
    values.reserve(size);
    for (CMPICount i = 0; i < size; ++i) {
        CMPIData element = array.array()->getElementAt(i, &rc);
        checkStatus(rc);
        values.push_back((CCIMPropertyValue(element, false).validData().*convert)());
    }
    return values;
}

}  // namespace

std::string CCIMData::toString() const
{
    if (getType() != CMPI_string) {
        throw EInvalidValueObject(getType());
    }
    return stringText(getValue());
}

std::uint8_t CCIMData::asUint8() const
{
    return static_cast<std::uint8_t>(asUnsigned(*this, CMPI_uint8, std::numeric_limits<std::uint8_t>::max()));
}

std::uint16_t CCIMData::asUint16() const
{
    return static_cast<std::uint16_t>(asUnsigned(*this, CMPI_uint16, std::numeric_limits<std::uint16_t>::max()));
}

std::uint32_t CCIMData::asUint32() const
{
    return static_cast<std::uint32_t>(asUnsigned(*this, CMPI_uint32, std::numeric_limits<std::uint32_t>::max()));
}

std::uint64_t CCIMData::asUint64() const
{
    return asUnsigned(*this, CMPI_uint64, std::numeric_limits<std::uint64_t>::max());
}

std::int32_t CCIMData::asSint32() const
{
    const CMPIType type = getType();
    if (type == CMPI_sint32) {
        return getValue().sint32;
    }
    if (type != CMPI_string) {
        throw EInvalidValueObject(type);
    }
    const std::int64_t number = parseSigned(stringText(getValue()));
    if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max()) {
        throw EInvalidValueObject(CMPI_string);
    }
    return static_cast<std::int32_t>(number);
}

std::int16_t CCIMData::asSint16() const
{
    const CMPIType type = getType();
    if (type == CMPI_sint16) {
        return getValue().sint16;
    }
    if (type != CMPI_string) {
        throw EInvalidValueObject(type);
    }
    const std::int64_t number = parseSigned(stringText(getValue()));
    if (number < std::numeric_limits<std::int16_t>::min() || number > std::numeric_limits<std::int16_t>::max()) {
        throw EInvalidValueObject(CMPI_string);
    }
    return static_cast<std::int16_t>(number);
}

float CCIMData::asReal32() const
{
    const CMPIType type = getType();
    if (type == CMPI_real32) {
        return getValue().real32;
    }
    if (type != CMPI_string) {
        throw EInvalidValueObject(type);
    }
    const std::string text = stringText(getValue());
    if (text.empty()) {
        return 0;
    }
    const std::optional<float> value = parseReal(text);
    if (!value) {
        throw EInvalidValueObject(CMPI_string);
    }
    return *value;
}

bool CCIMData::asBool() const
{
    if (getType() == CMPI_boolean) {
        return getValue().boolean != 0;
    }
    const std::string text = toString();
    if (strcasecmp(text.c_str(), "true") == 0) {
        return true;
    }
    if (strcasecmp(text.c_str(), "false") == 0) {
        return false;
    }
    throw EInvalidValueObject(CMPI_string);
}

CCIMDateTime CCIMData::asDateTime() const
{
    if (getType() == CMPI_string) {
        return CCIMDateTime(stringText(getValue()));
    }
    if (getType() != CMPI_dateTime) {
        throw EInvalidValueObject(getType());
    }
    CMPIDateTime* native = getValue().dateTime;
    if (native == nullptr) {
        throw ECIMError(CMPIStatus{CMPI_RC_ERR_FAILED, std::nullopt});
    }
    CMPIStatus rc;
    CMPIPtr<CMPIDateTime> copy = native->clone(&rc);
    checkStatus(rc);
    return CCIMDateTime(copy.release());
}

// Arrays of numeric strings pass as well as arrays of integers; arrays of
// booleans and reals do not.
std::vector<std::uint16_t> CCIMData::toUint16Vector() const
{
    return numberList(*this, CMPI_string | CMPI_uint16, &CCIMData::asUint16);
}

std::vector<std::uint8_t> CCIMData::asUint8Vector() const
{
    return numberList(*this, CMPI_string | CMPI_uint8, &CCIMData::asUint8);
}

std::vector<std::uint32_t> CCIMData::asUint32Vector() const
{
    return numberList(*this, CMPI_string | CMPI_uint32, &CCIMData::asUint32);
}

std::vector<std::int16_t> CCIMData::asSint16Vector() const
{
    return numberList(*this, CMPI_string | CMPI_sint16, &CCIMData::asSint16);
}

std::vector<std::uint64_t> CCIMData::asUint64Vector() const
{
    return numberList(*this, CMPI_string | CMPI_uint64, &CCIMData::asUint64);
}

std::vector<std::int32_t> CCIMData::asSint32Vector() const
{
    return numberList(*this, CMPI_string | CMPI_sint32, &CCIMData::asSint32);
}

}  // namespace pelk
