// Owned CIM values for writes and method arguments: references, arrays and
// the arrays of strings, paths and numbers they are made from.
#include "wsman/CIMArrayBuilders.h"
#include "wsman/CIMData.h"
#include "wsman/PelkError.h"
#include "wsman/cmpi/CMPIArray.h"
#include "wsman/cmpi/CMPIInstance.h"
#include "wsman/cmpi/CMPIObjectPath.h"

namespace pelk {

namespace {

// Builds native CIM values that own their data, so they can outlive the handles and vectors they
// came from. The make functions create a native array sized to the input and fill it by index. The
// vector forms of CCIMData pass such an array to fromArray, which clones it and tags the clone
// with its element type. A null native handle raises ECIMError with CMPI_RC_ERR_FAILED.
[[noreturn]] void failNative() { throw ECIMError(CMPIStatus{CMPI_RC_ERR_FAILED, std::nullopt}); }

void setElement(CCIMArray& array, CMPICount index, const CCIMData& value)
{
    checkStatus(array.array()->setElementAt(index, value.valuePtr(), value.getType()));
}

// An array of `type` holding the numbers in order; the partly filled array
// is released when an element is refused.
template <class T>
CCIMArray makeNumberArray(CMPIType type, const std::vector<T>& numbers, T CMPIValue::*member)
{
    CCIMArray array = newCMPIArray(type, static_cast<CMPICount>(numbers.size()));
    for (CMPICount i = 0; i < numbers.size(); ++i) {
        CMPIValue value;
        // The member must be the union field that matches the type code, as CMPI_uint16 goes with
        // &CMPIValue::uint16, since only that code tells the array which field to read.
        value.*member = numbers[i];
        checkStatus(array.array()->setElementAt(i, &value, type));
    }
    return array;
}

}  // namespace

CCIMData CCIMData::fromObjectPath(const CCIMObjectPath& path)
{
    if (path.native() == nullptr) {
        failNative();
    }
    CMPIStatus rc;
    CMPIPtr<CMPIObjectPath> copy = path.native()->clone(&rc);
    checkStatus(rc);
    CMPIValue value;
    value.ref = copy.release();
    return CCIMData(value, CMPI_ref, true);
}

CCIMData CCIMData::fromArray(const CCIMArray& array)
{
    if (array.array() == nullptr) {
        failNative();
    }
    CMPIStatus rc;
    CMPIPtr<CMPIArray> copy = array.array()->clone(&rc);
    checkStatus(rc);
    // The type is read while the smart pointer still holds the clone, so a failure here releases
    // it.
    CMPIType elementType = copy->getSimpleType(&rc);
    checkStatus(rc);
    CMPIValue value;
    value.array = copy.release();
    // The array bit marks the value as a list: a clone with CMPI_uint16 elements gets CMPI_uint16
    // | CMPI_ARRAY, which makes numberList read elements instead of a single value.
    return CCIMData(value, static_cast<CMPIType>(elementType | CMPI_ARRAY), true);
}

CCIMData CCIMData::fromObjectPaths(const std::vector<CCIMObjectPath>& paths)
{
    // The array built here is a temporary that dies with this statement; the returned value holds
    // the clone made by fromArray.
    return fromArray(makeReferenceArray(paths));
}

CCIMData CCIMData::fromUint16Vector(const std::vector<std::uint16_t>& values)
{
    return fromArray(makeUint16CIMArray(values));
}

CCIMData CCIMData::fromBytes(const std::vector<std::uint8_t>& bytes) { return fromArray(makeUint8Array(bytes)); }

CCIMArray makeCIMStringArray(const std::vector<CCIMString>& strings)
{
    CCIMArray array = newCMPIArray(CMPI_string, static_cast<CMPICount>(strings.size()));
    for (CMPICount i = 0; i < strings.size(); ++i) {
        setElement(array, i, CCIMData::fromCIMString(strings[i]));
    }
    return array;
}

CCIMArray makeStringArray(const std::vector<std::string>& texts)
{
    // The owned strings are all made before the array exists, and they stay alive until
    // makeCIMStringArray has set the elements.
    std::vector<CCIMString> strings;
    strings.reserve(texts.size());
    for (const std::string& text : texts) {
        strings.emplace_back(text);
    }
    return makeCIMStringArray(strings);
}

CCIMArray makeReferenceArray(const std::vector<CCIMObjectPath>& paths)
{
    CCIMArray array = newCMPIArray(CMPI_ref, static_cast<CMPICount>(paths.size()));
    for (CMPICount i = 0; i < paths.size(); ++i) {
        // fromObjectPath throws for an empty handle, so one empty path abandons the whole array
        // instead of leaving a gap.
        setElement(array, i, CCIMData::fromObjectPath(paths[i]));
    }
    return array;
}

CCIMArray makeUint16CIMArray(const std::vector<std::uint16_t>& values)
{
    return makeNumberArray(CMPI_uint16, values, &CMPIValue::uint16);
}

CCIMArray makeUint8Array(const std::vector<std::uint8_t>& bytes)
{
    return makeNumberArray(CMPI_uint8, bytes, &CMPIValue::uint8);
}

CCIMArray makeInstanceArray(const std::vector<CCIMInstance>& instances)
{
    CCIMArray array = newCMPIArray(CMPI_instance, static_cast<CMPICount>(instances.size()));
    for (CMPICount i = 0; i < instances.size(); ++i) {
        // Checked here because the raw pointer goes straight into the value, without a CCIMData
        // builder that would reject an empty handle.
        if (instances[i].native() == nullptr) {
            failNative();
        }
        // The array stores its own clone of the borrowed instance.
        CMPIValue value;
        value.inst = instances[i].native();
        checkStatus(array.array()->setElementAt(i, &value, CMPI_instance));
    }
    return array;
}

}  // namespace pelk
