// A fingerprint of an XML subtree, for telling apart items a peer may send
// again: two subtrees that would be written out as the same text (element
// and attribute names with their prefixes, the namespaces they declare,
// attribute values and texts, in order) get the same value, computed from
// the tree as it is walked, without the text being made.
#pragma once

#include <libxml/tree.h>

#include <cstddef>

namespace pelk::xml {

// The fingerprint of `node` and everything below it. Different subtrees
// give different values but for hash collisions (64-bit: negligible for an
// enumeration's items). Null gives the value of no node at all.
std::size_t fingerprint(const xmlNode* node);

}  // namespace pelk::xml
