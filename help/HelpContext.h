// The command words of the calling thread's context, for the printers that
// read them themselves.
#pragma once

#include "help/HelpFramework.h"

namespace vantrel {

// Throws std::runtime_error when the thread's context was never initialised.
const HelpWords& helpContextWords();

}  // namespace vantrel
