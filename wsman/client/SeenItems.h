// The items one enumeration has brought, told apart by their keys. A peer
// that sends an item again (in the next Pull, or twice in one reply) must
// not make one instance look like two, nor make its caller read and print a
// record per copy: the first of each instance is kept, the rest dropped.
// Items that nothing tells apart (references without key selectors, of a
// class whose keys are not known) are all kept: distinct items must never
// be lost for a copy that might not be one.
#pragma once

#include "wsman/soap/WsManReplyReader.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace pelk {

class SeenItems {
public:
    SeenItems();
    // The lookup refers to this object.
    SeenItems(const SeenItems&) = delete;
    SeenItems& operator=(const SeenItems&) = delete;

    // True when no earlier item of this enumeration had this identity
    // (itemIdentity, referenceIdentity), and from now on it has been seen;
    // always true for an item without one, which nothing tells apart.
    bool firstOf(std::optional<std::string> identity);

    // The lookup of the class keys (ClassKeys) that the identities take,
    // valid while this object lives.
    const KeyNamesOf& keyNamesOf() const { return keyNamesOf_; }

private:
    const std::vector<std::string>* keysOf(std::string_view className);

    std::unordered_set<std::string> identities_;
    // The items of one enumeration are of one class as a rule: the last
    // class asked for is kept with its keys.
    std::string lastClass_;
    std::vector<std::string> lastKeys_;
    bool looked_ = false;
    KeyNamesOf keyNamesOf_;
};

}  // namespace pelk
