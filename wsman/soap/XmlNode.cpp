// The XML node API of the envelope layer on libxml2.
#include "wsman/soap/XmlNode.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <cstring>
#include <mutex>

namespace pelk::xml {

namespace {

const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }
const char* C(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

xmlParserInputPtr loadNothing(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

// A reply never needs a DTD; one that brings its own is refused before any of
// its declarations is read. The context's private pointer marks the refusal.
void refuseDoctype(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
{
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    *static_cast<bool*>(parser->_private) = true;
    xmlStopParser(parser);
}

// "line N: message" of the parser's last error, without its line end.
std::string parserMessage(const xmlParserCtxt& context)
{
    const xmlError& error = context.lastError;
    if (error.message == nullptr) {
        return {};
    }
    std::string message = error.message;
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
        message.pop_back();
    }
    return "line " + std::to_string(error.line) + ": " + message;
}

bool blank(std::string_view text)
{
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

struct ContextFree {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

struct XmlCharFree {
    void operator()(xmlChar* text) const { xmlFree(text); }
};

struct BufferFree {
    void operator()(xmlBuffer* buffer) const { xmlBufferFree(buffer); }
};

}  // namespace

void initXmlLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(loadNothing);
    });
}

DocPtr parseDocument(std::string_view text)
{
    return parseDocumentReporting(text).doc;
}

ParseResult parseDocumentReporting(std::string_view text)
{
    initXmlLibrary();
    ParseResult result;
    if (blank(text)) {
        result.failure = ParseFailure::empty;
        return result;
    }
    std::unique_ptr<xmlParserCtxt, ContextFree> context(xmlNewParserCtxt());
    if (!context || text.size() > static_cast<size_t>(INT32_MAX)) {
        result.failure = ParseFailure::notWellFormed;
        return result;
    }
    bool doctype = false;
    context->_private = &doctype;
    context->sax->internalSubset = refuseDoctype;
    // Short texts kept inside their nodes save an allocation for most values
    // of a reply; the tree may still be edited (libxml2 knows such nodes).
    const int options =
        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA | XML_PARSE_COMPACT;
    DocPtr doc(xmlCtxtReadMemory(context.get(), text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                 options));
    if (doctype || (doc && doc->intSubset != nullptr)) {
        result.failure = ParseFailure::doctype;
        return result;
    }
    // An undeclared prefix leaves the document well-formed for the parser,
    // but its elements would be read as unknown names: nothing of it is usable.
    if (!doc || !context->wellFormed || !context->nsWellFormed || rootElement(doc.get()) == nullptr) {
        result.failure = ParseFailure::notWellFormed;
        result.detail = parserMessage(*context);
        return result;
    }
    result.doc = std::move(doc);
    return result;
}

DocPtr newDocument()
{
    initXmlLibrary();
    return DocPtr(xmlNewDoc(X("1.0")));
}

xmlNode* rootElement(const xmlDoc* doc)
{
    return doc == nullptr ? nullptr : xmlDocGetRootElement(doc);
}

xmlNode* elementChildAt(const xmlNode* node, int index)
{
    xmlNode* child = firstElementChild(node);
    for (int i = 0; child != nullptr && i < index; ++i) {
        child = nextElementSibling(child);
    }
    return child;
}

// Walked in document order without recursion: every item of a reply is
// searched a few times, and most searches end a few nodes in.
xmlNode* findSelfOrDescendant(const xmlNode* node, const char* ns, std::string_view local)
{
    const xmlNode* const root = node;
    while (node != nullptr) {
        if (isElement(node, ns, local)) {
            return const_cast<xmlNode*>(node);
        }
        if (const xmlNode* child = firstElementChild(node)) {
            node = child;
            continue;
        }
        // The next element after `node` below the root, climbing as needed.
        while (node != root && nextElementSibling(node) == nullptr) {
            node = node->parent;
        }
        node = node == root ? nullptr : nextElementSibling(node);
    }
    return nullptr;
}

xmlNode* findChild(const xmlNode* node, const char* ns, std::string_view local)
{
    for (xmlNode* child = firstElementChild(node); child != nullptr; child = nextElementSibling(child)) {
        if (isElement(child, ns, local)) {
            return child;
        }
    }
    return nullptr;
}

bool hasElementChild(const xmlNode* node)
{
    return firstElementChild(node) != nullptr;
}

namespace {

void appendText(const xmlNode* element, std::string& out);

// One content node's text. White space alone beside an element is the
// layout between elements (replies come indented or not), never a value.
void appendNodeText(const xmlNode* node, bool besideElements, std::string& out)
{
    switch (node->type) {
    case XML_ELEMENT_NODE:
        appendText(node, out);
        return;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
        if (node->content != nullptr && !(besideElements && blank(C(node->content)))) {
            out += C(node->content);
        }
        return;
    case XML_ENTITY_REF_NODE: {
        std::unique_ptr<xmlChar, XmlCharFree> content(xmlNodeGetContent(node));
        out += content ? C(content.get()) : "";
        return;
    }
    default:
        return;
    }
}

void appendText(const xmlNode* element, std::string& out)
{
    const bool besideElements = hasElementChild(element);
    for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
        appendNodeText(child, besideElements, out);
    }
}

}  // namespace

std::optional<std::string> nodeText(const xmlNode* node)
{
    if (node == nullptr) {
        return std::nullopt;
    }
    std::string text;
    if (node->type == XML_ELEMENT_NODE) {
        appendText(node, text);
    } else {
        std::unique_ptr<xmlChar, XmlCharFree> content(xmlNodeGetContent(node));
        text = content ? C(content.get()) : "";
    }
    if (text.empty()) {
        return std::nullopt;
    }
    return text;
}

namespace {

// An attribute by local name (any namespace unless given), or null.
const xmlAttr* findAttribute(const xmlNode* node, const char* name, const char* ns)
{
    if (node == nullptr) {
        return nullptr;
    }
    for (const xmlAttr* attr = node->properties; attr != nullptr; attr = attr->next) {
        if (std::strcmp(C(attr->name), name) != 0) {
            continue;
        }
        if (ns != nullptr && (attr->ns == nullptr || std::strcmp(C(attr->ns->href), ns) != 0)) {
            continue;
        }
        return attr;
    }
    return nullptr;
}

std::string attributeValue(const xmlNode* node, const xmlAttr* attr)
{
    std::unique_ptr<xmlChar, XmlCharFree> value(xmlNodeListGetString(node->doc, attr->children, 1));
    return std::string(value ? C(value.get()) : "");
}

// The text of a content list that is one text node, or null.
const char* soleText(const xmlNode* children)
{
    if (children == nullptr || children->next != nullptr || children->type != XML_TEXT_NODE ||
        children->content == nullptr) {
        return nullptr;
    }
    return C(children->content);
}

const char* kept(std::optional<std::string> text, std::string& scratch)
{
    if (!text) {
        return nullptr;
    }
    scratch = std::move(*text);
    return scratch.c_str();
}

}  // namespace

std::optional<std::string> attribute(const xmlNode* node, const char* name, const char* ns)
{
    const xmlAttr* attr = findAttribute(node, name, ns);
    if (attr == nullptr) {
        return std::nullopt;
    }
    return attributeValue(node, attr);
}

const char* nodeTextChars(const xmlNode* node, std::string& scratch)
{
    if (node != nullptr && node->type == XML_ELEMENT_NODE) {
        if (const char* text = soleText(node->children)) {
            return text[0] == '\0' ? nullptr : text;
        }
    }
    return kept(nodeText(node), scratch);
}

const char* attributeChars(const xmlNode* node, const char* name, std::string& scratch, const char* ns)
{
    const xmlAttr* attr = findAttribute(node, name, ns);
    if (attr == nullptr) {
        return nullptr;
    }
    if (attr->children == nullptr) {
        return "";
    }
    if (const char* text = soleText(attr->children)) {
        return text;
    }
    scratch = attributeValue(node, attr);
    return scratch.c_str();
}

xmlNs* useNamespace(xmlNode* node, const char* uri, const char* prefix)
{
    if (xmlNs* found = xmlSearchNsByHref(node->doc, node, X(uri))) {
        return found;
    }
    return xmlNewNs(node, X(uri), X(prefix));
}

xmlNode* addElement(xmlNode* parent, xmlNs* ns, const char* name, const char* text)
{
    xmlNode* child = xmlNewChild(parent, ns, X(name), nullptr);
    if (child != nullptr && text != nullptr) {
        xmlNodeAddContent(child, X(text));
    }
    return child;
}

xmlNode* setRootElement(xmlDoc* doc, const char* uri, const char* prefix, const char* name)
{
    xmlNode* root = xmlNewDocNode(doc, nullptr, X(name), nullptr);
    xmlDocSetRootElement(doc, root);
    if (uri != nullptr) {
        xmlSetNs(root, xmlNewNs(root, X(uri), prefix == nullptr ? nullptr : X(prefix)));
    }
    return root;
}

xmlNode* appendCopy(xmlNode* parent, const xmlNode* source)
{
    xmlNode* copy = xmlDocCopyNode(const_cast<xmlNode*>(source), parent->doc, 1);
    if (copy == nullptr) {
        return nullptr;
    }
    xmlNode* added = xmlAddChild(parent, copy);
    // Namespaces declared above the source are not part of the copy.
    xmlReconciliateNs(parent->doc, added);
    return added;
}

std::string serialize(const xmlDoc* doc, bool formatted)
{
    if (doc == nullptr) {
        return {};
    }
    xmlChar* memory = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(const_cast<xmlDoc*>(doc), &memory, &size, "UTF-8", formatted ? 1 : 0);
    std::unique_ptr<xmlChar, XmlCharFree> owned(memory);
    return owned ? std::string(C(owned.get()), static_cast<size_t>(size)) : std::string();
}

std::string serializeNode(const xmlNode* node, bool formatted)
{
    if (node == nullptr) {
        return {};
    }
    std::unique_ptr<xmlBuffer, BufferFree> buffer(xmlBufferCreate());
    if (!buffer) {
        return {};
    }
    xmlNodeDump(buffer.get(), node->doc, const_cast<xmlNode*>(node), 0, formatted ? 1 : 0);
    return std::string(C(xmlBufferContent(buffer.get())), static_cast<size_t>(xmlBufferLength(buffer.get())));
}

}  // namespace pelk::xml
