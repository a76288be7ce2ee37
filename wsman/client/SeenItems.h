// The items one enumeration has brought, told apart by their keys. A peer
// that sends an item again (in the next Pull, or twice in one reply) must
// not make one instance look like two, nor make its caller read and print a
// record per copy: the first of each instance is kept, the rest dropped.
#pragma once

#include <optional>
#include <string>
#include <unordered_set>

namespace pelk {

class SeenItems {
public:
    // True when no earlier item of this enumeration had this identity
    // (itemIdentity, referenceIdentity), and from now on it has been seen;
    // always true for an item without one, which nothing tells apart.
    bool firstOf(std::optional<std::string> identity);

private:
    std::unordered_set<std::string> identities_;
};

}  // namespace pelk
