/*
 * Checks which instance of a redirection target is meant and runs command words on it. To disable
 * one, the caller's function supplies a flag per access point, the positions of the set flags
 * become the enabled list, and the nested "disable" runs only if the instance is in that list.
 * Refusals are reported where they are found, while parseInstanceNumber reports nothing and leaves
 * that to its caller.
 */
#include "commands/redirection/RedirectionInstances.h"

#include "commands/FailureReport.h"
#include "commands/NestedTargetRun.h"
#include "core/CommandContext.h"
#include "core/OutputResult.h"
#include "core/TargetVocabulary.h"
#include "wsman/PelkError.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <exception>

namespace vantrel {

std::int32_t parseInstanceNumber(const std::string& text, std::int64_t count)
{
    // strtoll alone would accept leading blanks and a sign, so " 1" and "+1" are refused here.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
        return -1;
    }
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // With a count of 3, "2" gives 2 and "3" gives -1.
    if (errno == ERANGE || end == nullptr || *end != '\0' || value < 0 || value >= count) {
        return -1;
    }
    return static_cast<std::int32_t>(value);
}

bool checkEnabledInstance(const std::vector<std::int32_t>& enabled, const std::string& instance,
                          const std::string& kind)
{
    if (enabled.empty()) {
        reportError(-1, "No " + kind + " Redirection Service is currently enabled.");
        return false;
    }
    try {
        // stoi throws on text without a number and on one too large for an int.
        if (std::find(enabled.begin(), enabled.end(), std::stoi(instance)) != enabled.end()) {
            return true;
        }
    } catch (const std::exception&) {
        // Reported below like any other instance that is not enabled.
    }
    reportError(-1, "Invalid " + kind + " Redirection instance " + instance);
    return false;
}

int runNestedRedirection(CCmdOption options, const std::string& targetWord, const std::string& instance,
                         const std::vector<std::string>& words)
{
    return runNestedTargetPath(std::move(options), targetWord + "[" + instance + "]", words);
}

int disableEnabledInstance(const CCmdOption& options, const std::string& targetWord, const std::string& kind,
                           const std::string& instance, const std::function<std::vector<bool>()>& enabledStates)
{
    std::vector<std::int32_t> enabled;
    try {
        const std::vector<bool> states = enabledStates();
        for (std::size_t position = 0; position < states.size(); ++position) {
            if (states[position]) {
                // The position is the instance number: flags false, true, true give 1 and 2, so
                // instance "0" is refused.
                enabled.push_back(static_cast<std::int32_t>(position));
            }
        }
    } catch (const pelk::ECIMError& error) {
        reportCaughtFailure(kind + " Redirection(s) not found", error);
        return -1;
    } catch (const std::exception& error) {
        reportCaughtFailure(kind + " Redirection Failed...", error);
        return -1;
    }
    if (!checkEnabledInstance(enabled, instance, kind)) {
        return -1;
    }
    return runNestedRedirection(options, targetWord, instance, {"disable"});
}

}  // namespace vantrel
