// The command words of a target whose one word is "show": "show" in any case
// runs the target's show, any other word is an invalid command, and no word
// gives the target's help (or, for a target without one, "Invalid Command").
#pragma once

#include "help/HelpFramework.h"

#include <functional>

namespace vantrel {

using TargetHelpPrinter = void (*)(const HelpWords& words, std::size_t index);

// The thread's command words through the rule above; `help` null reports
// "Invalid Command" in text mode too. 0 from show, else -1.
int runShowOnlyWords(bool jsonOutput, TargetHelpPrinter help, const std::function<int()>& show);

}  // namespace vantrel
