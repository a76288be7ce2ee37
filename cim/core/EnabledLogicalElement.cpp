// State changes of enabled logical elements: RequestStateChange with its job
// wait, and the states an element's capabilities accept.
#include "cim/core/Associations.h"
#include "cim/core/ValueMaps.h"
#include "cim/core/classes/CIM_ConcreteJob.h"
#include "cim/core/classes/CIM_EnabledLogicalElement.h"
#include "cim/core/classes/CIM_EnabledLogicalElementCapabilities.h"

namespace pelk {

namespace {

constexpr std::uint32_t kJobStarted = 4096;
const char* const kRequestStateChange = "RequestStateChange";

}  // namespace

std::uint32_t CIM_EnabledLogicalElement::invokeRequestStateChange(std::uint16_t requestedState, COALObject* job,
                                                                  const CCIMDateTime& timeoutPeriod,
                                                                  const std::vector<std::string>& leaveOut,
                                                                  const std::vector<MethodArgument>& extra)
{
    CCIMArgument in;
    CCIMArgument out;
    addUint16Arg(in, "RequestedState", requestedState, leaveOut);
    addDateTimeArg(in, "TimeoutPeriod", timeoutPeriod, leaveOut);
    addArgs(in, extra);
    const std::uint32_t result = invokeMethod(getClient(), getObjectPath(), kRequestStateChange, in, &out);
    // Without a usable "Job" output there is nothing to wait for: the answer
    // stays as the system gave it.
    const bool jobRead = job != nullptr && readJobOutput(out, *job);
    if (jobRead && result == kJobStarted) {
        job->initialize(getClient());
        waitForJob(job);
    }
    return result;
}

std::uint32_t CIM_EnabledLogicalElement::requestStateChange(std::uint16_t requestedState)
{
    CIM_ConcreteJob job(CCIMInstance(nullptr, false));
    const std::uint32_t result = invokeRequestStateChange(requestedState, &job, CCIMDateTime(), {"TimeoutPeriod"}, {});
    if (result != kJobStarted || job.instance().native() == nullptr) {
        return result;
    }
    return job.getUint16Property("JobState") == kJobStateCompleted ? 0 : result;
}

std::vector<std::uint16_t> CIM_EnabledLogicalElement::getRequestedStatesSupported()
{
    IClient* client = getClient();
    CIMEnumerationCursor cursor = getEnabledLogicalElementCapabilities(client, *this, {"RequestedStatesSupported"});
    if (cursor.isEnd()) {
        return {};
    }
    return getEnabledLogicalElementCapabilities(cursor).getUint16ArrayProperty("RequestedStatesSupported");
}

std::vector<std::string> CIM_EnabledLogicalElement::getRequestedStatesSupportedText()
{
    std::vector<std::string> texts;
    for (std::uint16_t state : getRequestedStatesSupported()) {
        texts.push_back(requestedStateSupportedText(state));
    }
    return texts;
}

bool CIM_EnabledLogicalElement::hasRequestedStatesSupported() { return !getRequestedStatesSupported().empty(); }

std::string CIM_EnabledLogicalElement::getResultText(std::uint32_t returnValue)
{
    return requestStateChangeResultText(returnValue);
}

}  // namespace pelk
