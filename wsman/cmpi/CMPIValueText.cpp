// Text form of CIM values.
#include "wsman/cmpi/CMPIValueText.h"

#include "wsman/cmpi/CMPIDateTime.h"
#include "wsman/cmpi/CMPIObjectPath.h"
#include "wsman/cmpi/CMPIString.h"

#include <charconv>

namespace pelk {

namespace {

// Turns a value into text by reading the union member its type code names. Nulls and arrays are
// turned away first, scalars are formatted directly, and the remaining types go to a second switch
// that answers a null pointer or an unlisted type with empty text. A reference uses the path's own
// text form, which calls back here for each key, so nested references are written out in full.
template <class Number>
std::string numberText(Number number)
{
    // The longest 64-bit integer takes 20 characters and the longest shortest-form double 24, so
    // the buffer is large enough.
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, number);
    // to_chars writes no terminating zero, so the end pointer sets the length.
    return std::string(text, result.ptr);
}

// Encodes one 16-bit unit in one to three bytes: 0xE9 becomes C3 A9, and 0x20AC becomes E2 82 AC.
std::string char16Text(CMPIChar16 c)
{
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string stringText(const CMPIString* string)
{
    const char* text = string == nullptr ? nullptr : string->getCharPtr();
    return text == nullptr ? std::string() : std::string(text);
}

std::string dateTimeText(const CMPIDateTime* dateTime)
{
    return dateTime == nullptr ? std::string() : stringText(dateTime->getStringFormat().get());
}

std::string objectText(const CMPIData& data)
{
    switch (data.type) {
    case CMPI_string: return stringText(data.value.string);
    case CMPI_chars: return data.value.chars == nullptr ? std::string() : std::string(data.value.chars);
    case CMPI_dateTime: return dateTimeText(data.value.dateTime);
    case CMPI_ref: return data.value.ref == nullptr ? std::string() : data.value.ref->toString();
    default: return {};
    }
}

}  // namespace

// Booleans and char16 are not counted as numbers, so a path writes such a key quoted, as in
// Flag="true".
bool isNumericType(CMPIType type)
{
    switch (type) {
    case CMPI_uint8:
    case CMPI_uint16:
    case CMPI_uint32:
    case CMPI_uint64:
    case CMPI_sint8:
    case CMPI_sint16:
    case CMPI_sint32:
    case CMPI_sint64:
    case CMPI_real32:
    case CMPI_real64: return true;
    default: return false;
    }
}

std::string valueToText(const CMPIData& data)
{
    // Testing the state first keeps a null integer from being written as "0".
    if ((data.state & CMPI_nullValue) != 0 || isArrayType(data.type)) {
        return {};
    }
    const CMPIValue& v = data.value;
    switch (data.type) {
    case CMPI_boolean: return v.boolean ? "true" : "false";
    case CMPI_char16: return char16Text(v.char16);
    case CMPI_uint8: return numberText(v.uint8);
    case CMPI_uint16: return numberText(v.uint16);
    case CMPI_uint32: return numberText(v.uint32);
    case CMPI_uint64: return numberText(v.uint64);
    case CMPI_sint8: return numberText(v.sint8);
    case CMPI_sint16: return numberText(v.sint16);
    case CMPI_sint32: return numberText(v.sint32);
    case CMPI_sint64: return numberText(v.sint64);
    case CMPI_real32: return numberText(v.real32);
    case CMPI_real64: return numberText(v.real64);
    default: return objectText(data);
    }
}

}  // namespace pelk
