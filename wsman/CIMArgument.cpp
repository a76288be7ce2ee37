// Shared handle of a native argument list.
#include "wsman/CIMArgument.h"

#include "wsman/PelkError.h"

namespace pelk {

std::shared_ptr<CMPIArgs> make_cmpi_args_ptr(CMPIArgs* args, bool owns)
{
    if (owns) {
        return std::shared_ptr<CMPIArgs>(args, CMPIReleaser());
    }
    // The empty deleter leaves a borrowed list to its owner.
    return std::shared_ptr<CMPIArgs>(args, [](CMPIArgs*) {});
}

std::shared_ptr<CMPIArgs> make_cmpi_args_ptr()
{
    CMPIStatus rc;
    CMPIPtr<CMPIArgs> args = CMNewArgs(&rc);
    checkStatus(rc);
    // release gives up the only other claim on the list, so it is freed once.
    return make_cmpi_args_ptr(args.release(), true);
}

CCIMArgument::CCIMArgument() : CCIMArgument(make_cmpi_args_ptr()) {}

CCIMArgument::CCIMArgument(std::shared_ptr<CMPIArgs> args) : impl_(std::make_shared<Impl>(Impl{std::move(args)}))
{
}

// A handle around a null list raises ECIMError before the native call. An empty value is passed as
// a null pointer with type CMPI_null.
void CCIMArgument::addArg(const std::string& name, CCIMData value)
{
    if (native() == nullptr) {
        throw ECIMError(CMPIStatus{CMPI_RC_ERR_FAILED, std::nullopt});
    }
    checkStatus(native()->addArg(name.c_str(), value.valuePtr(), value.getType()));
}

CMPICount CCIMArgument::getArgCount() const
{
    if (native() == nullptr) {
        throw ECIMError(CMPIStatus{CMPI_RC_ERR_FAILED, std::nullopt});
    }
    CMPIStatus rc;
    CMPICount count = native()->getArgCount(&rc);
    checkStatus(rc);
    return count;
}

CCIMPropertyValue CCIMArgument::getArgAt(CMPICount index, std::string& name) const
{
    if (native() == nullptr) {
        throw ECIMError(CMPIStatus{CMPI_RC_ERR_FAILED, std::nullopt});
    }
    CMPIStatus rc;
    std::string argName;
    CMPIData data = native()->getArgAt(index, &argName, &rc);
    checkStatus(rc);
    // The caller's name is set only after the status check, so a failed read leaves it unchanged.
    name = argName;
    // With releasable false the value never frees the list's object, so it must not outlive the
    // list.
    return CCIMPropertyValue(data, false);
}

}  // namespace pelk
