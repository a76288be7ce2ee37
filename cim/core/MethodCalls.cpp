// The generic method call, argument builders and the job wait.
#include "cim/core/MethodCalls.h"

#include "cim/core/SameInstance.h"
#include "cim/core/SecondaryRead.h"
#include "cim/core/WaitReads.h"
#include "cim/core/classes/CIM_ConcreteJob.h"
#include "platform/Clock.h"
#include "wsman/CIMArrayBuilders.h"
#include "wsman/PelkError.h"
#include "wsman/ValueErrors.h"
#include "wsman/cmpi/CMPIArgs.h"
#include "wsman/cmpi/CMPIInstance.h"
#include "wsman/cmpi/CMPIObjectPath.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <type_traits>
#include <utility>

namespace pelk {

namespace {

constexpr auto kJobPollInterval = std::chrono::seconds(20);
// The first state at which a job has ended (7 Completed, 8 Terminated, ...).
constexpr std::uint16_t kFirstFinalJobState = 7;


// Adds the value made by `make` unless the caller leaves the name out; the
// value is only made when it is sent.
template <class Make>
bool addUnlessLeftOut(CCIMArgument& arguments, const std::string& name, const std::vector<std::string>& leaveOut,
                      Make make)
{
    if (leftOut(leaveOut, name)) {
        return false;
    }
    arguments.addArg(name, make());
    return true;
}

template <class T>
CCIMData nativeValue(T CMPIValue::*member, std::type_identity_t<T> value, CMPIType type)
{
    CMPIValue native;
    native.*member = value;
    return CCIMData(native, type, false);
}

// The instance a "Job" output names: its own clone for an embedded instance,
// a client-side instance of the path for a reference.
CCIMInstance outputInstance(const CMPIData& data)
{
    if (data.value.dataPtr == nullptr) {
        throw EInvalidValueObject(data.type);
    }
    CMPIStatus rc;
    switch (data.type) {
    case CMPI_instance: {
        auto copy = data.value.inst->clone(&rc);
        checkStatus(rc);
        return CCIMInstance(copy.release(), true);
    }
    case CMPI_ref: {
        auto copy = data.value.ref->clone(&rc);
        checkStatus(rc);
        return CCIMInstance(CCIMObjectPath(copy.release(), true));
    }
    default:
        throw EInvalidValueObject(data.type);
    }
}

// An output argument read by `convert`; nothing when the call gave no
// outputs, the argument is missing or it does not convert.
template <class Convert>
auto readOutput(const CCIMArgument& out, const std::string& name, Convert convert)
    -> std::optional<decltype(convert(std::declval<const CMPIData&>()))>
{
    try {
        if (out.native() == nullptr) {
            return std::nullopt;
        }
        CMPIStatus rc;
        CMPIData data = out.native()->getArg(name.c_str(), &rc);
        checkStatus(rc);
        return convert(data);
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

bool leftOut(const std::vector<std::string>& leaveOut, const std::string& name)
{
    return std::find(leaveOut.begin(), leaveOut.end(), name) != leaveOut.end();
}

std::uint32_t invokeMethod(IClient* client, const CCIMObjectPath& path, const std::string& method,
                           const CCIMArgument& in, CCIMArgument* out)
{
    // A method may change the system: never on what a failed read left out.
    raiseUnreportedFailure();
    CCIMArgument scratch;
    CCIMPropertyValue result = client->invokeMethod(namedInstancePath(path), method, in, out != nullptr ? out : &scratch);
    return result.validData().asUint32();
}

bool addUint16Arg(CCIMArgument& arguments, const std::string& name, std::uint16_t value,
                  const std::vector<std::string>& leaveOut)
{
    return addUnlessLeftOut(arguments, name, leaveOut,
                            [&] { return nativeValue(&CMPIValue::uint16, value, CMPI_uint16); });
}

bool addDateTimeArg(CCIMArgument& arguments, const std::string& name, const CCIMDateTime& value,
                    const std::vector<std::string>& leaveOut)
{
    return addUnlessLeftOut(arguments, name, leaveOut,
                            [&] { return nativeValue(&CMPIValue::dateTime, value.native(), CMPI_dateTime); });
}

bool addStringArg(CCIMArgument& arguments, const std::string& name, const std::string& value,
                  const std::vector<std::string>& leaveOut)
{
    return addUnlessLeftOut(arguments, name, leaveOut, [&] { return CCIMData::fromString(value); });
}

bool addBoolArg(CCIMArgument& arguments, const std::string& name, bool value,
                const std::vector<std::string>& leaveOut)
{
    return addUnlessLeftOut(arguments, name, leaveOut,
                            [&] { return nativeValue(&CMPIValue::boolean, value ? 1 : 0, CMPI_boolean); });
}

bool addUint32Arg(CCIMArgument& arguments, const std::string& name, std::uint32_t value,
                  const std::vector<std::string>& leaveOut)
{
    return addUnlessLeftOut(arguments, name, leaveOut,
                            [&] { return nativeValue(&CMPIValue::uint32, value, CMPI_uint32); });
}

bool addStringArrayArg(CCIMArgument& arguments, const std::string& name, const std::vector<std::string>& values,
                       const std::vector<std::string>& leaveOut)
{
    return addUnlessLeftOut(arguments, name, leaveOut, [&] { return CCIMData::fromArray(makeStringArray(values)); });
}

bool addReferenceArg(CCIMArgument& arguments, const std::string& name, const CCIMObjectPath& path,
                     const std::vector<std::string>& leaveOut)
{
    return addUnlessLeftOut(arguments, name, leaveOut, [&] { return CCIMData::fromObjectPath(path); });
}

bool addUint64Arg(CCIMArgument& arguments, const std::string& name, std::uint64_t value,
                  const std::vector<std::string>& leaveOut)
{
    return addUnlessLeftOut(arguments, name, leaveOut,
                            [&] { return nativeValue(&CMPIValue::uint64, value, CMPI_uint64); });
}

void addArgs(CCIMArgument& arguments, const std::vector<MethodArgument>& extra)
{
    for (const MethodArgument& argument : extra) {
        arguments.addArg(argument.name, argument.value);
    }
}

std::optional<CCIMInstance> readInstanceOutput(const CCIMArgument& out, const std::string& name)
{
    return readOutput(out, name, [](const CMPIData& data) {
        CCIMPropertyValue(data, false).validData();
        return outputInstance(data);
    });
}

std::optional<std::uint32_t> readUint32Output(const CCIMArgument& out, const std::string& name)
{
    return readOutput(out, name,
                      [](const CMPIData& data) { return CCIMPropertyValue(data, false).validData().asUint32(); });
}

std::optional<std::uint64_t> readUint64Output(const CCIMArgument& out, const std::string& name)
{
    return readOutput(out, name,
                      [](const CMPIData& data) { return CCIMPropertyValue(data, false).validData().asUint64(); });
}

bool getUint8ArrayArg(const CCIMArgument& out, const std::string& name, std::vector<std::uint8_t>& bytes)
{
    try {
        if (out.native() == nullptr) {
            return false;
        }
        CMPIStatus rc;
        CMPIData data = out.native()->getArg(name.c_str(), &rc);
        checkStatus(rc);
        bytes = CCIMPropertyValue(data, false).validData().asUint8Vector();
        return true;
    } catch (...) {
        return false;
    }
}

bool readJobOutput(const CCIMArgument& out, COALObject& job)
{
    std::optional<CCIMInstance> instance = readInstanceOutput(out, "Job");
    if (!instance) {
        return false;
    }
    job = CIM_ConcreteJob(std::move(*instance));
    return true;
}

void waitForJob(COALObject* job)
{
    if (job == nullptr) {
        return;
    }
    // The change is made already: a read of its job that failed is read
    // again at the next poll rather than end the change unknown at once.
    WaitReads reads;
    for (int poll = 0; poll < kJobPolls; ++poll) {
        bool ended = false;
        reads.poll(
            [&] {
                job->refresh();
                ended = job->getUint16Property("JobState") >= kFirstFinalJobState;
            },
            [](const std::exception&) {});
        if (ended) {
            return;
        }
        platform::clock().sleepFor(kJobPollInterval);
    }
    if (!reads.lastFailed()) {
        return;
    }
    try {
        reads.raiseLastFailure();
    } catch (const std::exception& error) {
        // Even a fault that answered the read says nothing of the change.
        if (failedWithoutChange(error)) {
            throw EJobNotRead(error.what());
        }
        throw;
    }
}

}  // namespace pelk
