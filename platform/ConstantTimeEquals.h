// Comparison of a value a peer sent with a secret we hold, so that how long it
// takes says nothing of how much of the secret the value matched.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// Whether `given` equals `secret`. Every byte of the secret is looked at,
// whatever `given` holds and wherever the two first differ; the time depends
// on the secret's length alone (which is not what is kept secret). Pure, no
// allocation.
inline bool equalsInConstantTime(std::string_view given, std::string_view secret)
{
    // Volatile: the compiler may not stop at the first difference it sees.
    volatile unsigned char difference = given.size() == secret.size() ? 0 : 1;
    for (std::size_t n = 0; n < secret.size(); ++n) {
        const auto mine = static_cast<unsigned char>(secret[n]);
        const auto theirs = n < given.size() ? static_cast<unsigned char>(given[n]) : static_cast<unsigned char>(~mine);
        difference = static_cast<unsigned char>(difference | (mine ^ theirs));
    }
    return difference == 0;
}

}  // namespace platform
