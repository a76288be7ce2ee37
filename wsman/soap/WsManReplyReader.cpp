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
std::string firstWord(const std::string& text)
{
    const size_t start = text.find_first_not_of(kBlanks);
    if (start == std::string::npos) {
        return {};
    }
    const size_t end = text.find_first_of(kBlanks, start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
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

void addStringKey(CMPIObjectPath& path, const std::string& name, const std::optional<std::string>& text)
{
    CMPIPtr<CMPIString> string = CMNewString(text ? text->c_str() : nullptr);
    if (!string) {
        return;
    }
    CMPIValue value;
    value.string = string.get();
    path.addKey(name.c_str(), &value, CMPI_string);
}

// Values read for one property name, in element order.
struct PropertyValues {
    std::vector<std::optional<std::string>> texts;
    bool array = false;
    CMPIPtr<CMPIObjectPath> reference;
};

bool listed(const std::vector<std::string>* propertyList, std::string_view name)
{
    if (propertyList == nullptr || propertyList->empty()) {
        return true;
    }
    return std::find(propertyList->begin(), propertyList->end(), name) != propertyList->end();
}

// How many element children of `element` carry each local name.
std::unordered_map<std::string_view, size_t> nameCounts(const xmlNode* element)
{
    std::unordered_map<std::string_view, size_t> counts;
    for (xmlNode* child = xml::firstElementChild(element); child != nullptr; child = xml::nextElementSibling(child)) {
        ++counts[xml::localName(child)];
    }
    return counts;
}

// Reads the element children of `element` as named values in first-seen
// order, by the rules shared by instances and method output: a name whose
// first text has a later sibling of the same name is an array. Names are
// looked up in tables, so a reply with many distinct names reads in linear
// time.
std::vector<std::pair<std::string, PropertyValues>> readValues(const xmlNode* element,
                                                               const std::vector<std::string>* propertyList,
                                                               bool debugLines)
{
    std::vector<std::pair<std::string, PropertyValues>> values;
    std::unordered_map<std::string_view, size_t> slots;
    std::unordered_map<std::string_view, size_t> later = nameCounts(element);
    auto slot = [&](std::string_view name, bool& added) -> PropertyValues& {
        auto found = slots.try_emplace(name, values.size());
        added = found.second;
        if (added) {
            values.emplace_back(std::string(name), PropertyValues());
        }
        return values[found.first->second].second;
    };
    bool added = false;
    for (xmlNode* child = xml::firstElementChild(element); child != nullptr; child = xml::nextElementSibling(child)) {
        const std::string_view name = xml::localName(child);
        const size_t laterSiblings = --later[name];
        if (!listed(propertyList, name)) {
            continue;
        }
        if (xml::findSelfOrDescendant(child, wsns::kAddressing, "ReferenceParameters") != nullptr) {
            if (CMPIPtr<CMPIObjectPath> path = eprToObjectPath(child)) {
                slot(name, added).reference = std::move(path);
                continue;
            }
        }
        if (isNilElement(child)) {
            continue;
        }
        std::optional<std::string> text = xml::nodeText(child);
        if (debugLines && wsmanDebugOn()) {
            const std::string shown =
                isPasswordElementName(name) ? std::string(kPasswordMask) : text.value_or("");
            wsmanDebugWrite("[PROP_EXTRACT] name='" + std::string(name) + "', value='" + shown + "'\n");
        }
        PropertyValues& target = slot(name, added);
        if (added) {
            target.array = laterSiblings > 0;
        }
        target.texts.push_back(std::move(text));
    }
    return values;
}

// The CIM value of one name: a reference, a string array or a string. The
// native objects stay owned by `holder`; the value borrows them.
struct BuiltValue {
    CMPIValue value;
    CMPIType type = CMPI_null;
    CMPIPtr<CMPIString> string;
    CMPIPtr<CMPIArray> array;
};

bool buildValue(PropertyValues& values, BuiltValue& built)
{
    if (values.reference && values.texts.empty()) {
        built.value.ref = values.reference.get();
        built.type = CMPI_ref;
        return true;
    }
    if (values.texts.empty()) {
        return false;
    }
    if (!values.array && values.texts.size() == 1) {
        built.string = CMNewString(values.texts.front() ? values.texts.front()->c_str() : nullptr);
        built.value.string = built.string.get();
        built.type = CMPI_string;
        return built.string != nullptr;
    }
    built.array = CMNewArray(0, CMPI_string);
    if (!built.array) {
        return false;
    }
    for (const auto& text : values.texts) {
        CMPIPtr<CMPIString> element = CMNewString(text ? text->c_str() : nullptr);
        CMPIValue value;
        value.string = element.get();
        built.array->appendElement(&value, CMPI_string);
    }
    built.value.array = built.array.get();
    built.type = CMPI_string | CMPI_ARRAY;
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
    for (auto& [name, values] : readValues(element, propertyList, true)) {
        BuiltValue built;
        if (buildValue(values, built)) {
            instance->setProperty(name.c_str(), &built.value, built.type);
        }
    }
    return instance;
}

}  // namespace

CMPIPtr<CMPIObjectPath> eprToObjectPath(const xmlNode* node)
{
    if (node == nullptr) {
        return nullptr;
    }
    std::optional<std::string> eprText;
    if (const xmlNode* epr = xml::findSelfOrDescendant(node, wsns::kAddressing, "EndpointReference")) {
        eprText = eprTextOf(epr);
    }
    const xmlNode* parameters = xml::findSelfOrDescendant(node, wsns::kAddressing, "ReferenceParameters");
    const xmlNode* resource = xml::findSelfOrDescendant(node, wsns::kWsman, "ResourceURI");
    const xmlNode* set = xml::findSelfOrDescendant(node, wsns::kWsman, "SelectorSet");
    if (parameters == nullptr || resource == nullptr || set == nullptr) {
        return nullptr;
    }
    const std::string className = firstWord(xml::nodeText(resource).value_or(""));
    CMPIPtr<CMPIObjectPath> path = CMNewObjectPath(nullptr, className.c_str());
    if (!path) {
        return nullptr;
    }
    if (eprText) {
        path->setEprText(eprText->c_str());
    }
    for (xmlNode* selector = xml::firstElementChild(set); selector != nullptr;
         selector = xml::nextElementSibling(selector)) {
        const std::string name = xml::attribute(selector, "Name").value_or("");
        if (!holdsEndpointReference(selector)) {
            addStringKey(*path, name, xml::nodeText(selector));
            continue;
        }
        if (CMPIPtr<CMPIObjectPath> reference = eprToObjectPath(selector)) {
            CMPIValue value;
            value.ref = reference.get();
            path->addKey(name.c_str(), &value, CMPI_ref);
        }
    }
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
    const xmlNode* epr = xml::findSelfOrDescendant(item, wsns::kAddressing, "EndpointReference");
    const xmlNode* parameters = xml::findSelfOrDescendant(epr, wsns::kAddressing, "ReferenceParameters");
    CMPIPtr<CMPIObjectPath> path = eprToObjectPath(parameters);
    if (!path) {
        return;
    }
    const CMPICount count = path->getKeyCount();
    for (CMPICount i = 0; i < count; ++i) {
        std::string name;
        const CMPIData data = path->getKeyAt(i, &name);
        instance.addKeyProperty(name.c_str(), &data.value, data.type);
    }
}

int xmlToMethodOutput(CMPIArgs& output, const xmlNode* node)
{
    const xmlNode* element = xml::firstElementChild(node);
    if (element == nullptr) {
        return -1;
    }
    for (auto& [name, values] : readValues(element, nullptr, false)) {
        BuiltValue built;
        if (buildValue(values, built)) {
            output.addArg(name.c_str(), &built.value, built.type);
        }
    }
    return 0;
}

bool isNilElement(const xmlNode* node)
{
    if (node == nullptr || node->type != XML_ELEMENT_NODE) {
        return false;
    }
    const std::optional<std::string> nil = xml::attribute(node, "nil", wsns::kXsi);
    return nil && (*nil == "true" || *nil == "1");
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
