// The account a start keeps of every change request it sends to the managed
// system: which element was asked for what, its state before, and what became
// of the request. The object layer fills it where every method goes out (the
// method call and the wait for its job); every ending of the start reads it
// and nothing else: what to undo, what is not known, whether a power change
// went out. A read never enters it, so a read that failed never turns a
// change into "not known".
//
// After SIGINT, SIGTERM or SIGHUP (platform/Interruption.h) no new change
// request leaves this thread, with or without an account, unless it is an
// undo (an open InterruptDeferral): the method call refuses it with
// EInterrupted before anything is sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wsman/CIMObjectPath.h"

namespace pelk {

// What became of a change request.
enum class ChangeOutcome {
    // Refused before it left: a signal had arrived.
    notSent,
    // The system answered with a refusal: nothing changed.
    refused,
    // The system answered that it is made (its job, where it started one,
    // read to its end as completed).
    made,
    // Accepted with a job whose end nobody saw (it had not ended when its
    // wait did, it was not named, or its reads failed): the system may still
    // make it by itself, so it is asked off like a made one.
    running,
    // Its own reply was lost: made or not, nobody knows.
    notKnown,
};

struct ChangeRequest {
    // The class of the element asked.
    std::string element;
    // The element's class name alone: `element` may be a resource URI, whose
    // last segment names the class.
    std::string elementClass() const { return element.substr(element.find_last_of('/') + 1); }
    // The element's reference, where the request was sent: an undo goes
    // there without a read first.
    std::optional<CCIMObjectPath> path;
    std::string method;
    // The state asked for (RequestedState or PowerState), where the request names one.
    std::optional<std::uint16_t> requested;
    // The element's EnabledState as last read before the request, where known.
    std::optional<std::uint16_t> before;
    // Sent to undo an earlier change of the start.
    bool undo = false;
    ChangeOutcome outcome = ChangeOutcome::notSent;
    // Why it was refused or is not known, as the user is told.
    std::string reason;
};

// One start's account. Opened on the stack of the thread that runs the start;
// while it lives, the method calls of that thread enter it (opening one hides
// the one before until it closes). Not copyable.
class ChangeAccount {
public:
    ChangeAccount();
    ~ChangeAccount();
    ChangeAccount(const ChangeAccount&) = delete;
    ChangeAccount& operator=(const ChangeAccount&) = delete;

    // The account open on this thread, or nullptr.
    static ChangeAccount* current();

    // Enters a request about to be sent and returns its place. After a signal
    // (and not inside an undo) it is entered as not sent and EInterrupted is
    // thrown instead.
    std::size_t open(ChangeRequest request);
    void settle(std::size_t place, ChangeOutcome outcome, std::string reason = {});
    // The last request entered, for the job wait that follows its call.
    void settleLast(ChangeOutcome outcome, std::string reason = {});

    const std::vector<ChangeRequest>& requests() const { return requests_; }
    // A mark to ask sentSince about later.
    std::size_t mark() const { return requests_.size(); }
    // Whether a `method` request went out (whatever became of it) after `mark`.
    bool sentSince(std::size_t mark, const std::string& method) const;

    // A change of the start (an undo too) whose outcome is not known: nothing
    // more may be sent on the start's account, not even an undo.
    bool anyNotKnown() const;
    // A power change of the start went out and whether the system restarts
    // is not known: its reply or its job was lost, or its job had not ended
    // when its wait did. No other power change may follow it. What becomes
    // of the start's enables is undoWanted()'s to say, as after any change:
    // after a lost one nothing more is sent; a job still running is a change
    // in the making, so the enables are asked off and the system comes back
    // as it was, whether it restarts or not.
    bool powerChangeNotKnown() const;
    // A change of the start that was made or may be in the making and that
    // no undo has been sent for since: what an ending undoes (an undo that
    // failed is not sent twice).
    bool anyOutstanding() const;
    // The same for the element of class `element`.
    bool outstanding(const std::string& element) const;
    // The references of the elements with an outstanding change, the latest
    // change first: where an undo sends its disables, each once.
    std::vector<CCIMObjectPath> outstandingElements() const;
    // An undo of the start that did not go through: the system refused it,
    // or its job had not ended when its wait did.
    bool anyUndoFailed() const;
    // Whether the ending may undo: something is outstanding, nothing is not
    // known, and no undo failed (an undo ends at its first disable that did
    // not go through, and an ending that follows another one's failed undo
    // says nothing new by sending its disables again). The one rule for what
    // an ending does and says: a power change whose job is running does not
    // stop it.
    bool undoWanted() const { return anyOutstanding() && !anyNotKnown() && !anyUndoFailed(); }

private:
    bool undoSent(std::size_t place) const;
    bool outstandingAt(std::size_t place) const;
    ChangeAccount* previous_;
    std::vector<ChangeRequest> requests_;
};

// Refuses a change request after a signal: throws platform::EInterrupted when
// one has arrived and no undo is running on this thread. Every method call
// goes through it, with or without an open account.
void refuseChangeAfterSignal();

}  // namespace pelk
