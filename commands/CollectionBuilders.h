// The lists of one kind of element of the whole managed system that a
// target offers as "enumerate <kind>" (the computersystem target, the
// processor target): the same list "enumerate <kind>" gives at the root.
#pragma once

#include <optional>
#include <string>

namespace vantrel {

// Runs the list of `kind` ("user", "fan", ...): the target table's enumerate
// handler of the kind, or, while the kind is not built in, its not-found
// message with -1. Nothing for a word that names no such list.
std::optional<int> buildCollection(const std::string& kind);

}  // namespace vantrel
