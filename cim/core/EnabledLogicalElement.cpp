// State changes of enabled logical elements: RequestStateChange with its job
// wait, and the states an element's capabilities accept.
#include "cim/core/Associations.h"
#include "cim/core/ValueMaps.h"
#include "cim/core/classes/CIM_ConcreteJob.h"
#include "cim/core/classes/CIM_EnabledLogicalElement.h"
#include "cim/core/classes/CIM_EnabledLogicalElementCapabilities.h"

namespace pelk {

namespace {

const char* const kRequestStateChange = "RequestStateChange";

}  // namespace

std::uint32_t CIM_EnabledLogicalElement::invokeRequestStateChange(std::uint16_t requestedState, COALObject* job,
                                                                  const CCIMDateTime& timeoutPeriod,
                                                                  const std::vector<std::string>& leaveOut,
                                                                  const std::vector<MethodArgument>& extra)
{
    // The job's state is dropped here; a caller that must know how the job ended uses
    // invokeStateChange.
    return invokeStateChange(requestedState, job, timeoutPeriod, leaveOut, extra).result;
}

StateChangeEnd CIM_EnabledLogicalElement::invokeStateChange(
    std::uint16_t requestedState, COALObject* job, const CCIMDateTime& timeoutPeriod,
    const std::vector<std::string>& leaveOut, const std::vector<MethodArgument>& extra)
{
    CCIMArgument in;
    CCIMArgument out;
    addUint16Arg(in, "RequestedState", requestedState, leaveOut);
    addDateTimeArg(in, "TimeoutPeriod", timeoutPeriod, leaveOut);
    // The extra arguments are added without `leaveOut`, which is passed only for the two standard
    // ones.
    addArgs(in, extra);
    // The state held since the element was read: the account's "before".
    const std::optional<std::uint16_t> before = readUint16Property("EnabledState");
    StateChangeEnd end;
    end.result = invokeChange(getClient(), getObjectPath(), kRequestStateChange, in, &out, before);
    // Without a job object nothing is followed: the method returns once the request is answered,
    // and `jobState` keeps its initial value even if a job was started.
    if (job != nullptr) {
        end.jobState = followStartedJob(getClient(), end.result, out, *job, kRequestStateChange);
    }
    return end;
}

std::uint32_t CIM_EnabledLogicalElement::requestStateChange(std::uint16_t requestedState)
{
    // Passing a job, even one built on an empty instance, is what makes invokeStateChange follow
    // the work; it is local, so the caller sees only the combined answer.
    CIM_ConcreteJob job(CCIMInstance(nullptr, false));
    // TimeoutPeriod is named in the leave-out list, so the default date-time only fills the
    // parameter.
    const StateChangeEnd end = invokeStateChange(requestedState, &job, CCIMDateTime(), {"TimeoutPeriod"}, {});
    return jobAnswer(end.result, end.jobState, kRequestStateChange);
}

std::vector<std::uint16_t> CIM_EnabledLogicalElement::getRequestedStatesSupported()
{
    IClient* client = getClient();
    CIMEnumerationCursor cursor = getEnabledLogicalElementCapabilities(client, *this, {"RequestedStatesSupported"});
    // No capabilities element gives an empty list, so callers cannot tell it from one that lists
    // no states.
    if (cursor.isEnd()) {
        return {};
    }
    // Only the element at the cursor's first position is read; further ones are not looked at.
    return getEnabledLogicalElementCapabilities(cursor).getUint16ArrayProperty("RequestedStatesSupported");
}

std::vector<std::string> CIM_EnabledLogicalElement::getRequestedStatesSupportedText()
{
    std::vector<std::string> texts;
    // One text per state in the order received, so positions match the numeric list of the same
    // query.
    for (std::uint16_t state : getRequestedStatesSupported()) {
        texts.push_back(requestedStateSupportedText(state));
    }
    return texts;
}

// Nothing is kept between calls: asking this and then fetching the list runs the capabilities
// query twice.
bool CIM_EnabledLogicalElement::hasRequestedStatesSupported() { return !getRequestedStatesSupported().empty(); }

std::string CIM_EnabledLogicalElement::getResultText(std::uint32_t returnValue)
{
    return requestStateChangeResultText(returnValue);
}

}  // namespace pelk
