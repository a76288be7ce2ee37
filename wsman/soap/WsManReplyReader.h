// Reading WS-Management replies into CIM values: endpoint references to
// object paths, items to instances, method output to arguments, and the
// items and end-of-sequence marker of an enumeration reply.
#pragma once

#include "wsman/cmpi/CMPIArgs.h"
#include "wsman/cmpi/CMPIInstance.h"
#include "wsman/cmpi/CMPIObjectPath.h"
#include "wsman/soap/XmlNode.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelk {

// The first reference parameters at or below `node` as a new path: the
// resource URI up to its first blank as class name, no namespace, one key
// per selector (a nested endpoint reference as a reference key) and, when
// they came in an endpoint reference below `node`, its text kept for
// sending it back (a bare reference keeps its own text only when a selector
// holds another reference). Null when the node holds no reference
// parameters with resource URI and selector set.
CMPIPtr<CMPIObjectPath> eprToObjectPath(const xmlNode* node);

// The first element child of `node` as a new instance of the class named by
// its namespace URI. A non-empty property list keeps only the listed
// properties. Nil elements are skipped, repeated names become string
// arrays, reference-typed elements references. With `withEpr`, the keys of
// the item's endpoint reference are added as key properties.
CMPIPtr<CMPIInstance> xmlToInstance(const std::vector<std::string>* propertyList, const xmlNode* node,
                                    bool withEpr);

// The instance element itself as a new instance, by the rules above,
// without endpoint-reference keys.
CMPIPtr<CMPIInstance> elementToInstance(const std::vector<std::string>* propertyList, const xmlNode* element);

// Adds the keys of the item's own endpoint reference (the item itself, or
// one after its instance element) to `instance`.
void addEprKeysToInstance(const xmlNode* item, CMPIInstance& instance);

// The key property names of a class, by the name its instance element (or,
// for a reference alone, the last segment of its resource URI) gives it;
// null when they are not known.
using KeyNamesOf = std::function<const std::vector<std::string>*(std::string_view className)>;

// What tells an item apart from the other items of its enumeration, as one
// text: the class and the selectors of the item's own endpoint reference (as
// addEprKeysToInstance reads it), in name order, a nested reference by its
// own identity, when they name the instance: every key of its class where
// `keyNamesOf` knows them, else any selector but __cimnamespace. Otherwise,
// where the keys are known, the class and the values of the key properties
// of its instance. Two items of one instance give the same text whatever
// the order of their selectors. Nothing when neither names the instance
// (no reference parameters with resource URI and selector set, or no key
// among them, and no key known): such an item is never taken for another.
std::optional<std::string> itemIdentity(const xmlNode* item, const KeyNamesOf& keyNamesOf = {});
// The same for the first reference parameters at or below `node`, the ones
// eprToObjectPath reads, by their selectors alone.
std::optional<std::string> referenceIdentity(const xmlNode* node, const KeyNamesOf& keyNamesOf = {});

// The selectors of one selector set with their names, chars in the tree,
// read once for all that is taken from them. Not `whole` for a set of more
// selectors than it holds, or one with a name the tree does not hold whole:
// then each use reads the set itself.
struct SelectorNames {
    static constexpr std::size_t kMost = 16;
    std::array<const xmlNode*, kMost> selector;
    std::array<const char*, kMost> name;
    std::array<std::size_t, kMost> size;
    std::size_t count = 0;
    bool whole = false;
};

// The parts of the reference parameters at or below a node; every part null
// (and no names) when one is missing.
struct ReferenceParts {
    const xmlNode* parameters = nullptr;
    const xmlNode* resource = nullptr;
    const xmlNode* set = nullptr;
    SelectorNames names;
};

// An item's own endpoint reference, found once for the two things a reader
// of items takes from it: the item's identity and its instance's keys.
class ItemReference {
public:
    explicit ItemReference(const xmlNode* item);
    // As itemIdentity(item, keyNamesOf).
    std::optional<std::string> identity(const KeyNamesOf& keyNamesOf = {}) const;
    // As xmlToInstance(propertyList, item, true).
    CMPIPtr<CMPIInstance> instance(const std::vector<std::string>* propertyList) const;

private:
    const xmlNode* item_;
    ReferenceParts parts_;
};

// The element children of the first element child of `node` as output
// arguments. -1 when `node` has no element child.
int xmlToMethodOutput(CMPIArgs& output, const xmlNode* node);

// True when the element carries xsi:nil="true".
bool isNilElement(const xmlNode* node);

// The items element of an enumeration reply body, or null.
xmlNode* findItems(const xmlNode* node);
// True when that items element holds at least one item.
bool holdsItems(const xmlNode* body);
// The end-of-sequence marker of an enumeration reply body, or null.
xmlNode* findEndOfSequence(const xmlNode* node);
// The text of wsen:EnumerationContext among the children of the body's
// first element child; empty when there is none.
std::string enumerationContext(const xmlNode* body);

// 0 when every string property of `a` has the same text in `b` at the same
// index, -1 otherwise (also when either is null or `b` has fewer properties).
int instancesMatch(const CMPIInstance* a, const CMPIInstance* b);

}  // namespace pelk
