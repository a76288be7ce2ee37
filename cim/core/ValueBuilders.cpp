// Owned CIM values of strings, embedded instances and booleans.
#include "cim/core/ValueBuilders.h"

#include "wsman/CIMArrayBuilders.h"
#include "wsman/PelkError.h"
#include "wsman/cmpi/CMPIInstance.h"

namespace pelk {

// Wraps strings, embedded instances and booleans as CCIMData, with arrays going through the wsman
// array builders and a single instance being cloned first, so the caller's own instance is not
// handed over.
CCIMData stringVectorData(const std::vector<std::string>& texts)
{
    return CCIMData::fromArray(makeStringArray(texts));
}

CCIMData instanceData(const CCIMInstance& instance)
{
    if (instance.native() == nullptr) {
        throw ECIMError(CMPIStatus{CMPI_RC_ERR_FAILED, std::nullopt});
    }
    CMPIStatus rc;
    CMPIPtr<CMPIInstance> copy = instance.native()->clone(&rc);
    checkStatus(rc);
    CMPIValue value;
    // Released only after checkStatus has passed, so on a failed clone copy still owns whatever it
    // holds.
    value.inst = copy.release();
    return CCIMData(value, CMPI_instance, true);
}

CCIMData instanceArrayData(const std::vector<CCIMInstance>& instances)
{
    return CCIMData::fromArray(makeInstanceArray(instances));
}

CCIMData boolData(bool value)
{
    CMPIValue data;
    data.boolean = value ? 1 : 0;
    return CCIMData(data, CMPI_boolean, true);
}

}  // namespace pelk
