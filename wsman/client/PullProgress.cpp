// Telling an enumeration that goes on from one that goes round in circles.
#include "wsman/client/PullProgress.h"

#include "wsman/soap/WsManReplyReader.h"
#include "wsman/soap/XmlFingerprint.h"

namespace pelk {

namespace {

// Pulls in a row without a new item after which the enumeration is stopped.
constexpr unsigned kIdlePullsAllowed = 2;

}  // namespace

bool PullProgress::stalledAfter(const xmlNode* body)
{
    bool brought = false;
    for (xmlNode* item = xml::firstElementChild(findItems(body)); item != nullptr; item = xml::nextElementSibling(item)) {
        // Only the item's fingerprint is kept, so a long enumeration costs
        // a few bytes per item; it is taken from the tree, not from the
        // item written out as text, which cost more than reading it.
        brought |= seen_.insert(xml::fingerprint(item)).second;
    }
    idlePulls_ = brought ? 0 : idlePulls_ + 1;
    return idlePulls_ >= kIdlePullsAllowed;
}

}  // namespace pelk
