// Overwriting secrets in memory in a way the compiler may not drop.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

void secureZero(void* bytes, std::size_t length);

// Zeroes the text's bytes and empties it, keeping its storage.
inline void secureZero(std::string& text) {
    secureZero(text.data(), text.size());
    text.clear();
}

}  // namespace platform
