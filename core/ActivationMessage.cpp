// The process-wide activation-message flag.
#include "core/ActivationMessage.h"

namespace vantrel {

std::atomic<bool> showActivationMessage{true};

}  // namespace vantrel
