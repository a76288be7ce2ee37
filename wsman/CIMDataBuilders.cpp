// Owned CIM values for writes and method arguments: references, arrays and
// the arrays of strings and paths they are made from.
#include "wsman/CIMArrayBuilders.h"
#include "wsman/CIMData.h"
#include "wsman/PelkError.h"
#include "wsman/cmpi/CMPIArray.h"
#include "wsman/cmpi/CMPIInstance.h"
#include "wsman/cmpi/CMPIObjectPath.h"

namespace pelk {

namespace {

[[noreturn]] void failNative() { throw ECIMError(CMPIStatus{CMPI_RC_ERR_FAILED, std::nullopt}); }

void setElement(CCIMArray& array, CMPICount index, const CCIMData& value)
{
    checkStatus(array.array()->setElementAt(index, value.valuePtr(), value.getType()));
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
    CMPIType elementType = copy->getSimpleType(&rc);
    checkStatus(rc);
    CMPIValue value;
    value.array = copy.release();
    return CCIMData(value, static_cast<CMPIType>(elementType | CMPI_ARRAY), true);
}

CCIMData CCIMData::fromObjectPaths(const std::vector<CCIMObjectPath>& paths)
{
    return fromArray(makeReferenceArray(paths));
}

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
        setElement(array, i, CCIMData::fromObjectPath(paths[i]));
    }
    return array;
}

CCIMArray makeInstanceArray(const std::vector<CCIMInstance>& instances)
{
    CCIMArray array = newCMPIArray(CMPI_instance, static_cast<CMPICount>(instances.size()));
    for (CMPICount i = 0; i < instances.size(); ++i) {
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
