// Texts handed to the native C tables, where an empty optional argument is a null pointer.
#pragma once

#include <string>

namespace pelk {

inline const char* absentWhenEmpty(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

}  // namespace pelk
