// Text from outside (a viewer's reason, a file name in another encoding, a
// reply's value) made fit for a JSON document, whose text must be UTF-8.
// JsonCpp's writer reads a stray byte as the start of a sequence and takes the
// bytes after it along, a closing quote too; it is given only valid UTF-8.
#pragma once

#include <json/value.h>

#include <string>
#include <string_view>

namespace vantrel {

// `text` with each byte that starts no valid UTF-8 sequence (a stray
// continuation byte, a lead byte whose sequence is cut short, an overlong
// form, a surrogate, a code point above U+10FFFF, the bytes F5 to FF) made
// U+FFFD; a valid sequence is kept as it is, and so is the byte after an
// invalid one. Pure; never throws but std::bad_alloc.
std::string validUtf8(std::string_view text);

// Whether every string and member name in `value` is valid UTF-8 already.
bool holdsValidUtf8(const Json::Value& value);

// A copy of `value` whose strings and member names are made valid by
// validUtf8; numbers, booleans and nulls are copied as they are.
Json::Value withValidUtf8(const Json::Value& value);

}  // namespace vantrel
