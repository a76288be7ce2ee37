// The text form of a CIM value, as selectors, path texts and request
// properties write it.
#pragma once

#include "wsman/cmpi/CMPITypes.h"

#include <string>

namespace pelk {

// Integers in decimal, reals in their shortest exact form, booleans "true" or
// "false", char16 as UTF-8, strings and chars as they are, date-times as
// their 25-character text, references as the path's text form. A null value,
// a string without text and the types without a text form (instances,
// arrays, argument lists, enumerations) give "".
std::string valueToText(const CMPIData& data);

// True for the integer and real types, whose values a path text leaves bare.
bool isNumericType(CMPIType type);

}  // namespace pelk
