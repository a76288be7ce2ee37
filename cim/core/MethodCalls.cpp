// The generic method call, argument builders and the job wait.
#include "cim/core/MethodCalls.h"

#include "cim/core/ChangeAccount.h"
#include "cim/core/SameInstance.h"
#include "cim/core/SecondaryRead.h"
#include "cim/core/WaitReads.h"
#include "cim/core/classes/CIM_ConcreteJob.h"
#include "platform/Clock.h"
#include "platform/Interruption.h"
#include "wsman/CIMArrayBuilders.h"
#include "wsman/ClientLogStreams.h"
#include "wsman/PelkError.h"
#include "wsman/ValueErrors.h"
#include "wsman/cmpi/CMPIArgs.h"
#include "wsman/cmpi/CMPIInstance.h"
#include "wsman/cmpi/CMPIObjectPath.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <string>
#include <type_traits>
#include <utility>

namespace pelk {

namespace {

constexpr auto kJobPollInterval = std::chrono::seconds(20);
constexpr auto kJobRereadPause = std::chrono::seconds(2);
constexpr int kJobFailedReads = 3;
constexpr auto kJobSettlePause = std::chrono::seconds(1);
constexpr int kJobSettleReads = 30;
// The states in which a job has ended: 7 Completed to 10 Exception.
constexpr std::uint16_t kFirstFinalJobState = 7;
constexpr std::uint16_t kLastFinalJobState = 10;
// The reads whose own time can carry the wait past its last look's time:
// the one before it, and the failed ones in a row from it.
constexpr int kJobReadsPastTheSchedule = kJobFailedReads + 1;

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

std::uint32_t sendMethod(IClient* client, const CCIMObjectPath& path, const std::string& method,
                         const CCIMArgument& in, CCIMArgument* out)
{
    CCIMArgument scratch;
    CCIMPropertyValue result = client->invokeMethod(namedInstancePath(path), method, in, out != nullptr ? out : &scratch);
    return result.validData().asUint32();
}

// The account's entry for a method about to go out: the state it asks for
// is the argument that names one.
ChangeRequest changeRequest(const CCIMObjectPath& path, const std::string& method, const CCIMArgument& in,
                            std::optional<std::uint16_t> before)
{
    ChangeRequest request;
    try {
        request.element = path.getClassName();
        request.path = *path.clone();
    } catch (const std::exception&) {
    }
    request.method = method;
    for (const char* name : {"RequestedState", "PowerState"}) {
        request.requested = readOutput(in, name, [](const CMPIData& data) {
            return CCIMPropertyValue(data, false).validData().asUint16();
        });
        if (request.requested) {
            break;
        }
    }
    request.before = before;
    return request;
}

// The looks of a job's wait. The looks are on a schedule from the wait's
// start: one at once, then one every poll interval, the last one at the
// wait's end (kJobWaitIntervals intervals on), so that a job the system ends
// anywhere within the wait is seen ended; no pause is made that no read
// follows. A read that failed is read again within seconds, a few times in
// a row at most: before the next look is due, and after the last look too,
// so that a lost reply at the wait's end does not pass for a job unread; a
// read slow enough to pass a look's time is followed by the next look still
// ahead. Once a signal has arrived the change is settled rather than left:
// the job is read every second, within a bound (and the same few failed
// reads in a row), and no pause ends early.
class JobWait {
public:
    // `readLimit` bounds each read's exchange: the notice's figure counts it.
    explicit JobWait(std::chrono::seconds readLimit) : start_(platform::clock().now()), readLimit_(readLimit) {}

    // After a read that did not see the job ended: pauses until the next
    // read is due and returns true, or returns false when none is.
    bool pauseForNext(bool lastFailed)
    {
        count(lastFailed);
        // A system that stops answering ends the wait, settling or not.
        if (lastFailed && failedInARow_ >= kJobFailedReads) {
            return false;
        }
        if (!settling_ && platform::interruptSignal() != 0) {
            settling_ = true;
        }
        if (settling_) {
            return settlePause();
        }
        const platform::Clock::TimePoint now = platform::clock().now();
        platform::Clock::TimePoint due = now + kJobRereadPause;
        if (look_ >= kJobWaitIntervals) {
            // The last look's read is read again like any other that failed:
            // the job may have ended within the wait.
            if (!lastFailed) {
                return false;
            }
        } else if (const int next = nextLook(now); !lastFailed || lookTime(next) <= due) {
            due = lookTime(next);
            look_ = next;
        }
        noticeOnce(latestEnd() - now);
        try {
            if (due > now) {
                platform::clock().sleepFor(due - now);
            }
        } catch (const platform::EInterrupted&) {
            // The signal ends the wait's pause, not the wait: the change in
            // the making is settled first.
            settling_ = true;
        }
        return true;
    }

private:
    platform::Clock::TimePoint lookTime(int look) const { return start_ + kJobPollInterval * look; }

    // The latest a read of the wait can be due on its schedule: the last
    // look, and the second reads of its failure.
    platform::Clock::TimePoint waitEnd() const
    {
        return lookTime(kJobWaitIntervals) + kJobRereadPause * (kJobFailedReads - 1);
    }

    // The latest the wait can end: its schedule's end, and the time of the
    // reads that can run past it, each within its exchange's limit.
    platform::Clock::TimePoint latestEnd() const
    {
        return waitEnd() + std::chrono::duration_cast<platform::Clock::Duration>(readLimit_) *
                               kJobReadsPastTheSchedule;
    }

    // The look after the one just made: the next on the schedule, past those
    // whose time a slow read let go by; the wait's end at the latest.
    int nextLook(platform::Clock::TimePoint now) const
    {
        int next = look_ + 1;
        while (next < kJobWaitIntervals && lookTime(next) < now) {
            ++next;
        }
        return next;
    }

    bool settlePause()
    {
        if (settleReads_ >= kJobSettleReads) {
            return false;
        }
        noticeOnce(kJobSettlePause * (kJobSettleReads - settleReads_));
        const platform::InterruptDeferral settling;
        platform::clock().sleepFor(kJobSettlePause);
        return true;
    }

    // A wait that goes on past its first pause says once, on a line of its
    // own, what it waits for and how long it may still take (`left`, the
    // pauses and reads still ahead, each exchange within its own time
    // limit): a job of a slow system, or one that never ends, would
    // otherwise hold the command with nothing said.
    void noticeOnce(platform::Clock::Duration left)
    {
        if (noticed_ || ++pauses_ < 2) {
            return;
        }
        noticed_ = true;
        std::string what = "a job of the system";
        // Undos go by the account: a power change is never undone, nor is an undo.
        bool undone = false;
        if (const ChangeAccount* account = ChangeAccount::current(); account != nullptr && !account->requests().empty()) {
            const ChangeRequest& change = account->requests().back();
            what = "the job of " + change.method + (change.element.empty() ? "" : " on " + change.elementClass());
            undone = !change.undo && change.method != "RequestPowerStateChange";
        }
        const auto seconds = std::chrono::ceil<std::chrono::seconds>(left).count();
        const std::string notice = "Waiting for " + what + " to end: at most " + std::to_string(seconds) +
                                   " seconds more" + (settling_ && undone ? ", before what it changes is undone" : "") +
                                   "\n";
        if (const LogSink sink = jobWaitLogSink.load(); sink != nullptr) {
            sink(kLogLevelError, notice.c_str());
        }
    }

    void count(bool lastFailed)
    {
        failedInARow_ = lastFailed ? failedInARow_ + 1 : 0;
        if (settling_) {
            ++settleReads_;
        }
    }

    platform::Clock::TimePoint start_;
    std::chrono::seconds readLimit_;
    bool settling_ = false;
    bool noticed_ = false;
    int pauses_ = 0;
    // The look on the schedule the last read was made for (0: the first).
    int look_ = 0;
    int failedInARow_ = 0;
    int settleReads_ = 0;
};

// Enters what the job's end says of the change that started it.
void settleJob(std::optional<std::uint16_t> ended, bool lastReadFailed)
{
    ChangeAccount* account = ChangeAccount::current();
    if (account == nullptr) {
        return;
    }
    if (ended) {
        account->settleLast(*ended == kJobStateCompleted ? ChangeOutcome::made : ChangeOutcome::refused,
                            *ended == kJobStateCompleted ? "" : "its job ended in state " + std::to_string(*ended));
    } else if (lastReadFailed) {
        // Accepted, and its job's end not seen: in the making, as one that had not ended.
        account->settleLast(ChangeOutcome::running, "its job could not be read to its end");
    }
}

}  // namespace

EJobNotRead::EJobNotRead(const std::string& method, const std::string& fault)
    : EJobEndNotSeen(method + ": its job could not be read; whether the change is made is not known (" + fault +
                         ")")
{
}

EJobNotEnded::EJobNotEnded(const std::string& method)
    : EJobEndNotSeen(method + ": its job had not ended when the wait for it ended")
{
}

EJobNotNamed::EJobNotNamed(const std::string& method)
    : EJobEndNotSeen(method +
                         ": a job started that the system did not name; whether the change is made is not known")
{
}

bool jobStateEnded(std::uint16_t state) { return state >= kFirstFinalJobState && state <= kLastFinalJobState; }

bool leftOut(const std::vector<std::string>& leaveOut, const std::string& name)
{
    return std::find(leaveOut.begin(), leaveOut.end(), name) != leaveOut.end();
}

std::uint32_t invokeMethod(IClient* client, const CCIMObjectPath& path, const std::string& method,
                           const CCIMArgument& in, CCIMArgument* out)
{
    return invokeChange(client, path, method, in, out, std::nullopt);
}

std::uint32_t invokeChange(IClient* client, const CCIMObjectPath& path, const std::string& method,
                           const CCIMArgument& in, CCIMArgument* out, std::optional<std::uint16_t> before)
{
    // An undo is decided by what the start's account holds, not by the reads
    // that failed before it.
    if (!platform::interruptDeferredHere()) {
        // A method may change the system: never on what a failed read left out.
        raiseUnreportedFailure();
    }
    ChangeAccount* account = ChangeAccount::current();
    if (account == nullptr) {
        refuseChangeAfterSignal();
        return sendMethod(client, path, method, in, out);
    }
    const std::size_t place = account->open(changeRequest(path, method, in, before));
    try {
        const std::uint32_t result = sendMethod(client, path, method, in, out);
        if (result == 0 || result == kJobStarted) {
            account->settle(place, result == 0 ? ChangeOutcome::made : ChangeOutcome::running);
        } else {
            account->settle(place, ChangeOutcome::refused, method + " returned " + std::to_string(result));
        }
        return result;
    } catch (const std::exception& error) {
        const auto* clientError = dynamic_cast<const EPELKError*>(&error);
        account->settle(place, failedWithoutChange(error) ? ChangeOutcome::refused : ChangeOutcome::notKnown,
                        clientError != nullptr ? clientError->reason() : error.what());
        throw;
    }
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

std::optional<std::uint16_t> waitForJob(COALObject* job, const std::string& method)
{
    if (job == nullptr) {
        return std::nullopt;
    }
    IClient* client = job->getClient();
    JobWait wait(std::chrono::seconds(client != nullptr ? std::max(0, client->getTimeout()) : 0));
    std::optional<std::uint16_t> ended;
    WaitReads reads;
    do {
        reads.poll(
            [&] {
                // One Get a poll: the state is read from the instance it brought.
                job->refresh();
                const std::uint16_t state = job->instance().getProperty("JobState").validData().asUint16();
                if (jobStateEnded(state)) {
                    ended = state;
                }
            },
            [](const std::exception&) {});
    } while (!ended && wait.pauseForNext(reads.lastFailed()));
    settleJob(ended, reads.lastFailed());
    if (ended || !reads.lastFailed()) {
        return ended;
    }
    try {
        reads.raiseLastFailure();
    } catch (const std::exception& error) {
        // Whatever spoiled the last read (a fault, a reply cut, empty,
        // unreadable or late, a connection lost) says nothing of the change:
        // the job may have ended Completed. A fault would pass for a refused
        // change, a lost reply for a failed command, and a user would send it
        // again.
        throw EJobNotRead(method, error.what());
    }
    return std::nullopt;
}

std::optional<std::uint16_t> followStartedJob(IClient* client, std::uint32_t result, const CCIMArgument& out,
                                              COALObject& job, const std::string& method)
{
    if (result != kJobStarted) {
        return std::nullopt;
    }
    if (!readJobOutput(out, job)) {
        // Started, with nothing to follow: a job whose end nobody can see
        // runs all the same, so it is in the making as one not ended is.
        if (ChangeAccount* account = ChangeAccount::current(); account != nullptr) {
            account->settleLast(ChangeOutcome::running, "a job started that the system did not name");
        }
        throw EJobNotNamed(method);
    }
    job.initialize(client);
    return waitForJob(&job, method);
}

std::uint32_t jobAnswer(std::uint32_t result, std::optional<std::uint16_t> ended, const std::string& method)
{
    if (result != kJobStarted) {
        return result;
    }
    // Started and not seen to end: the system may still make it, so it is no refusal.
    if (!ended) {
        throw EJobNotEnded(method);
    }
    // The job's end as its wait read it: a later read that failed would unmake nothing.
    return *ended == kJobStateCompleted ? 0 : result;
}

std::uint32_t followJob(IClient* client, std::uint32_t result, const CCIMArgument& out, COALObject& job,
                        const std::string& method)
{
    return jobAnswer(result, followStartedJob(client, result, out, job, method), method);
}

}  // namespace pelk
