// The XML node API of the envelope layer: owned documents, safe parsing of
// replies, element navigation by namespace and local name, building and
// serialising.
#pragma once

#include <libxml/tree.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pelk::xml {

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

// Prepares libxml2 once per process: external entities load nothing, so no
// document can make the process read files or reach the network. Every entry
// of this layer that parses calls it; calling it again does nothing.
void initXmlLibrary();

// Parses a reply or any outside text. No network, no entity substitution,
// no error output; a document type declaration is refused outright.
// Malformed (namespace prefixes included) or refused input gives null.
DocPtr parseDocument(std::string_view text);

// Why a text gave no document, so that an unreadable reply is reported as
// what it is.
enum class ParseFailure { none, empty, doctype, notWellFormed };
struct ParseResult {
    DocPtr doc;
    ParseFailure failure = ParseFailure::none;
    std::string detail;  // the parser's message and line, when it gave one
};
// parseDocument with the reason of a failure. Text of white space only is
// empty.
ParseResult parseDocumentReporting(std::string_view text);

// A new empty document (XML 1.0).
DocPtr newDocument();

// Navigation. A null node gives null; `ns` null matches any namespace.
// The steps of every walk are defined here, so that a reply's reading makes
// no call per node for them.
xmlNode* rootElement(const xmlDoc* doc);
inline xmlNode* firstElementChild(const xmlNode* node)
{
    xmlNode* child = node == nullptr ? nullptr : node->children;
    while (child != nullptr && child->type != XML_ELEMENT_NODE) {
        child = child->next;
    }
    return child;
}
inline xmlNode* nextElementSibling(const xmlNode* node)
{
    xmlNode* sibling = node == nullptr ? nullptr : node->next;
    while (sibling != nullptr && sibling->type != XML_ELEMENT_NODE) {
        sibling = sibling->next;
    }
    return sibling;
}
// The element child at `index` (0-based), or null.
xmlNode* elementChildAt(const xmlNode* node, int index);
inline std::string_view localName(const xmlNode* node)
{
    return node == nullptr || node->name == nullptr ? std::string_view()
                                                    : std::string_view(reinterpret_cast<const char*>(node->name));
}
// The namespace URI of an element, or null.
inline const char* namespaceUri(const xmlNode* node)
{
    return node == nullptr || node->ns == nullptr ? nullptr : reinterpret_cast<const char*>(node->ns->href);
}
// Told apart by the first letter before the name's length is taken: most
// elements a walk passes are not the one it looks for.
inline bool isElement(const xmlNode* node, const char* ns, std::string_view local)
{
    if (node == nullptr || node->type != XML_ELEMENT_NODE || node->name == nullptr ||
        (!local.empty() && static_cast<char>(node->name[0]) != local[0]) || localName(node) != local) {
        return false;
    }
    const char* uri = ns == nullptr ? nullptr : namespaceUri(node);
    return ns == nullptr || (uri != nullptr && std::strcmp(uri, ns) == 0);
}
// The node itself when it matches, else its first matching descendant in
// document order.
xmlNode* findSelfOrDescendant(const xmlNode* node, const char* ns, std::string_view local);
// The first matching element child.
xmlNode* findChild(const xmlNode* node, const char* ns, std::string_view local);
// True when the element has at least one element child.
bool hasElementChild(const xmlNode* node);

// The text content of a node; none when it holds no text at all. White
// space alone between elements is layout, not text: an indented reply gives
// what the same reply without it gives. A value's own text stays whole.
std::optional<std::string> nodeText(const xmlNode* node);
// An attribute's value by local name (any namespace unless given), or none.
std::optional<std::string> attribute(const xmlNode* node, const char* name, const char* ns = nullptr);

// The same texts without a copy where the tree holds them whole: a node
// whose content is one text node (a value element, most attributes) gives
// that node's text, valid while the document lives; any other content is
// gathered into `scratch`, which the result then points into. Null where
// nodeText and attribute give none.
const char* nodeTextChars(const xmlNode* node, std::string& scratch);
const char* attributeChars(const xmlNode* node, const char* name, std::string& scratch, const char* ns = nullptr);

// Building. The namespace is looked up in scope of `parent` and declared on
// it with `prefix` when missing.
xmlNs* useNamespace(xmlNode* node, const char* uri, const char* prefix);
// A new element child, with text when given (escaped as needed).
xmlNode* addElement(xmlNode* parent, xmlNs* ns, const char* name, const char* text = nullptr);
// A new root element of `doc` declaring its own namespace.
xmlNode* setRootElement(xmlDoc* doc, const char* uri, const char* prefix, const char* name);
// Appends a deep copy of `source` (from any document) to `parent`.
xmlNode* appendCopy(xmlNode* parent, const xmlNode* source);

// Serialisation, UTF-8 with the XML declaration.
std::string serialize(const xmlDoc* doc, bool formatted);
// One element and its children, without declaration.
std::string serializeNode(const xmlNode* node, bool formatted);

}  // namespace pelk::xml
