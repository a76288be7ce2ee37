// The management agent's "indication subscribe <n> <notify-to>": subscribes a
// listener address to the n-th filter collection of the system. Any other
// second word is refused with "Invalid command '<word>'".
#pragma once

namespace vantrel {

// 0 on success, -1 on failure (reported through the JSON answer).
int jsonIndicationCommand();

}  // namespace vantrel
