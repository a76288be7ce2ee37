// Typed readings of a CIM value: text, unsigned integers (also from numeric
// strings), date-times and lists of uint16.
#include "wsman/CIMArray.h"
#include "wsman/CIMData.h"
#include "wsman/CIMDateTime.h"
#include "wsman/CIMPropertyValue.h"
#include "wsman/PelkError.h"
#include "wsman/ValueErrors.h"
#include "wsman/cmpi/CMPIArray.h"
#include "wsman/cmpi/CMPIDateTime.h"

#include <cstdlib>
#include <limits>

namespace pelk {

namespace {

std::string stringText(const CMPIValue& value) { return CCIMString(value.string).str(); }

// The C library's base-10 reading: leading blanks and a sign, digits up to
// the first other character, 0 without digits, saturation on overflow.
std::int64_t parseSigned(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

std::uint64_t ownValue(const CMPIValue& value, CMPIType type)
{
    switch (type) {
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
    const auto number = static_cast<std::uint64_t>(parseSigned(stringText(data.getValue())));
    if (number > maximum) {
        throw EInvalidValueObject(CMPI_string);
    }
    return number;
}

// Arrays of uint16, of numeric strings, or of no declared element type.
bool acceptsAsUint16Array(CMPIType type) { return (type & (CMPI_string | CMPI_uint16)) != 0 || type == CMPI_ARRAY; }

}  // namespace

std::string CCIMData::toString() const
{
    if (getType() != CMPI_string) {
        throw EInvalidValueObject(getType());
    }
    return stringText(getValue());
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

std::vector<std::uint16_t> CCIMData::toUint16Vector() const
{
    const CMPIType type = getType();
    if (!isArrayType(type)) {
        return {asUint16()};
    }
    if (!acceptsAsUint16Array(type)) {
        throw EInvalidValueObject(type);
    }
    CMPIArray* array = getValue().array;
    if (array == nullptr) {
        throw ECIMError(CMPIStatus{CMPI_RC_ERR_FAILED, std::nullopt});
    }
    CMPIStatus rc;
    const CMPICount size = array->getSize(&rc);
    checkStatus(rc);
    std::vector<std::uint16_t> values;
    values.reserve(size);
    for (CMPICount i = 0; i < size; ++i) {
        CMPIData element = array->getElementAt(i, &rc);
        checkStatus(rc);
        values.push_back(CCIMPropertyValue(element, false).validData().asUint16());
    }
    return values;
}

}  // namespace pelk
