// WS-Management replies to CIM values.
#include "wsman/soap/WsManReplyReader.h"

#include "wsman/cmpi/CMPIArray.h"
#include "wsman/cmpi/CMPIString.h"
#include "wsman/cmpi/NameIndex.h"
#include "wsman/soap/WsManDebug.h"
#include "wsman/soap/WsManNamespaces.h"
#include "wsman/transport/PasswordElements.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory_resource>
#include <optional>
#include <strings.h>
#include <string_view>
#include <vector>

namespace pelk {

namespace {

const char* kBlanks = " \t\r\n";

// Text up to its first blank, ignoring blanks that only lead it. Read for
// every item of a reply (its class), so through the C library's scans.
std::string_view firstWordOf(const char* text)
{
    const char* start = text + std::strspn(text, kBlanks);
    return {start, std::strcspn(start, kBlanks)};
}

std::string firstWord(const char* text)
{
    return std::string(firstWordOf(text));
}

std::string eprTextOf(const xmlNode* epr)
{
    xml::DocPtr doc = xml::newDocument();
    if (!doc) {
        return {};
    }
    xmlNode* root = xml::setRootElement(doc.get(), wsns::kAddressing, wsns::kAddressingPrefix, "EndpointReference");
    for (xmlNode* child = xml::firstElementChild(epr); child != nullptr; child = xml::nextElementSibling(child)) {
        xml::appendCopy(root, child);
    }
    return xml::serialize(doc.get(), true);
}

bool holdsEndpointReference(const xmlNode* selector)
{
    for (xmlNode* child = xml::firstElementChild(selector); child != nullptr; child = xml::nextElementSibling(child)) {
        if (xml::findSelfOrDescendant(child, wsns::kAddressing, "EndpointReference") != nullptr) {
            return true;
        }
    }
    return false;
}

// The selector's Name ("" when it has none).
const char* selectorName(const xmlNode* selector, std::string& scratch)
{
    const char* name = xml::attributeChars(selector, "Name", scratch);
    return name != nullptr ? name : "";
}

void readSelectorNames(const xmlNode* set, SelectorNames& names)
{
    names.count = 0;
    names.whole = false;
    std::string scratch;
    for (const xmlNode* selector = xml::firstElementChild(set); selector != nullptr;
         selector = xml::nextElementSibling(selector)) {
        const char* name = selectorName(selector, scratch);
        if (names.count == SelectorNames::kMost || name == scratch.c_str()) {
            names.count = 0;
            return;
        }
        names.selector[names.count] = selector;
        names.name[names.count] = name;
        names.size[names.count] = std::strlen(name);
        ++names.count;
    }
    names.whole = true;
}

// Calls `each(selector, name)` for the selectors of `set` in order, until it
// gives false; false then. The name (a string_view) is valid during the call.
template <class Each>
bool eachSelector(const xmlNode* set, const SelectorNames& names, const Each& each)
{
    if (names.whole) {
        for (std::size_t i = 0; i < names.count; ++i) {
            if (!each(names.selector[i], std::string_view(names.name[i], names.size[i]))) {
                return false;
            }
        }
        return true;
    }
    std::string scratch;
    for (const xmlNode* selector = xml::firstElementChild(set); selector != nullptr;
         selector = xml::nextElementSibling(selector)) {
        if (!each(selector, std::string_view(selectorName(selector, scratch)))) {
            return false;
        }
    }
    return true;
}

ReferenceParts referenceParts(const xmlNode* node)
{
    ReferenceParts parts;
    parts.parameters = xml::findSelfOrDescendant(node, wsns::kAddressing, "ReferenceParameters");
    parts.resource = xml::findSelfOrDescendant(parts.parameters, wsns::kWsman, "ResourceURI");
    parts.set = xml::findSelfOrDescendant(parts.parameters, wsns::kWsman, "SelectorSet");
    if (parts.resource == nullptr || parts.set == nullptr) {
        return {};
    }
    readSelectorNames(parts.set, parts.names);
    return parts;
}

// The element whose children make a path's text: the endpoint reference its
// parameters came in. A bare reference (address and parameters straight in
// a property) is rebuilt from its keys when sent, unless one of its
// selectors holds another reference, which keys would flatten to text: then
// it is its own element. Never a reference nested in a selector, which is
// another object. Null when the path is rebuilt from its keys.
const xmlNode* eprTextSource(const xmlNode* node, const xmlNode* parameters)
{
    if (parameters == node) {
        return nullptr;
    }
    const xmlNode* holder = parameters->parent;
    if (xml::isElement(holder, wsns::kAddressing, "EndpointReference")) {
        return holder;
    }
    return xml::findSelfOrDescendant(node, wsns::kAddressing, "EndpointReference") != nullptr ? holder : nullptr;
}

// Hands one selector to `add(name, value, type)` as a key: its text, a
// string without text when it holds none, or its nested endpoint reference
// as a reference. Texts go as chars, so that the container makes the one
// string it keeps straight from the tree.
template <class Add>
void addSelectorKey(const xmlNode* selector, const char* name, const Add& add)
{
    CMPIValue value;
    if (holdsEndpointReference(selector)) {
        if (CMPIPtr<CMPIObjectPath> reference = eprToObjectPath(selector)) {
            value.ref = reference.get();
            add(name, value, CMPI_ref);
        }
        return;
    }
    std::string textCopy;
    if (const char* text = xml::nodeTextChars(selector, textCopy)) {
        value.chars = text;
        add(name, value, CMPI_chars);
        return;
    }
    if (CMPIPtr<CMPIString> none = CMNewString(nullptr)) {
        value.string = none.get();
        add(name, value, CMPI_string);
    }
}

bool isNamespaceSelector(const char* name)
{
    return strcasecmp(name, "__cimnamespace") == 0;
}

// Two selectors of one set that share a name (letter case aside) but not
// their value (a nested reference never matches) say two things of one key,
// which a system refuses as wsman:InvalidSelectors; taking either value
// would join the reference to an instance it may not name. Such a set hands
// on the namespace alone: it names no instance. A key repeated with its
// value is handed on once: the path would otherwise hold, and send back,
// the one key twice. Key names are compared without letter case.
bool sameSelectorValue(const xmlNode* a, const xmlNode* b)
{
    if (holdsEndpointReference(a) || holdsEndpointReference(b)) {
        return false;
    }
    std::string copyA;
    std::string copyB;
    const char* textA = xml::nodeTextChars(a, copyA);
    const char* textB = xml::nodeTextChars(b, copyB);
    return std::strcmp(textA != nullptr ? textA : "", textB != nullptr ? textB : "") == 0;
}

// strcasecmp's test in the C locale the program runs in (ASCII letters
// alone have cases), made in place: a set's every pair of names of one
// length is compared.
bool sameKeyName(const char* a, const char* b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (; lower(*a) == lower(*b); ++a, ++b) {
        if (*a == '\0') {
            return true;
        }
    }
    return false;
}

// The selector's Name in lower case.
std::string lowerSelectorName(const xmlNode* selector)
{
    std::string scratch;
    std::string name = selectorName(selector, scratch);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

// The selectors of a set that are handed on as keys, in document order: all
// of them but repeats, or the namespace alone when two contradict each other
// (sameSelectorValue). A set whose names are read whole (every set a system
// sends) is told apart in place, each name against those before it; others
// through a table of lower-cased names.
class HandedSelectors {
public:
    HandedSelectors(const xmlNode* set, const SelectorNames& names) : names_(names)
    {
        if (names.whole) {
            markHandedInPlace();
        } else {
            readThroughTable(set);
        }
    }

    // Calls `each(selector, name)` for every selector handed on, in order.
    template <class Each>
    void forEach(const Each& each) const
    {
        if (names_.whole) {
            for (std::size_t i = 0; i < names_.count; ++i) {
                if ((handed_ & (1U << i)) != 0) {
                    each(names_.selector[i], names_.name[i]);
                }
            }
            return;
        }
        std::string scratch;
        for (const xmlNode* selector : large_) {
            each(selector, selectorName(selector, scratch));
        }
    }

private:
    void markHandedInPlace()
    {
        const std::size_t count = names_.count;
        std::uint32_t repeated = 0;
        bool contradict = false;
        for (std::size_t i = 1; i < count; ++i) {
            for (std::size_t first = 0; first < i; ++first) {
                if (names_.size[i] == names_.size[first] && sameKeyName(names_.name[i], names_.name[first])) {
                    repeated |= 1U << i;
                    contradict = contradict || !sameSelectorValue(names_.selector[first], names_.selector[i]);
                    break;
                }
            }
        }
        handed_ = ((1U << count) - 1) & ~repeated;
        for (std::size_t i = 0; contradict && i < count; ++i) {
            if (!isNamespaceSelector(names_.name[i])) {
                handed_ &= ~(1U << i);
            }
        }
    }

    void readThroughTable(const xmlNode* set)
    {
        std::map<std::string, const xmlNode*> first;
        bool contradict = false;
        for (const xmlNode* selector = xml::firstElementChild(set); selector != nullptr;
             selector = xml::nextElementSibling(selector)) {
            const auto [at, added] = first.emplace(lowerSelectorName(selector), selector);
            if (added) {
                large_.push_back(selector);
            } else if (!sameSelectorValue(at->second, selector)) {
                contradict = true;
            }
        }
        if (contradict) {
            std::erase_if(large_, [](const xmlNode* selector) {
                std::string scratch;
                return !isNamespaceSelector(selectorName(selector, scratch));
            });
        }
    }

    const SelectorNames& names_;
    // Bit i: the i-th of `names_` is handed on.
    std::uint32_t handed_ = 0;
    std::vector<const xmlNode*> large_;
};

// Hands each selector of `set` that HandedSelectors keeps to `add` as a key
// (addSelectorKey).
template <class Add>
void addSelectorKeys(const xmlNode* set, const SelectorNames& names, const Add& add)
{
    HandedSelectors(set, names).forEach(
        [&](const xmlNode* selector, const char* name) { addSelectorKey(selector, name, add); });
}

// The item's own endpoint reference: the item itself, or one after its
// instance; never one inside the instance, which is a property's.
const xmlNode* itemEndpointReference(const xmlNode* item)
{
    if (xml::isElement(item, wsns::kAddressing, "EndpointReference")) {
        return item;
    }
    const xmlNode* instance = xml::firstElementChild(item);
    if (xml::isElement(instance, wsns::kAddressing, "EndpointReference")) {
        return instance;
    }
    for (const xmlNode* child = xml::nextElementSibling(instance); child != nullptr;
         child = xml::nextElementSibling(child)) {
        if (const xmlNode* epr = xml::findSelfOrDescendant(child, wsns::kAddressing, "EndpointReference")) {
            return epr;
        }
    }
    return nullptr;
}

// Marks in an identity text: XML 1.0 text cannot hold these characters, so
// no name or value can be taken for them.
constexpr char kEnd = '\0';
constexpr char kNestedStart = '\1';
constexpr char kNestedEnd = '\2';
constexpr char kNoText = '\3';
constexpr char kFromProperties = '\4';

void appendIdentity(const ReferenceParts& parts, std::string& out);

// One selector's value in an identity: its text, or its nested reference's
// identity between marks.
void appendSelectorValue(const xmlNode* selector, std::string& out)
{
    if (holdsEndpointReference(selector)) {
        const ReferenceParts nested = referenceParts(selector);
        if (nested.parameters != nullptr) {
            out += kNestedStart;
            appendIdentity(nested, out);
            out += kNestedEnd;
        }
        return;
    }
    std::string copy;
    const char* text = xml::nodeTextChars(selector, copy);
    if (text != nullptr) {
        out += text;
    } else {
        out += kNoText;
    }
}

// Whether the names of a set ascend, told from the names alone.
bool namesAscend(const xmlNode* set, const SelectorNames& names)
{
    if (names.whole) {
        for (std::size_t i = 1; i < names.count; ++i) {
            if (std::string_view(names.name[i], names.size[i]) <=
                std::string_view(names.name[i - 1], names.size[i - 1])) {
                return false;
            }
        }
        return true;
    }
    std::string previous;
    bool first = true;
    return eachSelector(set, names, [&](const xmlNode*, std::string_view name) {
        if (!first && name <= previous) {
            return false;
        }
        first = false;
        previous.assign(name);
        return true;
    });
}

// Every selector as name and value, in document order. Systems send them in
// name order as a rule, so that is the cheap way; false, with `out` as it
// was, when the names do not ascend. The order is known before any value
// is made: a value may be a nested reference's whole identity, and making
// it here and again when sorting would double the work at every level of
// nesting, which a reply of a few kilobytes could make endless.
bool appendSelectorsAsSent(const xmlNode* set, const SelectorNames& names, std::string& out)
{
    if (!namesAscend(set, names)) {
        return false;
    }
    eachSelector(set, names, [&](const xmlNode* selector, std::string_view name) {
        out += name;
        out += kEnd;
        appendSelectorValue(selector, out);
        out += kEnd;
        return true;
    });
    return true;
}

// appendSelectorsAsSent for a set read whole, in name order, whose values
// are texts held whole in the tree (what a system sends): the pieces are
// measured first and written at once. False, with `out` as it was, for any
// other set.
bool appendTextSelectorsAsSent(const SelectorNames& names, std::string& out)
{
    if (!names.whole) {
        return false;
    }
    std::array<std::string_view, SelectorNames::kMost> values;
    std::string scratch;
    std::size_t total = 0;
    for (std::size_t i = 0; i < names.count; ++i) {
        const std::string_view name(names.name[i], names.size[i]);
        if (i > 0 && name <= std::string_view(names.name[i - 1], names.size[i - 1])) {
            return false;
        }
        if (holdsEndpointReference(names.selector[i])) {
            return false;
        }
        const char* text = xml::nodeTextChars(names.selector[i], scratch);
        if (text != nullptr && text == scratch.c_str()) {
            return false;
        }
        values[i] = text != nullptr ? std::string_view(text) : std::string_view(&kNoText, 1);
        total += name.size() + values[i].size() + 2;
    }
    const std::size_t start = out.size();
    out.resize(start + total);
    char* to = out.data() + start;
    for (std::size_t i = 0; i < names.count; ++i) {
        to = std::copy_n(names.name[i], names.size[i], to);
        *to++ = kEnd;
        to = std::copy_n(values[i].data(), values[i].size(), to);
        *to++ = kEnd;
    }
    return true;
}

void appendSelectorsSorted(const xmlNode* set, const SelectorNames& names, std::string& out)
{
    std::vector<std::pair<std::string, std::string>> selectors;
    eachSelector(set, names, [&](const xmlNode* selector, std::string_view name) {
        std::string value;
        appendSelectorValue(selector, value);
        selectors.emplace_back(name, std::move(value));
        return true;
    });
    std::sort(selectors.begin(), selectors.end());
    for (const auto& [name, value] : selectors) {
        out += name;
        out += kEnd;
        out += value;
        out += kEnd;
    }
}

// The class (as eprToObjectPath names it) and every selector in name order,
// so that two replies of one instance agree whatever order their selectors
// come in.
void appendIdentity(const ReferenceParts& parts, std::string& out)
{
    std::string copy;
    const char* uri = xml::nodeTextChars(parts.resource, copy);
    out += firstWordOf(uri != nullptr ? uri : "");
    out += kEnd;
    if (!appendTextSelectorsAsSent(parts.names, out) && !appendSelectorsAsSent(parts.set, parts.names, out)) {
        appendSelectorsSorted(parts.set, parts.names, out);
    }
}

constexpr std::string_view kNamespaceSelector = "__cimnamespace";

bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Whether the selectors name one instance: every key of the class when its
// keys are known; else any selector but the namespace, which all the items
// of an enumeration share.
bool holdsKeySelectors(const xmlNode* set, const SelectorNames& names, const std::vector<std::string>* keyNames)
{
    if (keyNames == nullptr) {
        // Stopped (false) at the first selector that is not the namespace.
        return !eachSelector(set, names, [](const xmlNode*, std::string_view name) {
            return sameName(name, kNamespaceSelector);
        });
    }
    for (const std::string& key : *keyNames) {
        // Stopped at the key's selector.
        if (eachSelector(set, names, [&](const xmlNode*, std::string_view name) { return !sameName(name, key); })) {
            return false;
        }
    }
    return !keyNames->empty();
}

// A key property's value in an identity: its reference's identity between
// marks, or its text.
void appendPropertyValue(const xmlNode* property, std::string& out)
{
    const ReferenceParts reference = referenceParts(property);
    if (reference.parameters != nullptr) {
        out += kNestedStart;
        appendIdentity(reference, out);
        out += kNestedEnd;
        return;
    }
    std::string copy;
    const char* text = xml::nodeTextChars(property, copy);
    if (text != nullptr) {
        out += text;
    } else {
        out += kNoText;
    }
}

const xmlNode* childNamed(const xmlNode* element, std::string_view name)
{
    for (xmlNode* child = xml::firstElementChild(element); child != nullptr; child = xml::nextElementSibling(child)) {
        if (sameName(xml::localName(child), name)) {
            return child;
        }
    }
    return nullptr;
}

// The instance element's class and the values of its key properties, in
// the order of `keyNames`; nothing when one of them is missing or nil.
std::optional<std::string> propertyIdentity(const xmlNode* instance, const std::vector<std::string>& keyNames)
{
    if (instance == nullptr || keyNames.empty()) {
        return std::nullopt;
    }
    std::string identity(1, kFromProperties);
    identity += xml::localName(instance);
    identity += kEnd;
    for (const std::string& key : keyNames) {
        const xmlNode* property = childNamed(instance, key);
        if (property == nullptr || isNilElement(property)) {
            return std::nullopt;
        }
        identity += key;
        identity += kEnd;
        appendPropertyValue(property, identity);
        identity += kEnd;
    }
    return identity;
}

// The identity of an item with the reference `parts` and the instance
// element `instance` (null for a reference alone), the keys of its class
// `keyNames` (null when not known): its selectors when they hold the keys,
// else its instance's key properties.
std::optional<std::string> identityOf(const ReferenceParts& parts, const xmlNode* instance,
                                      const std::vector<std::string>* keyNames)
{
    if (parts.parameters != nullptr && holdsKeySelectors(parts.set, parts.names, keyNames)) {
        // A class URI and four or five keys with their values: grown once
        // from 128 bytes for most items, so made that size at once.
        std::string identity;
        identity.reserve(256);
        appendIdentity(parts, identity);
        return identity;
    }
    return keyNames != nullptr ? propertyIdentity(instance, *keyNames) : std::nullopt;
}

// The class name a reference's resource URI ends in.
std::string referenceClassName(const ReferenceParts& parts)
{
    std::string copy;
    const char* uri = parts.resource == nullptr ? nullptr : xml::nodeTextChars(parts.resource, copy);
    const std::string_view word = firstWordOf(uri != nullptr ? uri : "");
    return std::string(word.substr(word.rfind('/') + 1));
}

const std::vector<std::string>* keyNamesFor(std::string_view className, const KeyNamesOf& keyNamesOf)
{
    return keyNamesOf && !className.empty() ? keyNamesOf(className) : nullptr;
}

constexpr uint32_t kNone = NameIndex::kNone;

// One element child as the single walk over the children saw it, so that
// the readers need not visit its node again: its local name and, for the
// usual value element (no content, or one text node), its text. Both are
// borrowed from the tree.
struct Child {
    const xmlNode* node = nullptr;
    std::string_view name;
    const char* text = nullptr;  // when plain: the text, null for none
    uint32_t nameNumber = 0;
    uint32_t nextText = kNone;  // the next child holding a text of its name
    bool plain = false;
    bool holdsElements = false;
    bool nil = false;
};

Child seeChild(const xmlNode* node)
{
    Child child{.node = node, .name = xml::localName(node)};
    const xmlNode* content = node->children;
    if (content == nullptr) {
        child.plain = true;
    } else if (content->next == nullptr && content->type == XML_TEXT_NODE) {
        child.plain = true;
        const char* text = reinterpret_cast<const char*>(content->content);
        child.text = text != nullptr && text[0] != '\0' ? text : nullptr;
    } else {
        child.holdsElements = xml::hasElementChild(node);
    }
    // Most value elements carry no attribute at all.
    child.nil = node->properties != nullptr && isNilElement(node);
    return child;
}

// The text of a child as nodeText gives it; `copy` keeps gathered content.
const char* textOf(const Child& child, std::string& copy)
{
    return child.plain ? child.text : xml::nodeTextChars(child.node, copy);
}

// The children that hold the texts of one name (the first, chained in
// element order through Child::nextText), and its reference.
struct PropertyValues {
    std::string_view name;  // borrowed from the tree, which ends it with a NUL
    uint32_t first = kNone;
    uint32_t last = kNone;
    uint32_t texts = 0;
    bool array = false;
    CMPIPtr<CMPIObjectPath> reference;

    bool holdsTexts() const { return first != kNone; }
};

// The values of an element's children; their texts are in `children`.
struct ElementValues {
    explicit ElementValues(std::pmr::memory_resource* room) : children(room), values(room) {}

    std::pmr::vector<Child> children;
    std::pmr::vector<PropertyValues> values;

    void addText(PropertyValues& target, uint32_t child)
    {
        if (target.first == kNone) {
            target.first = child;
        } else {
            children[target.last].nextText = child;
        }
        target.last = child;
        ++target.texts;
    }
};

bool listedIn(const std::vector<std::string>& propertyList, std::string_view name)
{
    return std::find(propertyList.begin(), propertyList.end(), name) != propertyList.end();
}

// Asked for every child of every item: the usual answer (no list) costs no
// call.
inline bool listed(const std::vector<std::string>* propertyList, std::string_view name)
{
    return propertyList == nullptr || propertyList->empty() || listedIn(*propertyList, name);
}

// Per local name: the child that first carries it, how many of its
// elements are still to come, and its place among the values read.
struct NameSeen {
    uint32_t firstChild = 0;
    uint32_t later = 0;
    uint32_t slot = kNone;
};

// Up to this many children their names are searched in place, beyond it
// through a table.
constexpr size_t kNamesSearchedInPlace = 16;

// Room on the stack for the records readValues keeps of an element of up to
// kNamesSearchedInPlace children, the shape of most instances, so that
// reading one allocates nothing of its own; more take room from the heap.
class ReadingRoom {
public:
    std::pmr::memory_resource* get() { return &resource_; }

private:
    static constexpr size_t kBytes =
        kNamesSearchedInPlace * (sizeof(Child) + sizeof(NameSeen) + sizeof(PropertyValues)) + 256;
    alignas(std::max_align_t) std::byte buffer_[kBytes];
    std::pmr::monotonic_buffer_resource resource_{buffer_, kBytes};
};

// Numbers the children's names, first seen first, and counts each name.
std::pmr::vector<NameSeen> numberNames(std::pmr::vector<Child>& children, std::pmr::memory_resource* room)
{
    std::pmr::vector<NameSeen> names(room);
    names.reserve(children.size());
    NameIndex index;
    const bool indexed = children.size() > kNamesSearchedInPlace;
    if (indexed) {
        index.reserve(children.size());
    }
    auto nameAt = [&](uint32_t position) { return children[names[position].firstChild].name; };
    auto find = [&](std::string_view name) {
        if (indexed) {
            return index.find(name, nameAt);
        }
        for (uint32_t position = 0; position < names.size(); ++position) {
            if (nameAt(position) == name) {
                return position;
            }
        }
        return kNone;
    };
    for (uint32_t i = 0; i < children.size(); ++i) {
        Child& child = children[i];
        uint32_t position = find(child.name);
        if (position == kNone) {
            position = static_cast<uint32_t>(names.size());
            names.push_back({.firstChild = i});
            if (indexed) {
                index.insert(position, nameAt);
            }
        }
        ++names[position].later;
        child.nameNumber = position;
    }
    return names;
}

void writePropertyDebugLine(const Child& child)
{
    std::string copy;
    const char* text = textOf(child, copy);
    const std::string shown = isPasswordElementName(child.name) ? std::string(kPasswordMask) : (text ? text : "");
    wsmanDebugWrite("[PROP_EXTRACT] name='" + std::string(child.name) + "', value='" + shown + "'\n");
}

// A reference at or below the child's element, read as a path, or null.
CMPIPtr<CMPIObjectPath> readReferenceIn(const Child& child)
{
    if (xml::findSelfOrDescendant(child.node, wsns::kAddressing, "ReferenceParameters") == nullptr) {
        return nullptr;
    }
    return eprToObjectPath(child.node);
}

// Most children are plain values: their record answers without a visit,
// and without a call.
inline CMPIPtr<CMPIObjectPath> referenceIn(const Child& child)
{
    if (!child.holdsElements && child.name != "ReferenceParameters") {
        return nullptr;
    }
    return readReferenceIn(child);
}

// Reads the element children of `element` (`count` of them) as named
// values in first-seen order, by the rules shared by instances and method
// output: a name whose first text has a later sibling of the same name is
// an array. The children are walked once; names are numbered through a
// table, so a reply with many distinct names reads in linear time; texts
// stay in the tree until the values are made. The records take their room
// from `room`.
ElementValues readValues(const xmlNode* element, size_t count, const std::vector<std::string>* propertyList,
                         bool debugLines, std::pmr::memory_resource* room)
{
    ElementValues read(room);
    read.children.reserve(count);
    for (xmlNode* node = xml::firstElementChild(element); node != nullptr; node = xml::nextElementSibling(node)) {
        read.children.push_back(seeChild(node));
    }
    std::pmr::vector<NameSeen> names = numberNames(read.children, room);
    read.values.reserve(names.size());
    for (uint32_t i = 0; i < read.children.size(); ++i) {
        const Child& child = read.children[i];
        NameSeen& seen = names[child.nameNumber];
        const uint32_t laterSiblings = --seen.later;
        if (!listed(propertyList, child.name)) {
            continue;
        }
        const bool added = seen.slot == kNone;
        auto slot = [&]() -> PropertyValues& {
            if (seen.slot == kNone) {
                seen.slot = static_cast<uint32_t>(read.values.size());
                read.values.emplace_back().name = child.name;
            }
            return read.values[seen.slot];
        };
        if (CMPIPtr<CMPIObjectPath> path = referenceIn(child)) {
            slot().reference = std::move(path);
            continue;
        }
        if (child.nil) {
            continue;
        }
        if (debugLines && wsmanDebugOn()) {
            writePropertyDebugLine(child);
        }
        PropertyValues& target = slot();
        if (added) {
            target.array = laterSiblings > 0;
        }
        read.addText(target, i);
    }
    return read;
}

// The CIM value of one name: a reference, a string array or a string, made
// for the one container it goes to. `owner` holds its native object until
// the container takes it over.
struct BuiltValue {
    CMPIValue value;
    CMPIType type = CMPI_null;
    CMPIPtr<CMPIObject> owner;
};

// `newString(text)` makes a single string value for its container.
template <class NewString>
bool buildValue(PropertyValues& values, const std::pmr::vector<Child>& children, BuiltValue& built,
                const NewString& newString)
{
    if (values.reference && !values.holdsTexts()) {
        built.value.ref = values.reference.get();
        built.type = CMPI_ref;
        built.owner = std::move(values.reference);
        return true;
    }
    if (!values.holdsTexts()) {
        return false;
    }
    std::string copy;
    if (!values.array && values.first == values.last) {
        CMPIPtr<CMPIString> string = newString(textOf(children[values.first], copy));
        built.value.string = string.get();
        built.type = CMPI_string;
        built.owner = std::move(string);
        return built.owner != nullptr;
    }
    CMPIPtr<CMPIArray> array = CMNewArray(0, CMPI_string);
    if (!array) {
        return false;
    }
    array->reserve(values.texts);
    for (uint32_t i = values.first; i != kNone; i = children[i].nextText) {
        CMPIValue value;
        value.string = CMNewString(textOf(children[i], copy)).release();
        array->adoptElement(value, CMPI_string);
    }
    built.value.array = array.get();
    built.type = CMPI_string | CMPI_ARRAY;
    built.owner = std::move(array);
    return true;
}

void writeInstanceDebugLines(const CMPIInstance& instance)
{
    if (!wsmanDebugOn()) {
        return;
    }
    char line[512];
    const CMPICount count = instance.getPropertyCount();
    std::snprintf(line, sizeof line, "[INST_CREATED] CMPIInstance has %d properties\n", static_cast<int>(count));
    wsmanDebugWrite(line);
    for (CMPICount i = 0; i < count; ++i) {
        std::string name;
        const CMPIData data = instance.getPropertyAt(i, &name);
        std::snprintf(line, sizeof line, "  [PROP_%d] %s (type=%d, state=%d)\n", static_cast<int>(i), name.c_str(),
                      static_cast<int>(data.type), static_cast<int>(data.state));
        wsmanDebugWrite(line);
    }
}

// An empty instance of the class the instance element's namespace names.
CMPIPtr<CMPIInstance> newInstanceFor(const xmlNode* element)
{
    // An instance element without namespace is named by its local name.
    const char* uri = xml::namespaceUri(element);
    std::string className(uri != nullptr ? firstWordOf(uri) : xml::localName(element));
    return allocateNative<CMPIInstance>(nullptr, std::move(className));
}

// Reads the values of an element whose listed names all differ (a wide
// instance) straight into the empty `instance`: each child is one value, so
// the instance's own name table is the only one, and no record of the
// children is kept. Gives up (false) at the first listed name that comes
// again, even as nil, or value that cannot be made: the general reading
// then starts over, since a repeated name makes an array of what came
// before.
bool readDistinctValues(const xmlNode* element, const std::vector<std::string>* propertyList,
                        CMPIInstance& instance)
{
    std::string copy;
    for (xmlNode* node = xml::firstElementChild(element); node != nullptr; node = xml::nextElementSibling(node)) {
        const Child child = seeChild(node);
        if (!listed(propertyList, child.name)) {
            continue;
        }
        const char* name = child.name.data();
        if (CMPIPtr<CMPIObjectPath> path = referenceIn(child)) {
            CMPIValue value;
            value.ref = path.release();
            if (instance.adoptNewProperty(name, value, CMPI_ref).rc != CMPI_RC_OK) {
                return false;
            }
            continue;
        }
        if (child.nil) {
            if (instance.getProperty(name).state != CMPI_notFound) {
                return false;
            }
            continue;
        }
        if (instance.addNewStringProperty(name, textOf(child, copy)).rc != CMPI_RC_OK) {
            return false;
        }
    }
    return true;
}

// Reads the element's values (of `children` children) into the empty
// `instance` by the general rules (readValues).
void readAnyValues(const xmlNode* element, size_t children, const std::vector<std::string>* propertyList,
                   CMPIInstance& instance)
{
    ReadingRoom room;
    ElementValues read = readValues(element, children, propertyList, true, room.get());
    instance.reserveProperties(static_cast<CMPICount>(read.values.size()));
    auto newString = [&instance](const char* text) { return instance.newString(text); };
    for (PropertyValues& values : read.values) {
        BuiltValue built;
        if (buildValue(values, read.children, built, newString)) {
            built.owner.release();
            instance.adoptDistinctProperty(values.name, built.value, built.type);
        }
    }
}

// The element of many children read as distinct names, the shape of a wide
// instance; null when it is not one (or memory runs out).
CMPIPtr<CMPIInstance> readWideInstance(const std::vector<std::string>* propertyList, const xmlNode* element,
                                       size_t children)
{
    CMPIPtr<CMPIInstance> instance = newInstanceFor(element);
    if (!instance) {
        return nullptr;
    }
    const bool listing = propertyList != nullptr && !propertyList->empty();
    instance->reserveProperties(static_cast<CMPICount>(listing ? std::min(children, propertyList->size()) : children));
    return readDistinctValues(element, propertyList, *instance) ? std::move(instance) : nullptr;
}

// The instance element as an instance of the class its namespace names.
// With the debug lines on, only the general way writes them.
CMPIPtr<CMPIInstance> readInstance(const std::vector<std::string>* propertyList, const xmlNode* element)
{
    if (element == nullptr) {
        return nullptr;
    }
    const size_t children = xmlChildElementCount(const_cast<xmlNode*>(element));
    if (children > kNamesSearchedInPlace && !wsmanDebugOn()) {
        if (CMPIPtr<CMPIInstance> wide = readWideInstance(propertyList, element, children)) {
            return wide;
        }
    }
    CMPIPtr<CMPIInstance> instance = newInstanceFor(element);
    if (instance) {
        readAnyValues(element, children, propertyList, *instance);
    }
    return instance;
}

}  // namespace

CMPIPtr<CMPIObjectPath> eprToObjectPath(const xmlNode* node)
{
    const ReferenceParts parts = referenceParts(node);
    if (parts.parameters == nullptr) {
        return nullptr;
    }
    std::string copy;
    const char* uri = xml::nodeTextChars(parts.resource, copy);
    const std::string className = firstWord(uri != nullptr ? uri : "");
    CMPIPtr<CMPIObjectPath> path = CMNewObjectPath(nullptr, className.c_str());
    if (!path) {
        return nullptr;
    }
    if (const xmlNode* source = eprTextSource(node, parts.parameters)) {
        path->setEprText(eprTextOf(source).c_str());
    }
    addSelectorKeys(parts.set, parts.names, [&](const char* name, const CMPIValue& value, CMPIType type) {
        path->addKey(name, &value, type);
    });
    return path;
}

namespace {

void addKeysOf(const ReferenceParts& parts, CMPIInstance& instance)
{
    if (parts.parameters == nullptr) {
        return;
    }
    addSelectorKeys(parts.set, parts.names, [&](const char* name, const CMPIValue& value, CMPIType type) {
        instance.addKeyProperty(name, &value, type);
    });
}

}  // namespace

CMPIPtr<CMPIInstance> xmlToInstance(const std::vector<std::string>* propertyList, const xmlNode* node, bool withEpr)
{
    CMPIPtr<CMPIInstance> instance = readInstance(propertyList, xml::firstElementChild(node));
    if (!instance) {
        return nullptr;
    }
    if (withEpr) {
        addEprKeysToInstance(node, *instance);
    }
    writeInstanceDebugLines(*instance);
    return instance;
}

CMPIPtr<CMPIInstance> elementToInstance(const std::vector<std::string>* propertyList, const xmlNode* element)
{
    CMPIPtr<CMPIInstance> instance = readInstance(propertyList, element);
    if (instance) {
        writeInstanceDebugLines(*instance);
    }
    return instance;
}

void addEprKeysToInstance(const xmlNode* item, CMPIInstance& instance)
{
    addKeysOf(referenceParts(itemEndpointReference(item)), instance);
}

std::optional<std::string> itemIdentity(const xmlNode* item, const KeyNamesOf& keyNamesOf)
{
    return ItemReference(item).identity(keyNamesOf);
}

std::optional<std::string> referenceIdentity(const xmlNode* node, const KeyNamesOf& keyNamesOf)
{
    const ReferenceParts parts = referenceParts(node);
    return identityOf(parts, nullptr, keyNamesFor(referenceClassName(parts), keyNamesOf));
}

ItemReference::ItemReference(const xmlNode* item) : item_(item), parts_(referenceParts(itemEndpointReference(item)))
{
}

std::optional<std::string> ItemReference::identity(const KeyNamesOf& keyNamesOf) const
{
    const ReferenceParts& parts = parts_;
    // The instance element names the class; an item that is a reference
    // alone is named by its resource URI.
    const xmlNode* instance = xml::firstElementChild(item_);
    const bool referenceAlone = instance == nullptr || xml::isElement(item_, wsns::kAddressing, "EndpointReference") ||
                                xml::isElement(instance, wsns::kAddressing, "EndpointReference");
    if (!referenceAlone) {
        return identityOf(parts, instance, keyNamesFor(xml::localName(instance), keyNamesOf));
    }
    return identityOf(parts, nullptr, keyNamesFor(referenceClassName(parts), keyNamesOf));
}

CMPIPtr<CMPIInstance> ItemReference::instance(const std::vector<std::string>* propertyList) const
{
    CMPIPtr<CMPIInstance> instance = readInstance(propertyList, xml::firstElementChild(item_));
    if (!instance) {
        return nullptr;
    }
    addKeysOf(parts_, *instance);
    writeInstanceDebugLines(*instance);
    return instance;
}

int xmlToMethodOutput(CMPIArgs& output, const xmlNode* node)
{
    const xmlNode* element = xml::firstElementChild(node);
    if (element == nullptr) {
        return -1;
    }
    ReadingRoom room;
    const size_t children = xmlChildElementCount(const_cast<xmlNode*>(element));
    ElementValues read = readValues(element, children, nullptr, false, room.get());
    auto newString = [](const char* text) { return CMNewString(text); };
    for (PropertyValues& values : read.values) {
        BuiltValue built;
        if (buildValue(values, read.children, built, newString)) {
            output.addArg(values.name.data(), &built.value, built.type);
        }
    }
    return 0;
}

bool isNilElement(const xmlNode* node)
{
    if (node == nullptr || node->type != XML_ELEMENT_NODE) {
        return false;
    }
    std::string copy;
    const char* nil = xml::attributeChars(node, "nil", copy, wsns::kXsi);
    return nil != nullptr && (std::strcmp(nil, "true") == 0 || std::strcmp(nil, "1") == 0);
}

xmlNode* findItems(const xmlNode* node)
{
    const xmlNode* response = xml::firstElementChild(node);
    for (int index : {0, 1, 2}) {
        xmlNode* child = xml::elementChildAt(response, index);
        if (child != nullptr && xml::localName(child) == "Items") {
            return child;
        }
    }
    if (xmlNode* items = xml::findSelfOrDescendant(node, wsns::kEnumeration, "Items")) {
        return items;
    }
    return xml::findSelfOrDescendant(node, wsns::kWsman, "Items");
}

bool holdsItems(const xmlNode* body)
{
    return xml::firstElementChild(findItems(body)) != nullptr;
}

xmlNode* findEndOfSequence(const xmlNode* node)
{
    const xmlNode* response = xml::firstElementChild(node);
    for (int index : {0, 1, 2, 3}) {
        xmlNode* child = xml::elementChildAt(response, index);
        if (child != nullptr && xml::localName(child) == "EndOfSequence") {
            return child;
        }
    }
    return xml::findSelfOrDescendant(node, wsns::kWsman, "EndOfSequence");
}

std::string enumerationContext(const xmlNode* body)
{
    const xmlNode* context = xml::findChild(xml::firstElementChild(body), wsns::kEnumeration, "EnumerationContext");
    return firstWord(xml::nodeText(context).value_or("").c_str());
}

int instancesMatch(const CMPIInstance* a, const CMPIInstance* b)
{
    if (a == nullptr || b == nullptr || b->getPropertyCount() < a->getPropertyCount()) {
        return -1;
    }
    const CMPICount count = a->getPropertyCount();
    for (CMPICount i = 0; i < count; ++i) {
        const CMPIData left = a->getPropertyAt(i, nullptr);
        const CMPIData right = b->getPropertyAt(i, nullptr);
        if (left.type != CMPI_string || right.type != CMPI_string) {
            continue;
        }
        const char* l = left.value.string == nullptr ? nullptr : left.value.string->getCharPtr();
        const char* r = right.value.string == nullptr ? nullptr : right.value.string->getCharPtr();
        if ((l == nullptr) != (r == nullptr) || (l != nullptr && std::strcmp(l, r) != 0)) {
            return -1;
        }
    }
    return 0;
}

}  // namespace pelk
