// The words that name the elements of a start's account.
#include "cim/core/ChangeWords.h"

#include "cim/core/MethodCalls.h"
#include "wsman/PelkError.h"

#include <algorithm>
#include <string_view>

namespace pelk {

namespace {

// How the endings name the elements of one class.
struct ElementNames {
    std::string_view elementClass;
    // Alone in a line ("Text Redirection is left enabled").
    std::string_view name;
    // Beside another element ("the Text Redirection access point and ...").
    std::string_view fullName;
    // The heading of its failed undo: refused, and not known.
    std::string_view refusedHeading;
    std::string_view lostHeading;
    // Whether the heading names the element already, so the line says "it".
    bool headingNames;
    // The target whose `show` shows it; none for an element no target shows.
    std::string_view target;
};

// The USB and text starts' words for their access points are the words
// these starts have always said; a service, which no target shows, is seen
// in a listing of its class. (A KVM start says its failed undo in words of
// its own; its headings here serve a line of another start's account.)
constexpr ElementNames kElementNames[] = {
    {"CIM_TextRedirectionSAP", "Text Redirection", "the Text Redirection access point", "Error: Disabling Session",
     "Error: Disabling Session", false, "textredirection"},
    {"CIM_TextRedirectionService", "the Text Redirection service", "the Text Redirection service",
     "Error: Disabling Session", "Error: Disabling Session", false, {}},
    {"CIM_USBRedirectionSAP", "the USBR SAP", "the USB Redirection access point", "Error: Failed to disable USBR SAP",
     "Error: Disabling USBR SAP", true, "usbredirection"},
    {"CIM_USBRedirectionService", "the USB Redirection service", "the USB Redirection service",
     "Error: Failed to disable USB Redirection service", "Error: Disabling USB Redirection service", true, {}},
    {"CIM_KVMRedirectionSAP", "KVM Redirection", "the KVM Redirection access point", "Error: Disabling KVM SAP",
     "Error: Disabling KVM SAP", true, "kvmredirection"},
};

// The words of a class; another class is named by its class name.
struct Names {
    std::string name;
    std::string fullName;
    std::string refusedHeading;
    std::string lostHeading;
    bool headingNames = true;
    std::string show;
};

Names namesOf(const std::string& elementClass, std::int32_t instance)
{
    const auto found = std::find_if(std::begin(kElementNames), std::end(kElementNames),
                                    [&](const ElementNames& names) { return names.elementClass == elementClass; });
    if (found == std::end(kElementNames)) {
        return {elementClass, elementClass, "Error: Disabling " + elementClass, "Error: Disabling " + elementClass,
                true, "raw ei " + elementClass};
    }
    const std::string show = found->target.empty()
                                 ? "raw ei " + elementClass
                                 : "-t " + std::string(found->target) + "[" +
                                       std::to_string(instance < 0 ? 0 : instance) + "] show";
    return {std::string(found->name),           std::string(found->fullName), std::string(found->refusedHeading),
            std::string(found->lostHeading),    found->headingNames,          show};
}

// "a", "a and b", "a, b and c".
std::string joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    }
    return text;
}

std::vector<std::string> fullNames(const std::vector<std::string>& classes, std::int32_t instance)
{
    std::vector<std::string> names;
    for (const std::string& elementClass : classes) {
        names.push_back(namesOf(elementClass, instance).fullName);
    }
    return names;
}

void addOnce(std::vector<std::string>& classes, const std::string& elementClass)
{
    if (std::find(classes.begin(), classes.end(), elementClass) == classes.end()) {
        classes.push_back(elementClass);
    }
}

}  // namespace

bool changeInTheMaking(const ChangeAccount& account, const std::string& elementClass)
{
    const std::vector<ChangeRequest>& requests = account.requests();
    for (auto change = requests.rbegin(); change != requests.rend(); ++change) {
        if (!change->undo && change->elementClass() == elementClass &&
            (change->outcome == ChangeOutcome::made || change->outcome == ChangeOutcome::running)) {
            return change->outcome == ChangeOutcome::running;
        }
    }
    return false;
}

std::string seeWords(const std::vector<std::string>& classes, std::int32_t instance)
{
    std::vector<std::string> commands;
    for (const std::string& elementClass : classes) {
        addOnce(commands, "'" + namesOf(elementClass, instance).show + "'");
    }
    if (commands.empty()) {
        return {};
    }
    return std::string(classes.size() == 1 ? "see it with " : "see them with ") + joined(commands);
}

std::vector<std::string> classesLeftOn(const ChangeAccount& account)
{
    std::vector<std::string> classes;
    const std::vector<ChangeRequest>& requests = account.requests();
    for (auto request = requests.rbegin(); request != requests.rend(); ++request) {
        if (account.outstanding(request->element)) {
            addOnce(classes, request->elementClass());
        }
    }
    return classes;
}

std::vector<std::string> classesAskedOff(const ChangeAccount& account)
{
    std::vector<std::string> classes;
    for (const ChangeRequest& request : account.requests()) {
        if (request.undo && request.outcome != ChangeOutcome::notSent) {
            addOnce(classes, request.elementClass());
        }
    }
    return classes;
}

std::vector<std::string> classesToAskOff(const ChangeAccount& account)
{
    std::vector<std::string> classes = classesAskedOff(account);
    if (account.undoWanted()) {
        for (const std::string& elementClass : classesLeftOn(account)) {
            addOnce(classes, elementClass);
        }
    }
    return classes;
}

std::string askedOffWords(const std::vector<std::string>& classes, std::int32_t instance, const std::string& subject)
{
    std::string words = "its job had not ended";
    if (classes.empty()) {
        return words;
    }
    if (classes.size() == 1) {
        words += "; " + (classes.front() == subject ? std::string("it") : namesOf(classes.front(), instance).name) +
                 " is asked off";
    } else {
        words += "; " + joined(fullNames(classes, instance)) + " are asked off";
    }
    return words + "; " + seeWords(classes, instance);
}

std::string leftEnabledWords(const std::vector<std::string>& classes, std::int32_t instance)
{
    if (classes.empty()) {
        return {};
    }
    const std::string named = classes.size() == 1 ? namesOf(classes.front(), instance).name + " is"
                                                  : joined(fullNames(classes, instance)) + " are";
    return named + " left enabled; " + seeWords(classes, instance);
}

FailedUndo failedUndoOf(const std::string& failed, bool notKnown, const std::vector<std::string>& leftOn,
                        std::int32_t instance, bool changeRunning, const std::vector<std::string>& found)
{
    const Names names = namesOf(failed, instance);
    std::vector<std::string> enabled;
    for (const std::string& elementClass : leftOn) {
        if (elementClass != failed) {
            addOnce(enabled, elementClass);
        }
    }
    std::vector<std::string> others = enabled;
    std::vector<std::string> foundOn;
    for (const std::string& elementClass : found) {
        if (elementClass != failed && std::find(others.begin(), others.end(), elementClass) == others.end()) {
            others.push_back(elementClass);
            foundOn.push_back(elementClass);
        }
    }
    // A refused disable of an element whose enable was still in the making
    // leaves it as that job leaves it: its state is what nobody knows.
    const bool stateNotKnown = notKnown || changeRunning;
    std::string state;
    if (others.empty() && stateNotKnown) {
        state = names.headingNames ? "its state is not known" : "the state of " + names.name + " is not known";
    } else if (others.empty()) {
        state = (names.headingNames ? std::string("it") : names.name) + " is left enabled";
    } else {
        // What the start enabled besides, that no undo went to after this
        // one, and what it found enabled that the undo would have disabled.
        std::vector<std::string> phrases;
        if (!enabled.empty()) {
            phrases.push_back(joined(fullNames(enabled, instance)) + " it enabled");
        }
        if (!foundOn.empty()) {
            phrases.push_back(joined(fullNames(foundOn, instance)));
        }
        const std::string besides = joined(phrases);
        state = stateNotKnown ? "the state of " + names.fullName + " is not known, and " + besides +
                                    (others.size() == 1 ? " is" : " are") + " left enabled"
                              : names.fullName + " and " + besides + " are left enabled";
    }
    std::vector<std::string> shown{failed};
    shown.insert(shown.end(), others.begin(), others.end());
    return {(notKnown ? names.lostHeading : names.refusedHeading) + " - " + state + "; " + seeWords(shown, instance),
            {}, failed, notKnown, !others.empty()};
}

std::optional<FailedUndo> failedUndo(const ChangeAccount& account, std::int32_t instance, std::size_t from,
                                     const std::vector<std::string>& found)
{
    const ChangeRequest* failed = nullptr;
    bool notKnown = false;
    const std::vector<ChangeRequest>& requests = account.requests();
    for (std::size_t place = from; place < requests.size(); ++place) {
        const ChangeRequest& request = requests[place];
        // An undo whose job had not ended may yet be made: its state is not known.
        const bool lost = request.outcome == ChangeOutcome::notKnown || request.outcome == ChangeOutcome::running;
        if (!request.undo || (!lost && request.outcome != ChangeOutcome::refused)) {
            continue;
        }
        if (failed == nullptr || (lost && !notKnown)) {
            failed = &request;
            notKnown = lost;
        }
    }
    if (failed == nullptr) {
        return std::nullopt;
    }
    // A job still running when its wait ended is entered without a reason of its own.
    const std::string reason = failed->reason.empty() && failed->outcome == ChangeOutcome::running
                                   ? EJobNotEnded(failed->method).what()
                                   : failed->reason;
    FailedUndo said = failedUndoOf(failed->elementClass(), notKnown, classesLeftOn(account), instance,
                                   changeInTheMaking(account, failed->elementClass()), found);
    said.reason = reason;
    return said;
}

FailedUndo failedUndoSince(const ChangeAccount* account, std::size_t from, const std::exception& error,
                           const std::string& accessPoint, std::int32_t instance,
                           const std::vector<std::string>& found)
{
    if (account == nullptr) {
        return failedUndoOf(accessPoint, !failedWithoutChange(error), {}, instance, false, found);
    }
    if (std::optional<FailedUndo> failed = failedUndo(*account, instance, from, found)) {
        return *failed;
    }
    // Only a disable that went out unanswered leaves a state not known.
    const bool notKnown = !failedWithoutChange(error) && account->sentSince(from, "RequestStateChange");
    return failedUndoOf(accessPoint, notKnown, classesLeftOn(*account), instance,
                        changeInTheMaking(*account, accessPoint), found);
}

}  // namespace pelk
