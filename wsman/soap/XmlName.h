// Whether outside text may stand as the local name of an element that a
// request carries (a method's input element, an argument, a property): an
// XML name without a namespace prefix (NCName), so that no such text can
// break the request or add elements of its own.
#pragma once

#include <string_view>

namespace pelk::xml {

// True for an NCName: a letter (of any script) or "_" first, then letters,
// digits, "_", "-", "." and the combining characters XML allows; no ":",
// blank or markup. Expects UTF-8; the empty text is not a name.
bool isNCName(std::string_view name);

}  // namespace pelk::xml
