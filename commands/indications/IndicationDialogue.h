// "indication subscribe": asks for every setting of one subscription at the
// console and runs the matching subscribe form of the indication command.
#pragma once

namespace vantrel {

// 0 or -1, the result of the subscription (or of the dialogue when it stops).
int promptSubscribe();

}  // namespace vantrel
