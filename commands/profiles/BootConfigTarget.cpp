// The bootconfig target.
#include "commands/profiles/BootConfigTarget.h"

#include "cim/profiles/BootControl.h"
#include "commands/FailureReport.h"
#include "commands/InstanceCollectors.h"
#include "commands/profiles/BootConfigRecord.h"
#include "commands/TextOutput.h"
#include "core/CommandContext.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"
#include "help/Help.h"

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <functional>
#include <limits>

namespace vantrel {

namespace {

using ConfigHandle = pelk::CIMHandle<pelk::CIM_BootConfigSetting>;

// Runs one bootconfig command on the configuration held in instance_. The first command word picks
// the path in executeThis(): show, the reorder, the delete, or a lookup in kRoleWords, whose
// entries pair a word with the call that sets the role and its two result texts. The role changes,
// the delete and the final step of the reorder go through reportChange(), which turns a thrown
// error into a reported failure. The reorder first reads the current order from the system and
// checks the positions given against it, so nothing is changed until the whole word list has been
// accepted.
struct RoleWord {
    const char* word;
    void (*set)(const ConfigHandle&);
    const char* success;
    const char* failure;
};

// Words are compared exactly and in full, so "setnext" does not catch "setnextsingleuse" and the
// order of the entries does not matter. A new role needs only a new entry here.
constexpr RoleWord kRoleWords[] = {
    {"setdefault", pelk::setDefaultBoot, "Set Default Boot Successfully", "Set Default Boot Failed"},
    {"setnext", pelk::setNextBoot, "Set Next Boot Successfully", "Set Next Boot Failed"},
    {"setnextsingleuse", pelk::setNextSingleUseBoot, "Set Next Single Use Boot Successfully",
     "Set Next Boot Single Use Failed"},
};

// A whole signed 32-bit decimal word (leading blanks and a sign allowed).
std::optional<long> readPosition(const std::string& word)
{
    // Without this an empty word would still be refused below, since strtol would then consume
    // nothing and leave end at the start.
    if (word.empty()) {
        return std::nullopt;
    }
    // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(word.c_str(), &end, 10);
    // The whole word must be consumed: "3x" stops at the x and "abc" consumes nothing, so both
    // give no value. The explicit limits matter where long has 64 bits: 4294967296 fits there
    // without ERANGE but is out of the 32-bit range. Negative numbers pass and are left to the
    // caller.
    if (end == word.c_str() || *end != '\0' || errno == ERANGE || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return value;
}

// Runs a change and reports its success or its failure with the error's text.
int reportChange(const std::function<void()>& change, const char* success, const char* failure)
{
    // Only the change itself is inside the try block, so an error raised while writing the success
    // answer is not reported as a failed change. Exceptions not derived from std::exception pass
    // through.
    try {
        change();
    } catch (const std::exception& error) {
        return reportCaughtFailure(failure, error);
    }
    reportResult(0, success, "");
    return 0;
}

}  // namespace

int openBootConfigTarget(const TargetStep& step)
{
    return openTarget<CBootConfigJsonIo>(step, &pelk::CIM_BootConfigSetting::enumerate,
                                         collectClassInstances<pelk::CIM_BootConfigSetting>);
}

int enumerateBootConfigs(TargetType type)
{
    return enumerateInstances<pelk::enumerateBootConfigsWithRoles, makeBootConfigurationDispatcher>(type);
}

int CBootConfigJsonIo::executeThis()
{
    const std::vector<std::string> words = CommandContext::current().words;
    // This check must come first, because the tests below read words[0].
    if (words.empty()) {
        return reportMissingCommandWord(jsonOutput_, "Invalid Command", printBootConfigHelp);
    }
    // "show" is accepted in any letter case, while the other words must match exactly.
    if (equalsIgnoreCase(words[0], "show")) {
        return show();
    }
    if (words[0] == "changebootorder") {
        return changeBootOrder(words);
    }
    if (words[0] == "delete") {
        return deleteConfiguration();
    }
    for (const RoleWord& role : kRoleWords) {
        if (words[0] == role.word) {
            // The lambda may capture role by reference because reportChange() calls it before
            // returning.
            return reportChange([this, &role] { role.set(instance_); }, role.success, role.failure);
        }
    }
    return reportFailure(CMessageCatalog::format(CatalogCode::InvalidCommand, words[0]));
}

int CBootConfigJsonIo::show()
{
    const std::int32_t number = openedInstanceNumber();
    BootConfiguration_Dispatcher record = makeBootConfigurationDispatcher(pelk::collectBootConfigs(instance_), number);
    return showRecord(record, jsonOutput_);
}

// Positions are zero-based indexes into the current order. The devices named come first in the
// order given, and those not named follow in their old order. With devices A, B, C, the words
// "changebootorder 2 0" give C, A, B.
int CBootConfigJsonIo::changeBootOrder(const std::vector<std::string>& words)
{
    // words[0] is the command itself, so at least one position must follow it.
    if (words.size() < 2) {
        return reportFailure("Error: Invalid");
    }
    std::vector<pelk::OrderedBootSource> current;
    try {
        current = pelk::changeBootOrderFromList(instance_);
    } catch (const std::exception& error) {
        // The order could not be read: the change fails with that read's reason.
        return reportCaughtFailure("Change Boot Order failed", error);
    }
    if (current.empty()) {
        return reportFailure("No Boot device exist");
    }
    const std::size_t count = words.size() - 1;
    // Positions may not repeat, so a longer list than the number of devices could never be valid.
    if (count > current.size()) {
        return reportFailure("A boot device number specified is greater than the number of available devices");
    }
    std::vector<bool> given(current.size(), false);
    std::vector<pelk::OrderedBootSource> order;
    for (std::size_t i = 1; i < words.size(); ++i) {
        // A word that is no number and a number without a device get different messages: with
        // three devices "x" is an invalid order, while "3" and "-1" name a device that does not
        // exist.
        const std::optional<long> position = readPosition(words[i]);
        if (!position) {
            return reportFailure("Invalid boot order");
        }
        // The sign is tested before the cast, which would turn a negative value into a huge
        // unsigned one. Past this line the position is a valid index for both given and current.
        if (*position < 0 || static_cast<std::size_t>(*position) >= current.size()) {
            return reportFailure("Invalid boot order, device does not exist");
        }
        // A device booted twice in one order is no order the system can keep.
        if (given[static_cast<std::size_t>(*position)]) {
            return reportFailure("Invalid boot order");
        }
        given[static_cast<std::size_t>(*position)] = true;
        order.push_back(current[static_cast<std::size_t>(*position)]);
    }
    // The order handed over holds each current device exactly once, even when only some were
    // named.
    for (std::size_t i = 0; i < current.size(); ++i) {
        if (!given[i]) {
            order.push_back(current[i]);
        }
    }
    return reportChange([this, &current, &order] { pelk::changeBootOrder(instance_, current, order); },
                        "Boot Order Changed Successfully", "Change Boot Order failed");
}

int CBootConfigJsonIo::deleteConfiguration()
{
    // The object path is taken from the opened instance and the delete runs on that instance's own
    // client.
    return reportChange([this] { instance_->getClient()->deleteInstance(instance_->getObjectPath()); },
                        "Boot Config deleted Successfully", "Deleting Boot Config failed");
}

}  // namespace vantrel
