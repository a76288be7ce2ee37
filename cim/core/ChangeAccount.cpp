// The account of a start's change requests.
#include "cim/core/ChangeAccount.h"

#include "platform/Interruption.h"

#include <algorithm>
#include <utility>

namespace pelk {

namespace {

// Records a thread's change requests in the order they are entered and works out from those
// records what is still to be undone. open() appends a request as not sent and may throw; settle()
// or settleLast() writes its outcome afterwards. The queries pair a change with later undo
// requests for the same element and method. Accounts form a chain through this pointer, so they
// must close in reverse order on the thread that opened them.
thread_local ChangeAccount* openAccount = nullptr;

constexpr const char* kPowerChange = "RequestPowerStateChange";

// Made, or in the making by a job the system runs by itself.
bool takesEffect(ChangeOutcome outcome) { return outcome == ChangeOutcome::made || outcome == ChangeOutcome::running; }

}  // namespace

void refuseChangeAfterSignal()
{
    // Read once, so the number thrown is the one that was tested.
    const int signal = platform::interruptSignal();
    if (signal != 0 && !platform::interruptDeferredHere()) {
        throw platform::EInterrupted{signal};
    }
}

ChangeAccount::ChangeAccount() : previous_(openAccount) { openAccount = this; }

ChangeAccount::~ChangeAccount() { openAccount = previous_; }

ChangeAccount* ChangeAccount::current() { return openAccount; }

std::size_t ChangeAccount::open(ChangeRequest request)
{
    // Inside a deferral the request counts as an undo even if the caller did not mark it.
    request.undo = request.undo || platform::interruptDeferredHere();
    request.outcome = ChangeOutcome::notSent;
    requests_.push_back(std::move(request));
    // Comes after the push, so a refused request stays in the account as not sent, although the
    // caller gets no place for it.
    refuseChangeAfterSignal();
    return requests_.size() - 1;
}

void ChangeAccount::settle(std::size_t place, ChangeOutcome outcome, std::string reason)
{
    if (place < requests_.size()) {
        requests_[place].outcome = outcome;
        requests_[place].reason = std::move(reason);
    }
}

// Relies on no other request having been opened since the call; otherwise that one would receive
// the outcome.
void ChangeAccount::settleLast(ChangeOutcome outcome, std::string reason)
{
    if (!requests_.empty()) {
        settle(requests_.size() - 1, outcome, std::move(reason));
    }
}

bool ChangeAccount::anyNotKnown() const
{
    for (const ChangeRequest& request : requests_) {
        if (request.outcome == ChangeOutcome::notKnown) {
            return true;
        }
    }
    return false;
}

bool ChangeAccount::anyUndoFailed() const
{
    for (const ChangeRequest& request : requests_) {
        // A lost reply to an undo is not counted here; anyNotKnown() covers it.
        if (request.undo && (request.outcome == ChangeOutcome::refused || request.outcome == ChangeOutcome::running)) {
            return true;
        }
    }
    return false;
}

bool ChangeAccount::powerChangeNotKnown() const
{
    for (const ChangeRequest& request : requests_) {
        if (request.method == kPowerChange &&
            (request.outcome == ChangeOutcome::notKnown || request.outcome == ChangeOutcome::running)) {
            return true;
        }
    }
    return false;
}

bool ChangeAccount::sentSince(std::size_t mark, const std::string& method) const
{
    // The mark is the count at that time, hence the index of the next entry: mark 3 starts at the
    // fourth request.
    for (std::size_t place = mark; place < requests_.size(); ++place) {
        if (requests_[place].method == method && requests_[place].outcome != ChangeOutcome::notSent) {
            return true;
        }
    }
    return false;
}

bool ChangeAccount::undoSent(std::size_t place) const
{
    const ChangeRequest& change = requests_[place];
    // Only later entries count. With a change at 0, its undo at 1 and the same change again at 2,
    // place 0 is undone and place 2 is still outstanding. A refused undo counts as sent.
    for (std::size_t later = place + 1; later < requests_.size(); ++later) {
        const ChangeRequest& undo = requests_[later];
        if (undo.undo && undo.element == change.element && undo.method == change.method &&
            undo.outcome != ChangeOutcome::notSent) {
            return true;
        }
    }
    return false;
}

bool ChangeAccount::outstandingAt(std::size_t place) const
{
    const ChangeRequest& change = requests_[place];
    // A request for the state the element was in already changed nothing.
    const bool noChange = change.before && change.requested && *change.before == *change.requested;
    // Power changes are never undone. If the state before is unknown the change stays outstanding:
    // requested 2 with before 2 drops out, requested 2 without a before does not.
    return !change.undo && change.method != kPowerChange && !noChange && takesEffect(change.outcome) &&
           !undoSent(place);
}

bool ChangeAccount::outstanding(const std::string& element) const
{
    for (std::size_t place = 0; place < requests_.size(); ++place) {
        if (requests_[place].element == element && outstandingAt(place)) {
            return true;
        }
    }
    return false;
}

std::vector<CCIMObjectPath> ChangeAccount::outstandingElements() const
{
    std::vector<CCIMObjectPath> paths;
    std::vector<std::string> seen;
    // The test decrements the unsigned index, so three entries are visited as 2, 1, 0 and an empty
    // account is skipped without wrapping.
    for (std::size_t place = requests_.size(); place-- > 0;) {
        const ChangeRequest& change = requests_[place];
        // An entry without a path is not marked as seen, so an older outstanding one for the same
        // element can still supply its path.
        if (!change.path || !outstandingAt(place) ||
            std::find(seen.begin(), seen.end(), change.element) != seen.end()) {
            continue;
        }
        seen.push_back(change.element);
        paths.push_back(*change.path);
    }
    return paths;
}

bool ChangeAccount::anyOutstanding() const
{
    for (const ChangeRequest& request : requests_) {
        if (outstanding(request.element)) {
            return true;
        }
    }
    return false;
}

}  // namespace pelk
