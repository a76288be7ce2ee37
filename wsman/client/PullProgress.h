// Whether the Pulls of one enumeration still bring something new. A peer that
// hands back items it already sent, under the same context or a new one,
// would keep the client pulling until its outer bounds; this tells the Pull
// loop to stop as soon as the peer is seen going round in circles.
#pragma once

#include "wsman/soap/XmlNode.h"

#include <cstddef>
#include <unordered_set>

namespace pelk {

class PullProgress {
public:
    // Records the items of one Pull reply's Body (none when it holds no
    // items). True when this Pull and the one before it brought no item that
    // the enumeration had not seen yet, whatever their contexts: no
    // progress, twice in a row. Items are told apart by their whole text
    // (xml::fingerprint).
    bool stalledAfter(const xmlNode* body);

private:
    std::unordered_set<std::size_t> seen_;
    unsigned idlePulls_ = 0;
};

}  // namespace pelk
