// Plain data of our native CIM value objects: type codes, value states,
// status codes, the value union and the data and status records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pelk {

class CMPIString;
class CMPIDateTime;
class CMPIObjectPath;
class CMPIInstance;
class CMPIArgs;
class CMPIArray;
class CMPIEnumeration;

using CMPIType = std::uint16_t;
using CMPIValueState = std::uint16_t;
using CMPIrc = int;
using CMPICount = std::uint32_t;
using CMPIBoolean = std::uint8_t;
using CMPIChar16 = std::uint16_t;

// Type codes of the CMPI standard.
inline constexpr CMPIType CMPI_null = 0;
inline constexpr CMPIType CMPI_boolean = 2;
inline constexpr CMPIType CMPI_char16 = 3;
inline constexpr CMPIType CMPI_real32 = 8;
inline constexpr CMPIType CMPI_real64 = 12;
inline constexpr CMPIType CMPI_uint8 = 0x80;
inline constexpr CMPIType CMPI_uint16 = 0x90;
inline constexpr CMPIType CMPI_uint32 = 0xA0;
inline constexpr CMPIType CMPI_uint64 = 0xB0;
inline constexpr CMPIType CMPI_sint8 = 0xC0;
inline constexpr CMPIType CMPI_sint16 = 0xD0;
inline constexpr CMPIType CMPI_sint32 = 0xE0;
inline constexpr CMPIType CMPI_sint64 = 0xF0;
inline constexpr CMPIType CMPI_instance = 0x1000;
inline constexpr CMPIType CMPI_ref = 0x1100;
inline constexpr CMPIType CMPI_args = 0x1200;
inline constexpr CMPIType CMPI_class = 0x1300;
inline constexpr CMPIType CMPI_filter = 0x1400;
inline constexpr CMPIType CMPI_enumeration = 0x1500;
inline constexpr CMPIType CMPI_string = 0x1600;
inline constexpr CMPIType CMPI_chars = 0x1700;
inline constexpr CMPIType CMPI_dateTime = 0x1800;
inline constexpr CMPIType CMPI_ptr = 0x1900;
inline constexpr CMPIType CMPI_charsptr = 0x1A00;
inline constexpr CMPIType CMPI_ENC = 0x1000;
inline constexpr CMPIType CMPI_ARRAY = 0x2000;

// Value states of the CMPI standard.
inline constexpr CMPIValueState CMPI_goodValue = 0;
inline constexpr CMPIValueState CMPI_nullValue = 0x100;
inline constexpr CMPIValueState CMPI_keyValue = 0x200;
inline constexpr CMPIValueState CMPI_notFound = 0x400;
inline constexpr CMPIValueState CMPI_badValue = 0x8000;

// Status codes of the CMPI standard, then the client's own.
inline constexpr CMPIrc CMPI_RC_OK = 0;
inline constexpr CMPIrc CMPI_RC_ERR_FAILED = 1;
inline constexpr CMPIrc CMPI_RC_ERR_ACCESS_DENIED = 2;
inline constexpr CMPIrc CMPI_RC_ERR_INVALID_NAMESPACE = 3;
inline constexpr CMPIrc CMPI_RC_ERR_INVALID_PARAMETER = 4;
inline constexpr CMPIrc CMPI_RC_ERR_INVALID_CLASS = 5;
inline constexpr CMPIrc CMPI_RC_ERR_NOT_FOUND = 6;
inline constexpr CMPIrc CMPI_RC_ERR_NOT_SUPPORTED = 7;
inline constexpr CMPIrc CMPI_RC_ERR_CLASS_HAS_CHILDREN = 8;
inline constexpr CMPIrc CMPI_RC_ERR_CLASS_HAS_INSTANCES = 9;
inline constexpr CMPIrc CMPI_RC_ERR_INVALID_SUPERCLASS = 10;
inline constexpr CMPIrc CMPI_RC_ERR_ALREADY_EXISTS = 11;
inline constexpr CMPIrc CMPI_RC_ERR_NO_SUCH_PROPERTY = 12;
inline constexpr CMPIrc CMPI_RC_ERR_TYPE_MISMATCH = 13;
inline constexpr CMPIrc CMPI_RC_ERR_QUERY_LANGUAGE_NOT_SUPPORTED = 14;
inline constexpr CMPIrc CMPI_RC_ERR_INVALID_QUERY = 15;
inline constexpr CMPIrc CMPI_RC_ERR_METHOD_NOT_AVAILABLE = 16;
inline constexpr CMPIrc CMPI_RC_ERR_METHOD_NOT_FOUND = 17;
inline constexpr CMPIrc CMPI_RC_ERR_UNSUPPORTED_FEATURE = 18;
inline constexpr CMPIrc CMPI_RC_EXCHANGE_FAILED = 300;
inline constexpr CMPIrc CMPI_RC_OPERATION_NOT_SUPPORTED = 301;
inline constexpr CMPIrc CMPI_RC_INVALID_PORT = 302;
// An association computed on the client met a reference that names no
// instance; the message says of which class.
inline constexpr CMPIrc CMPI_RC_REFERENCE_UNNAMED = 303;

// One CIM value. For the encapsulated types and arrays it holds the native
// object; whether that object is owned is up to whoever holds the value.
// The first member spans the whole union so that a fresh value reads as zero.
union CMPIValue {
    std::uint64_t uint64 = 0;
    CMPIBoolean boolean;
    CMPIChar16 char16;
    std::uint8_t uint8;
    std::uint16_t uint16;
    std::uint32_t uint32;
    std::int8_t sint8;
    std::int16_t sint16;
    std::int32_t sint32;
    std::int64_t sint64;
    float real32;
    double real64;
    CMPIInstance* inst;
    CMPIObjectPath* ref;
    CMPIArgs* args;
    CMPIEnumeration* Enum;
    CMPIArray* array;
    CMPIString* string;
    const char* chars;
    CMPIDateTime* dateTime;
    void* dataPtr;
};
static_assert(sizeof(CMPIValue) == sizeof(std::uint64_t));

struct CMPIData {
    CMPIType type = CMPI_null;
    CMPIValueState state = CMPI_nullValue;
    CMPIValue value;
};

// Outcome of a native call. The message is held by value: nobody has to
// release it and an absent message stays distinct from an empty one.
struct CMPIStatus {
    CMPIrc rc = CMPI_RC_OK;
    std::optional<std::string> msg;
    // What the peer said beyond code and message (a fault's reason), or why
    // its reply could not be read: for the verbose report only, since
    // callers match on the message.
    std::optional<std::string> detail{};
    // For status 300: the system answered, but what it sent could not be
    // used (a reply that cannot be read, an enumeration stopped for making
    // no progress), so the connection itself still works. False when no
    // answer came at all.
    bool answered = false;
};

// Encapsulated codes have the 0x1000 bit; arrays are tested first.
inline bool isArrayType(CMPIType type) { return (type & CMPI_ARRAY) != 0; }
inline bool isEncapsulatedType(CMPIType type) { return (type & CMPI_ENC) != 0; }

// A state is usable when no bit other than the key bit is set.
inline bool isUsableState(CMPIValueState state) { return (state & ~CMPI_keyValue) == 0; }

// Writes the status of a native call into `rc` when the caller asked for it.
inline void setStatus(CMPIStatus* rc, CMPIrc code, std::optional<std::string> msg = std::nullopt)
{
    if (rc != nullptr) {
        rc->rc = code;
        rc->msg = std::move(msg);
    }
}

// Records whether the system answered the exchange a status 300 reports.
inline void markAnswered(CMPIStatus* rc, bool answered)
{
    if (rc != nullptr) {
        rc->answered = answered;
    }
}

inline void setStatus(CMPIStatus* rc, const CMPIStatus& status)
{
    if (rc != nullptr) {
        *rc = status;
    }
}

}  // namespace pelk
