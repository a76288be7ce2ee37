// Copying and releasing the native object of a value, by type code.
#include "wsman/cmpi/CMPIValueOps.h"

#include "wsman/cmpi/CMPIArgs.h"
#include "wsman/cmpi/CMPIArray.h"
#include "wsman/cmpi/CMPIDateTime.h"
#include "wsman/cmpi/CMPIEnumeration.h"
#include "wsman/cmpi/CMPIInstance.h"
#include "wsman/cmpi/CMPIObjectPath.h"
#include "wsman/cmpi/CMPIString.h"

namespace pelk {

namespace {

// Maps a type code to the union member that holds a native object, and builds cloning and
// releasing on that mapping. Release works through the common base class, while cloning needs the
// concrete class and so has a switch of its own. Arrays are tested before each switch because
// their code carries an extra bit: an array of strings is 0x1600 | 0x2000 = 0x3600, which matches
// no case. The switches must list the same types.
CMPIObject* nativeObject(CMPIType type, const CMPIValue& value)
{
    if (isArrayType(type)) {
        return value.array;
    }
    switch (type) {
    case CMPI_instance: return value.inst;
    case CMPI_ref: return value.ref;
    case CMPI_args: return value.args;
    case CMPI_enumeration: return value.Enum;
    case CMPI_string: return value.string;
    case CMPI_dateTime: return value.dateTime;
    default: return nullptr;
    }
}

template <class T>
T* cloneOf(const T* object, CMPIStatus* rc)
{
    // Ownership passes from the smart pointer to the raw pointer in the union; after a failed
    // clone that pointer is null.
    return object->clone(rc).release();
}

}  // namespace

bool holdsNativeObject(CMPIType type)
{
    if (isArrayType(type)) {
        return true;
    }
    switch (type) {
    case CMPI_instance:
    case CMPI_ref:
    case CMPI_args:
    case CMPI_enumeration:
    case CMPI_string:
    case CMPI_dateTime: return true;
    default: return false;
    }
}

CMPIValue cloneNativeValue(CMPIType type, const CMPIValue& value, CMPIStatus* rc)
{
    setStatus(rc, CMPI_RC_OK);
    if (nativeObject(type, value) == nullptr) {
        // Numbers and borrowed chars pointers are returned as they are; an object type with a null
        // pointer gives a zeroed value.
        return holdsNativeObject(type) ? CMPIValue{} : value;
    }
    CMPIValue copy;
    if (isArrayType(type)) {
        copy.array = cloneOf(value.array, rc);
        return copy;
    }
    switch (type) {
    case CMPI_instance: copy.inst = cloneOf(value.inst, rc); break;
    case CMPI_ref: copy.ref = cloneOf(value.ref, rc); break;
    case CMPI_args: copy.args = cloneOf(value.args, rc); break;
    case CMPI_enumeration: copy.Enum = cloneOf(value.Enum, rc); break;
    case CMPI_string: copy.string = cloneOf(value.string, rc); break;
    case CMPI_dateTime: copy.dateTime = cloneOf(value.dateTime, rc); break;
    default: break;
    }
    return copy;
}

void releaseNativeValue(CMPIType type, CMPIValue& value)
{
    CMPIReleaser()(nativeObject(type, value));
    // Zeroing keeps a second call on the same value from releasing the object again; plain numbers
    // keep their value.
    if (holdsNativeObject(type)) {
        value = CMPIValue{};
    }
}

}  // namespace pelk
