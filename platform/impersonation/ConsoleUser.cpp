/*
 * Answers true unconditionally, without looking at the process or its user.
 */
#include "platform/impersonation/ConsoleUser.h"

namespace platform::impersonation {

bool processUserIsConsoleUser() { return true; }

}  // namespace platform::impersonation
