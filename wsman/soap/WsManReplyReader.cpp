// WS-Management replies to CIM values.
#include "wsman/soap/WsManReplyReader.h"

#include "wsman/cmpi/CMPIArray.h"
#include "wsman/cmpi/CMPIString.h"
#include "wsman/soap/WsManDebug.h"
#include "wsman/soap/WsManNamespaces.h"
#include "wsman/transport/PasswordElements.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace pelk {

namespace {

const char* kBlanks = " \t\r\n";

// Text up to its first blank, ignoring blanks that only lead it.
std::string firstWord(std::string_view text)
{
    const size_t start = text.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) {
        return {};
    }
    const size_t end = text.find_first_of(kBlanks, start);
    return std::string(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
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

// The parts of the reference parameters at or below a node; every part null
// when one is missing.
struct ReferenceParts {
    const xmlNode* parameters = nullptr;
    const xmlNode* resource = nullptr;
    const xmlNode* set = nullptr;
};

ReferenceParts referenceParts(const xmlNode* node)
{
    ReferenceParts parts;
    parts.parameters = xml::findSelfOrDescendant(node, wsns::kAddressing, "ReferenceParameters");
    parts.resource = xml::findSelfOrDescendant(parts.parameters, wsns::kWsman, "ResourceURI");
    parts.set = xml::findSelfOrDescendant(parts.parameters, wsns::kWsman, "SelectorSet");
    if (parts.resource == nullptr || parts.set == nullptr) {
        return {};
    }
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

// Hands each selector of `set` to `add(name, value, type)` as a key: its
// text, a string without text when it holds none, or its nested endpoint
// reference as a reference. Texts go as chars, so that the container makes
// the one string it keeps straight from the tree.
template <class Add>
void addSelectorKeys(const xmlNode* set, const Add& add)
{
    std::string nameCopy;
    std::string textCopy;
    for (xmlNode* selector = xml::firstElementChild(set); selector != nullptr;
         selector = xml::nextElementSibling(selector)) {
        const char* named = xml::attributeChars(selector, "Name", nameCopy);
        const char* name = named != nullptr ? named : "";
        CMPIValue value;
        if (holdsEndpointReference(selector)) {
            if (CMPIPtr<CMPIObjectPath> reference = eprToObjectPath(selector)) {
                value.ref = reference.get();
                add(name, value, CMPI_ref);
            }
            continue;
        }
        if (const char* text = xml::nodeTextChars(selector, textCopy)) {
            value.chars = text;
            add(name, value, CMPI_chars);
            continue;
        }
        if (CMPIPtr<CMPIString> none = CMNewString(nullptr)) {
            value.string = none.get();
            add(name, value, CMPI_string);
        }
    }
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

// The elements that hold the texts of one name, in element order, and its
// reference; the name and elements are borrowed from the tree.
struct PropertyValues {
    const char* name = nullptr;
    const xmlNode* first = nullptr;
    std::vector<const xmlNode*> more;
    bool array = false;
    CMPIPtr<CMPIObjectPath> reference;

    bool holdsTexts() const { return first != nullptr; }
    void addText(const xmlNode* element)
    {
        if (first == nullptr) {
            first = element;
        } else {
            more.push_back(element);
        }
    }
};

bool listed(const std::vector<std::string>* propertyList, std::string_view name)
{
    if (propertyList == nullptr || propertyList->empty()) {
        return true;
    }
    return std::find(propertyList->begin(), propertyList->end(), name) != propertyList->end();
}

// Per local name: how many of its elements are still to come, and its
// place among the values read (none yet: kNoSlot).
constexpr size_t kNoSlot = static_cast<size_t>(-1);
struct NameSeen {
    size_t later = 0;
    size_t slot = kNoSlot;
};

std::unordered_map<std::string_view, NameSeen> nameTable(const xmlNode* element)
{
    std::unordered_map<std::string_view, NameSeen> names;
    for (xmlNode* child = xml::firstElementChild(element); child != nullptr; child = xml::nextElementSibling(child)) {
        ++names[xml::localName(child)].later;
    }
    return names;
}

void writePropertyDebugLine(std::string_view name, const xmlNode* element)
{
    std::string copy;
    const char* text = xml::nodeTextChars(element, copy);
    const std::string shown = isPasswordElementName(name) ? std::string(kPasswordMask) : (text ? text : "");
    wsmanDebugWrite("[PROP_EXTRACT] name='" + std::string(name) + "', value='" + shown + "'\n");
}

// Reads the element children of `element` as named values in first-seen
// order, by the rules shared by instances and method output: a name whose
// first text has a later sibling of the same name is an array. Names are
// looked up in one table, so a reply with many distinct names reads in
// linear time; texts stay in the tree until the values are made.
std::vector<PropertyValues> readValues(const xmlNode* element, const std::vector<std::string>* propertyList,
                                       bool debugLines)
{
    std::unordered_map<std::string_view, NameSeen> names = nameTable(element);
    std::vector<PropertyValues> values;
    values.reserve(names.size());
    for (xmlNode* child = xml::firstElementChild(element); child != nullptr; child = xml::nextElementSibling(child)) {
        const std::string_view name = xml::localName(child);
        NameSeen& seen = names.find(name)->second;
        const size_t laterSiblings = --seen.later;
        if (!listed(propertyList, name)) {
            continue;
        }
        const bool added = seen.slot == kNoSlot;
        auto slot = [&]() -> PropertyValues& {
            if (seen.slot == kNoSlot) {
                seen.slot = values.size();
                values.emplace_back().name = reinterpret_cast<const char*>(child->name);
            }
            return values[seen.slot];
        };
        if (xml::findSelfOrDescendant(child, wsns::kAddressing, "ReferenceParameters") != nullptr) {
            if (CMPIPtr<CMPIObjectPath> path = eprToObjectPath(child)) {
                slot().reference = std::move(path);
                continue;
            }
        }
        if (isNilElement(child)) {
            continue;
        }
        if (debugLines && wsmanDebugOn()) {
            writePropertyDebugLine(name, child);
        }
        PropertyValues& target = slot();
        if (added) {
            target.array = laterSiblings > 0;
        }
        target.addText(child);
    }
    return values;
}

// The CIM value of one name: a reference, a string array or a string, made
// for the one container it goes to. `owner` holds its native object until
// the container takes it over.
struct BuiltValue {
    CMPIValue value;
    CMPIType type = CMPI_null;
    CMPIPtr<CMPIObject> owner;
};

bool buildValue(PropertyValues& values, BuiltValue& built)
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
    if (!values.array && values.more.empty()) {
        CMPIPtr<CMPIString> string = CMNewString(xml::nodeTextChars(values.first, copy));
        built.value.string = string.get();
        built.type = CMPI_string;
        built.owner = std::move(string);
        return built.owner != nullptr;
    }
    CMPIPtr<CMPIArray> array = CMNewArray(0, CMPI_string);
    if (!array) {
        return false;
    }
    auto append = [&](const xmlNode* element) {
        CMPIValue value;
        value.string = CMNewString(xml::nodeTextChars(element, copy)).release();
        array->adoptElement(value, CMPI_string);
    };
    append(values.first);
    for (const xmlNode* element : values.more) {
        append(element);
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

// The instance element as an instance of the class its namespace names.
CMPIPtr<CMPIInstance> readInstance(const std::vector<std::string>* propertyList, const xmlNode* element)
{
    if (element == nullptr) {
        return nullptr;
    }
    // An instance element without namespace is named by its local name.
    const char* uri = xml::namespaceUri(element);
    const std::string className = uri != nullptr ? firstWord(uri) : std::string(xml::localName(element));
    CMPIPtr<CMPIObjectPath> classPath = CMNewObjectPath(nullptr, className.c_str());
    CMPIPtr<CMPIInstance> instance = classPath ? CMNewInstance(classPath.get()) : nullptr;
    if (!instance) {
        return nullptr;
    }
    for (PropertyValues& values : readValues(element, propertyList, true)) {
        BuiltValue built;
        if (buildValue(values, built)) {
            built.owner.release();
            instance->adoptProperty(values.name, built.value, built.type);
        }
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
    addSelectorKeys(parts.set, [&](const char* name, const CMPIValue& value, CMPIType type) {
        path->addKey(name, &value, type);
    });
    return path;
}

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
    const ReferenceParts parts = referenceParts(itemEndpointReference(item));
    if (parts.parameters == nullptr) {
        return;
    }
    addSelectorKeys(parts.set, [&](const char* name, const CMPIValue& value, CMPIType type) {
        instance.addKeyProperty(name, &value, type);
    });
}

int xmlToMethodOutput(CMPIArgs& output, const xmlNode* node)
{
    const xmlNode* element = xml::firstElementChild(node);
    if (element == nullptr) {
        return -1;
    }
    for (PropertyValues& values : readValues(element, nullptr, false)) {
        BuiltValue built;
        if (buildValue(values, built)) {
            output.addArg(values.name, &built.value, built.type);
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
    return firstWord(xml::nodeText(context).value_or(""));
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
