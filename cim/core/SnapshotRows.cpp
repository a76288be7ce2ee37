// The out-of-line reads and texts behind the generated fillers' rows.
#include "cim/core/SnapshotRows.h"

#include "cim/core/SnapshotTexts.h"

namespace pelk {

// The type of `field` alone picks the overload, and with it the typed reader of `object`; `name`
// is handed on as given. Because `field` is a non-const reference, an optional of another type
// does not bind to it, so a record field with no overload here fails to compile instead of being
// converted.
void readInto(const COALObject& object, const char* name, std::optional<std::string>& field)
{
    // The reader runs before the assignment: if it throws, the field keeps what it held; otherwise
    // the result replaces any earlier content.
    field = object.readStringProperty(name);
}

// A list is assigned whole, so filling a record again replaces its elements rather than appending
// to them.
void readInto(const COALObject& object, const char* name, std::optional<std::vector<std::string>>& field)
{
    field = object.readStringArrayProperty(name);
}

void readInto(const COALObject& object, const char* name, std::optional<std::uint16_t>& field)
{
    field = object.readUint16Property(name);
}

void readInto(const COALObject& object, const char* name, std::optional<std::vector<std::uint16_t>>& field)
{
    field = object.readUint16ArrayProperty(name);
}

// Changing a record field from 8 to 16 bits also changes which reader is asked, not just how the
// number is stored.
void readInto(const COALObject& object, const char* name, std::optional<std::uint8_t>& field)
{
    field = object.readUint8Property(name);
}

void readInto(const COALObject& object, const char* name, std::optional<std::int32_t>& field)
{
    field = object.readSint32Property(name);
}

void readInto(const COALObject& object, const char* name, std::optional<std::int16_t>& field)
{
    field = object.readSint16Property(name);
}

void readInto(const COALObject& object, const char* name, std::optional<std::vector<std::int16_t>>& field)
{
    field = object.readSint16ArrayProperty(name);
}

void readInto(const COALObject& object, const char* name, std::optional<float>& field)
{
    field = object.readReal32Property(name);
}

void readInto(const COALObject& object, const char* name, std::optional<std::uint32_t>& field)
{
    field = object.readUint32Property(name);
}

void readInto(const COALObject& object, const char* name, std::optional<std::vector<std::uint32_t>>& field)
{
    field = object.readUint32ArrayProperty(name);
}

void readInto(const COALObject& object, const char* name, std::optional<std::uint64_t>& field)
{
    field = object.readUint64Property(name);
}

void readInto(const COALObject& object, const char* name, std::optional<bool>& field)
{
    field = object.readBoolProperty(name);
}

void readInto(const COALObject& object, const char* name, std::optional<CCIMDateTime>& field)
{
    field = object.readDateTimeProperty(name);
}

void readInto(const COALObject& object, const char* name, std::optional<CCIMObjectPath>& field)
{
    field = object.readReferenceProperty(name);
}

void readInto(const COALObject& object, const char* name, std::optional<std::vector<std::uint8_t>>& field)
{
    field = object.readUint8ArrayProperty(name);
}

void readInto(const COALObject& object, const char* name, std::optional<std::vector<std::uint64_t>>& field)
{
    field = object.readUint64ArrayProperty(name);
}

void readInto(const COALObject& object, const char* name, std::optional<std::vector<std::int32_t>>& field)
{
    field = object.readSint32ArrayProperty(name);
}

// Writes only `text`; the number stays in its own field, so a record holds both side by side.
void mapInto(const std::optional<std::uint16_t>& value, std::optional<std::string>& text, Uint16Map map)
{
    text = mapValue(value, map);
}

void mapInto(const std::optional<std::uint32_t>& value, std::optional<std::string>& text, Uint32Map map)
{
    text = mapValue(value, map);
}

// Optionals convert implicitly between integer widths, but function pointer types do not: the type
// of `map` is what rules out the overloads of the other widths.
void mapInto(const std::optional<std::uint8_t>& value, std::optional<std::string>& text, Uint8Map map)
{
    text = mapValue(value, map);
}

void mapInto(const std::optional<std::vector<std::uint16_t>>& values, std::optional<std::vector<std::string>>& texts,
             Uint16Map map)
{
    texts = mapValues(values, map);
}

// `other` comes before `text`, and both are optional strings: swapped arguments would still
// compile if both are writable, and the companion would then be overwritten.
void mapInto(const std::optional<std::uint16_t>& value, const std::optional<std::string>& other,
             std::optional<std::string>& text, Uint16Map map)
{
    text = mapValueOrOther(value, other, map);
}

void mapInto(const std::optional<std::uint32_t>& value, const std::optional<std::string>& other,
             std::optional<std::string>& text, Uint32Map map)
{
    text = mapValueOrOther(value, other, map);
}

}  // namespace pelk
