// The generated snapshot fillers as data: a class's filler is a table of
// {property name, record field} rows and of {value, text, map} rows that one
// loop walks, so a class costs the compiler a table, not a function body.
#pragma once

#include "cim/core/COALObject.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pelk {

// One optional reader per record field type, out of line: a row's read is one
// call whatever the record.
void readInto(const COALObject& object, const char* name, std::optional<std::string>& field);
void readInto(const COALObject& object, const char* name, std::optional<std::vector<std::string>>& field);
void readInto(const COALObject& object, const char* name, std::optional<std::uint16_t>& field);
void readInto(const COALObject& object, const char* name, std::optional<std::vector<std::uint16_t>>& field);
void readInto(const COALObject& object, const char* name, std::optional<std::uint8_t>& field);
void readInto(const COALObject& object, const char* name, std::optional<std::int32_t>& field);
void readInto(const COALObject& object, const char* name, std::optional<std::int16_t>& field);
void readInto(const COALObject& object, const char* name, std::optional<std::vector<std::int16_t>>& field);
void readInto(const COALObject& object, const char* name, std::optional<float>& field);
void readInto(const COALObject& object, const char* name, std::optional<std::uint32_t>& field);
void readInto(const COALObject& object, const char* name, std::optional<std::vector<std::uint32_t>>& field);
void readInto(const COALObject& object, const char* name, std::optional<std::uint64_t>& field);
void readInto(const COALObject& object, const char* name, std::optional<bool>& field);
void readInto(const COALObject& object, const char* name, std::optional<CCIMDateTime>& field);
void readInto(const COALObject& object, const char* name, std::optional<CCIMObjectPath>& field);
// Bytes read as a list, apart from the single uint8 overload: the two field types share no
// conversion that could mix them up.
void readInto(const COALObject& object, const char* name, std::optional<std::vector<std::uint8_t>>& field);
void readInto(const COALObject& object, const char* name, std::optional<std::vector<std::uint64_t>>& field);
void readInto(const COALObject& object, const char* name, std::optional<std::vector<std::int32_t>>& field);

using Uint16Map = std::string (*)(std::uint16_t);
using Uint32Map = std::string (*)(std::uint32_t);
using Uint8Map = std::string (*)(std::uint8_t);

// The text fields as mapValue, mapValues and mapValueOrOther give them
// (cim/core/SnapshotTexts.h).
void mapInto(const std::optional<std::uint16_t>& value, std::optional<std::string>& text, Uint16Map map);
void mapInto(const std::optional<std::uint32_t>& value, std::optional<std::string>& text, Uint32Map map);
void mapInto(const std::optional<std::uint8_t>& value, std::optional<std::string>& text, Uint8Map map);
void mapInto(const std::optional<std::vector<std::uint16_t>>& values, std::optional<std::vector<std::string>>& texts,
             Uint16Map map);
// The form mapRow uses when a row has a companion field. Lists and 8-bit values have no such
// overload, in step with the SnapshotText constructors that take no `o`.
void mapInto(const std::optional<std::uint16_t>& value, const std::optional<std::string>& other,
             std::optional<std::string>& text, Uint16Map map);
void mapInto(const std::optional<std::uint32_t>& value, const std::optional<std::string>& other,
             std::optional<std::string>& text, Uint32Map map);

// One property of a Record: its name and its field, of any type a table names.
template <class Record>
struct SnapshotRead {
    // A pointer to a data member says which field of Record is meant, not where one lies in
    // memory, so one table serves all objects of that record type.
    template <class T>
    using Field = std::optional<T> Record::*;

    // Tells which member of Pointer a row has set. A new field type needs an enumerator here, a
    // member of Pointer, a constructor, a case in readRow and a readInto overload; the order of
    // the enumerators carries no meaning.
    enum class Kind { String, Strings, Uint8, Sint32, Real32, Uint16, Uint16s, Uint32, Uint32s, Uint64, Boolean, DateTime, Reference,
                      Sint16, Sint16s, Uint8s, Uint64s, Sint32s };
    // One row names one field, so the pointers share storage. Reading a member other than the one
    // the constructor set is undefined, which is why `kind` must be looked at first.
    union Pointer {
        Field<std::string> string;
        Field<std::vector<std::string>> strings;
        Field<std::uint16_t> uint16;
        Field<std::vector<std::uint16_t>> uint16s;
        Field<std::uint8_t> uint8;
        Field<std::int32_t> sint32;
        Field<std::int16_t> sint16;
        Field<std::vector<std::int16_t>> sint16s;
        Field<float> real32;
        Field<std::uint32_t> uint32;
        Field<std::vector<std::uint32_t>> uint32s;
        Field<std::uint64_t> uint64;
        Field<bool> boolean;
        Field<CCIMDateTime> dateTime;
        Field<CCIMObjectPath> reference;
        Field<std::vector<std::uint8_t>> uint8s;
        Field<std::vector<std::uint64_t>> uint64s;
        Field<std::vector<std::int32_t>> sint32s;
    };

    // Pointers to fields of different types do not convert into each other, so the field given
    // selects one constructor, which sets `kind` and the union member together. The constructors
    // are not explicit, so a table row can be written as a plain {name, field} pair, and constexpr
    // lets the table be built at compile time.
    constexpr SnapshotRead(const char* n, Field<std::string> f) : name(n), kind(Kind::String), field{.string = f} {}
    constexpr SnapshotRead(const char* n, Field<std::vector<std::string>> f)
        : name(n), kind(Kind::Strings), field{.strings = f} {}
    // For example, with a field `std::optional<std::uint16_t> state` in a record R, the row
    // {"State", &R::state} lands here: `kind` becomes Uint16 and field.uint16 is set. readRow then
    // takes its Uint16 case and calls the readInto that asks for readUint16Property("State").
    constexpr SnapshotRead(const char* n, Field<std::uint16_t> f) : name(n), kind(Kind::Uint16), field{.uint16 = f} {}
    constexpr SnapshotRead(const char* n, Field<std::vector<std::uint16_t>> f)
        : name(n), kind(Kind::Uint16s), field{.uint16s = f} {}
    constexpr SnapshotRead(const char* n, Field<std::uint8_t> f) : name(n), kind(Kind::Uint8), field{.uint8 = f} {}
    constexpr SnapshotRead(const char* n, Field<std::int32_t> f) : name(n), kind(Kind::Sint32), field{.sint32 = f} {}
    constexpr SnapshotRead(const char* n, Field<std::int16_t> f) : name(n), kind(Kind::Sint16), field{.sint16 = f} {}
    constexpr SnapshotRead(const char* n, Field<std::vector<std::int16_t>> f)
        : name(n), kind(Kind::Sint16s), field{.sint16s = f} {}
    constexpr SnapshotRead(const char* n, Field<float> f) : name(n), kind(Kind::Real32), field{.real32 = f} {}
    constexpr SnapshotRead(const char* n, Field<std::uint32_t> f) : name(n), kind(Kind::Uint32), field{.uint32 = f} {}
    constexpr SnapshotRead(const char* n, Field<std::vector<std::uint32_t>> f)
        : name(n), kind(Kind::Uint32s), field{.uint32s = f} {}
    constexpr SnapshotRead(const char* n, Field<std::uint64_t> f) : name(n), kind(Kind::Uint64), field{.uint64 = f} {}
    constexpr SnapshotRead(const char* n, Field<bool> f) : name(n), kind(Kind::Boolean), field{.boolean = f} {}
    constexpr SnapshotRead(const char* n, Field<CCIMDateTime> f)
        : name(n), kind(Kind::DateTime), field{.dateTime = f} {}
    constexpr SnapshotRead(const char* n, Field<CCIMObjectPath> f)
        : name(n), kind(Kind::Reference), field{.reference = f} {}
    // The enumerator and the designated member must name the same type. A mismatched pair would
    // still compile, and readRow would then read a union member that was not set.
    constexpr SnapshotRead(const char* n, Field<std::vector<std::uint8_t>> f)
        : name(n), kind(Kind::Uint8s), field{.uint8s = f} {}
    constexpr SnapshotRead(const char* n, Field<std::vector<std::uint64_t>> f)
        : name(n), kind(Kind::Uint64s), field{.uint64s = f} {}
    constexpr SnapshotRead(const char* n, Field<std::vector<std::int32_t>> f)
        : name(n), kind(Kind::Sint32s), field{.sint32s = f} {}

    // Only the pointer is kept: the characters must live as long as the table, as those of a
    // string literal do.
    const char* name;
    Kind kind;
    Pointer field;
};

// The text field of a value-mapped property: from the value alone, or the
// companion "Other..." text for the value 1 when `other` is given.
template <class Record>
struct SnapshotText {
    // The pointers of this type are kept side by side rather than in a union, since a row needs
    // several at once: the value, its text and perhaps a companion.
    template <class T>
    using Field = std::optional<T> Record::*;

    enum class Kind { Uint16, Uint32, Uint16s, Uint8 };

    // Leaving out `o` gives a null member pointer, which mapRow takes as no companion. The text
    // comes before the companion here, while mapInto takes them the other way round; both have the
    // same type, so the compiler does not catch a swap.
    constexpr SnapshotText(Field<std::uint16_t> v, Field<std::string> t, Uint16Map m, Field<std::string> o = nullptr)
        : kind(Kind::Uint16), uint16(v), uint32(nullptr), uint16s(nullptr), text(t), texts(nullptr), other(o),
          map16(m), map32(nullptr)
    {
    }
    constexpr SnapshotText(Field<std::uint32_t> v, Field<std::string> t, Uint32Map m, Field<std::string> o = nullptr)
        : kind(Kind::Uint32), uint16(nullptr), uint32(v), uint16s(nullptr), text(t), texts(nullptr), other(o),
          map16(nullptr), map32(m)
    {
    }
    // The form for lists: it sets `texts` and leaves `text` null, so such a row may only be
    // handled by the Uint16s case.
    constexpr SnapshotText(Field<std::vector<std::uint16_t>> v, Field<std::vector<std::string>> t, Uint16Map m)
        : kind(Kind::Uint16s), uint16(nullptr), uint32(nullptr), uint16s(v), text(nullptr), texts(t), other(nullptr),
          map16(m), map32(nullptr)
    {
    }

    // `uint8` and `map8` stand last in the initializer list because members are initialized in the
    // order of their declaration.
    constexpr SnapshotText(Field<std::uint8_t> v, Field<std::string> t, Uint8Map m)
        : kind(Kind::Uint8), uint16(nullptr), uint32(nullptr), uint16s(nullptr), text(t), texts(nullptr),
          other(nullptr), map16(nullptr), map32(nullptr), uint8(v), map8(m)
    {
    }

    Kind kind;
    Field<std::uint16_t> uint16;
    Field<std::uint32_t> uint32;
    Field<std::vector<std::uint16_t>> uint16s;
    Field<std::string> text;
    Field<std::vector<std::string>> texts;
    // Null when the row has no companion. A pointer to the first field of a record is not null, so
    // the test in mapRow holds wherever the field stands.
    Field<std::string> other;
    // Serves both the Uint16 and the Uint16s kind. Being a plain function pointer, it takes a
    // function or a lambda without captures, not one that captures.
    Uint16Map map16;
    Uint32Map map32;
    // These defaults cover the constructors that do not mention the two members; the 8-bit one
    // overrides them.
    Field<std::uint8_t> uint8 = nullptr;
    Uint8Map map8 = nullptr;
};

// Turns the run-time `kind` back into a static type: each case names a field of one type, and
// overload resolution then finds the matching readInto.
template <class Record>
void readRow(const COALObject& object, const SnapshotRead<Record>& row, Record& record)
{
    using Kind = typename SnapshotRead<Record>::Kind;
    const auto& f = row.field;
    // There is no default: a Kind without a case would reach the end of the function and leave its
    // field unread, with no error at run time.
    switch (row.kind) {
    // Member access binds tighter than `.*`, so this is record.*(f.string): the pointer is taken
    // from the union first and then applied to the record.
    case Kind::String: return readInto(object, row.name, record.*f.string);
    case Kind::Strings: return readInto(object, row.name, record.*f.strings);
    case Kind::Uint16: return readInto(object, row.name, record.*f.uint16);
    case Kind::Uint16s: return readInto(object, row.name, record.*f.uint16s);
    case Kind::Uint8: return readInto(object, row.name, record.*f.uint8);
    case Kind::Sint32: return readInto(object, row.name, record.*f.sint32);
    case Kind::Sint16: return readInto(object, row.name, record.*f.sint16);
    case Kind::Sint16s: return readInto(object, row.name, record.*f.sint16s);
    case Kind::Real32: return readInto(object, row.name, record.*f.real32);
    case Kind::Uint32: return readInto(object, row.name, record.*f.uint32);
    case Kind::Uint32s: return readInto(object, row.name, record.*f.uint32s);
    case Kind::Uint64: return readInto(object, row.name, record.*f.uint64);
    case Kind::Boolean: return readInto(object, row.name, record.*f.boolean);
    case Kind::DateTime: return readInto(object, row.name, record.*f.dateTime);
    case Kind::Reference: return readInto(object, row.name, record.*f.reference);
    case Kind::Uint8s: return readInto(object, row.name, record.*f.uint8s);
    case Kind::Uint64s: return readInto(object, row.name, record.*f.uint64s);
    case Kind::Sint32s: return readInto(object, row.name, record.*f.sint32s);
    }
}

// Works within the record alone: value and companion come from fields already filled, so the
// object is not read again.
template <class Record>
void mapRow(const SnapshotText<Record>& row, Record& record)
{
    using Kind = typename SnapshotText<Record>::Kind;
    switch (row.kind) {
    case Kind::Uint16:
        // Both branches are void calls that differ in the overload chosen. The test comes first
        // because applying a null member pointer to the record would be undefined.
        return row.other ? mapInto(record.*row.uint16, record.*row.other, record.*row.text, row.map16)
                         : mapInto(record.*row.uint16, record.*row.text, row.map16);
    case Kind::Uint32:
        return row.other ? mapInto(record.*row.uint32, record.*row.other, record.*row.text, row.map32)
                         : mapInto(record.*row.uint32, record.*row.text, row.map32);
    case Kind::Uint16s: return mapInto(record.*row.uint16s, record.*row.texts, row.map16);
    case Kind::Uint8: return mapInto(record.*row.uint8, record.*row.text, row.map8);
    }
}

// Reads every row, then derives every text: a text only needs the values.
template <class Record>
void fillSnapshotRows(const COALObject& object, Record& record, std::span<const SnapshotRead<Record>> reads,
                      std::span<const SnapshotText<Record>> texts)
{
    // Rows run in table order, so if two name the same field the later result stays. An exception
    // from a read ends the fill: fields read before it keep their new values, later rows stay
    // unread and no text is derived.
    for (const auto& row : reads) {
        readRow(object, row, record);
    }
    // A second loop, so that a value and its companion may stand anywhere in `reads`. Mapped in
    // the first loop, a text could be made from what its field held before the fill. A value that
    // no read row names is mapped as the caller left it.
    for (const auto& row : texts) {
        mapRow(row, record);
    }
}

}  // namespace pelk
