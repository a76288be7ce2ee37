// How the endings of a start name the elements of its account
// (cim/core/ChangeAccount.h): each element by its class, with the command
// that shows it, in the words of an undo that did not go through and of what
// an ending asks off after a job that had not ended. The text and USB starts
// say both from here, the KVM starts what they ask off (their one access
// point's failed undo keeps its own words), text and JSON mode alike: a line
// names the element it speaks of, and a user who looks sees that element.
#pragma once

#include "cim/core/ChangeAccount.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

// Whether the latest change of the start to the element of class
// `elementClass` (an undo aside) is in the making, not made: accepted, its
// job's end not seen. A disable of it that did not go through leaves its
// state not known, never enabled.
bool changeInTheMaking(const ChangeAccount& account, const std::string& elementClass);

// "see it with '<command>'" for one class, "see them with '<a>' and '<b>'"
// for several: the target's `show` at `instance` for an access point, a
// listing of the class (`raw ei`) for a service, which no target shows.
// Empty for none.
std::string seeWords(const std::vector<std::string>& classes, std::int32_t instance);

// The classes of the elements with an outstanding change in `account`, the
// latest change first, each once: what its undo goes to, or leaves enabled.
std::vector<std::string> classesLeftOn(const ChangeAccount& account);

// The classes an ending of `account` has asked off: those an undo's disable
// went to (in the order they went), whatever became of it. Read once the
// undo has run (or stopped): an element the undo never reached is not among
// them.
std::vector<std::string> classesAskedOff(const ChangeAccount& account);

// The classes an undo of `account` about to run will ask off: classesAskedOff,
// then, while the account wants its undo, those still outstanding. For a
// start whose one element's disable follows its words.
std::vector<std::string> classesToAskOff(const ChangeAccount& account);

// "its job had not ended; <elements> is (are) asked off; see it (them) with
// ...": the one wording of an ending that asks off a change whose job had
// not ended, or the start's enables after such a power change. `subject`,
// the class the words follow a heading about, is "it" when it is the only
// one ("Enabling KVM SAP - its job had not ended; it is asked off; ...").
std::string askedOffWords(const std::vector<std::string>& classes, std::int32_t instance,
                          const std::string& subject = {});

// "<element> is left enabled; see it with ...", "<a> and <b> are left
// enabled; see them with ...": what an ending that sends no undo leaves.
// Empty for none.
std::string leftEnabledWords(const std::vector<std::string>& classes, std::int32_t instance);

// An undo of the start that did not go through, as its ending says it.
struct FailedUndo {
    // The line: for example "Error: Disabling Session - Text Redirection is
    // left enabled; see it with '-t textredirection[0] show'", "Error:
    // Disabling USB Redirection service - its state is not known; see it with
    // 'raw ei CIM_USBRedirectionService'".
    std::string words;
    // Why, as the user is told ("Reason: ..."); empty from failedUndoOf.
    std::string reason;
    // The class of the element whose disable did not go through, and whether
    // its state is not known (else it was refused, and is left enabled).
    std::string element;
    bool notKnown = false;
    // Whether the start enabled other elements that no undo went to since.
    bool othersLeftOn = false;
};

// An undo whose disable of `element` did not go through: refused, or
// (`notKnown`) its reply or job lost or not ended; `leftOn`, the elements
// the start enabled that no undo has gone to since (classesLeftOn; the
// element itself is passed over), said left enabled; `found`, those the undo
// would have disabled after it that the start found enabled, said left
// enabled too; and how to see them. `changeRunning`: the change it undoes was
// in the making (its job's end not seen), so even a refused disable leaves
// the element's state not known, not enabled.
FailedUndo failedUndoOf(const std::string& element, bool notKnown, const std::vector<std::string>& leftOn,
                        std::int32_t instance, bool changeRunning = false,
                        const std::vector<std::string>& found = {});

// The undo of `account` that did not go through (the first whose state is
// not known, else the first refused), among the requests from `from` (a
// ChangeAccount::mark) on, with its reason; none when every one went through.
// `found` as failedUndoOf's.
std::optional<FailedUndo> failedUndo(const ChangeAccount& account, std::int32_t instance, std::size_t from = 0,
                                     const std::vector<std::string>& found = {});

// The undo begun at `from` (a ChangeAccount::mark) of `account` (null for
// none) that failed with `error`: failedUndo; when none of its disables
// failed (a read did, before any went out), `accessPoint` as `error` and the
// requests sent say (left enabled, or its state not known), with what the
// account leaves enabled besides. `found` as failedUndoOf's.
FailedUndo failedUndoSince(const ChangeAccount* account, std::size_t from, const std::exception& error,
                           const std::string& accessPoint, std::int32_t instance,
                           const std::vector<std::string>& found = {});

}  // namespace pelk
