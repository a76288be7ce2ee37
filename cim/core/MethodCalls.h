// Extrinsic method calls of the object layer: the generic call, argument
// builders that leave named arguments out, and the wait for a CIM job.
#pragma once

#include "cim/core/COALObject.h"
#include "wsman/CIMArgument.h"
#include "wsman/CIMData.h"
#include "wsman/CIMDateTime.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pelk {

// One extra named input argument, added after a method's own arguments.
struct MethodArgument {
    std::string name;
    CCIMData value;
};

// Runs the method and returns its return value as uint32. Without `out`
// a scratch output list is used. EConnectionFailed/ECIMError from the call,
// ECIMInvalidData for a refused state, EInvalidValueObject for another type.
std::uint32_t invokeMethod(IClient* client, const CCIMObjectPath& path, const std::string& method,
                           const CCIMArgument& in, CCIMArgument* out);
// The same for a change of an element whose state before it (EnabledState,
// as last read) is `before`: the open ChangeAccount (cim/core/ChangeAccount.h)
// enters the request and what the reply says of it. After a signal, outside
// an undo, nothing is sent: EInterrupted.
std::uint32_t invokeChange(IClient* client, const CCIMObjectPath& path, const std::string& method,
                           const CCIMArgument& in, CCIMArgument* out, std::optional<std::uint16_t> before);

// True when `leaveOut` holds that exact name.
bool leftOut(const std::vector<std::string>& leaveOut, const std::string& name);

// Add the value under `name` unless `leaveOut` holds that exact name; true
// when added. ECIMError when the list refuses it.
bool addUint16Arg(CCIMArgument& arguments, const std::string& name, std::uint16_t value,
                  const std::vector<std::string>& leaveOut);
bool addDateTimeArg(CCIMArgument& arguments, const std::string& name, const CCIMDateTime& value,
                    const std::vector<std::string>& leaveOut);
// An empty text is still added: it is not the same as leaving it out.
bool addStringArg(CCIMArgument& arguments, const std::string& name, const std::string& value,
                  const std::vector<std::string>& leaveOut);
bool addBoolArg(CCIMArgument& arguments, const std::string& name, bool value,
                const std::vector<std::string>& leaveOut);
bool addUint32Arg(CCIMArgument& arguments, const std::string& name, std::uint32_t value,
                  const std::vector<std::string>& leaveOut);
bool addStringArrayArg(CCIMArgument& arguments, const std::string& name, const std::vector<std::string>& values,
                       const std::vector<std::string>& leaveOut);
bool addReferenceArg(CCIMArgument& arguments, const std::string& name, const CCIMObjectPath& path,
                     const std::vector<std::string>& leaveOut);
bool addUint64Arg(CCIMArgument& arguments, const std::string& name, std::uint64_t value,
                  const std::vector<std::string>& leaveOut);
void addArgs(CCIMArgument& arguments, const std::vector<MethodArgument>& extra);

// The output argument `name` as an instance: an embedded instance (a copy),
// or a reference whose instance a later refresh fills. None when there is no
// usable output of either kind.
std::optional<CCIMInstance> readInstanceOutput(const CCIMArgument& out, const std::string& name);

// Replaces `bytes` with the output argument `name` read as bytes (a uint8 or
// numeric-string array, or a single such value). False, with `bytes` as it
// was, when the argument is missing, unusable or not a list of bytes.
bool getUint8ArrayArg(const CCIMArgument& out, const std::string& name, std::vector<std::uint8_t>& bytes);

// The output argument `name` as an unsigned 32-bit value (a decimal text is
// taken); none when it is missing or unusable.
std::optional<std::uint32_t> readUint32Output(const CCIMArgument& out, const std::string& name);
// The same at unsigned 64 bits (a decimal text is taken at its full width).
std::optional<std::uint64_t> readUint64Output(const CCIMArgument& out, const std::string& name);

// Makes `job` a CIM_ConcreteJob (no client, empty list) over the "Job" output
// argument: an embedded instance, or a reference whose instance a later
// refresh fills. False, with `job` unchanged, when there is no usable output.
bool readJobOutput(const CCIMArgument& out, COALObject& job);

// A change the system accepted with a job (4096) whose end nobody saw: its
// job had not ended when its wait did, was not named, or could not be read to
// its end. The system may still make the change by itself, so the account
// holds it as running, and a start asks it off like a made one, whichever of
// the three it was, and says so in the same words. failedWithoutChange is
// false for each.
class EJobEndNotSeen : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The last read of a job's wait failed, by a fault or by any other failure
// (a reply cut, empty, unreadable or late, a connection lost): the change the
// job carries is made or not, it is not known which. what() names the
// method, says its job could not be read and that whether the change is made
// is not known, and gives the failure's text.
class EJobNotRead : public EJobEndNotSeen {
public:
    EJobNotRead(const std::string& method, const std::string& fault);
};

// A change answered with a job that had not ended when its wait did. what()
// names the method and says the job had not ended.
class EJobNotEnded : public EJobEndNotSeen {
public:
    explicit EJobNotEnded(const std::string& method);
};

// A change answered "job started" (4096) with no job named: no wait can
// follow it, and whether the change is made is not known. what() names the
// method and says so.
class EJobNotNamed : public EJobEndNotSeen {
public:
    explicit EJobNotNamed(const std::string& method);
};

// Whether a job in `state` (its JobState) has ended: 7 Completed, 8
// Terminated, 9 Killed and 10 Exception do; every other state (Starting,
// Running, 11 Service, 12 Query Pending, the reserved and vendor values) is
// a running job's, which may still make its change.
bool jobStateEnded(std::uint16_t state);

// Polls the job's JobState until it has ended (jobStateEnded): a read at
// once, then one every 20 seconds on the program's clock, the last one at the
// wait's end (kJobWaitIntervals intervals, 100 seconds, after it began: six
// reads), with no pause after it; a read that fails is read again after 2
// seconds, the last one too (so its pauses end by 104 seconds when reads
// fail; the reads take their own time besides, each exchange within the
// client's time limit), three times in a row at most, and when the last one
// failed the caller gets EJobNotRead naming `method` with that read's
// failure, whatever it was (a fault would pass for a refused change, a lost
// or unreadable reply for a failed one). After SIGINT,
// SIGTERM or SIGHUP the wait does not end early: it reads the job every
// second, 30 times at most, so that the change in the making is settled
// before it is undone. A wait that goes on past its first pause says once,
// on standard error or the sink in jobWaitLogSink, what it waits for and how
// long at most, its reads' own time included. Returns the state the job
// ended in (read once, never again: the job object holds the instance that
// read brought), none when it had not ended or `job` is null. The open
// ChangeAccount's last request takes the job's outcome: made when Completed,
// refused at another end, running when it had not ended or its reads failed.
std::optional<std::uint16_t> waitForJob(COALObject* job, const std::string& method);

// Follows the job that a method's answer `result` started: for 4096, the
// "Job" output of `out` is taken into `job`, bound to `client` and waited
// for (waitForJob, whose failures pass). Returns the state it ended in, none
// when it had not ended; none, with no wait, for any other answer.
// EJobNotNamed(method) when a 4096 answer names no job, and the open
// ChangeAccount's last request is then running (the unnamed job runs).
std::optional<std::uint16_t> followStartedJob(IClient* client, std::uint32_t result, const CCIMArgument& out,
                                              COALObject& job, const std::string& method);

// The answer `result` as the job it started decides it: any answer but 4096
// as it is; for 4096, 0 when the job ended Completed (`ended`, as its wait
// read it) and 4096 when it ended otherwise, a refusal the caller words;
// EJobNotEnded(method) when it had not ended.
std::uint32_t jobAnswer(std::uint32_t result, std::optional<std::uint16_t> ended, const std::string& method);

// followStartedJob, then jobAnswer: a method's answer with its job followed
// to its end.
std::uint32_t followJob(IClient* client, std::uint32_t result, const CCIMArgument& out, COALObject& job,
                        const std::string& method);

// What a state change's reply and its job's wait said.
struct StateChangeEnd {
    std::uint32_t result = 0;
    // The state the job ended in, as its wait read it; none when it had not ended.
    std::optional<std::uint16_t> jobState;
};

// The 20-second intervals of a job's wait; it reads the job at both ends of each.
inline constexpr int kJobWaitIntervals = 5;
// The return value of a method that started a job.
inline constexpr std::uint32_t kJobStarted = 4096;
inline constexpr std::uint16_t kJobStateCompleted = 7;

}  // namespace pelk
