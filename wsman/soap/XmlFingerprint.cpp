// The fingerprint of an XML subtree, from its nodes.
#include "wsman/soap/XmlFingerprint.h"

#include <bit>
#include <cstdint>
#include <functional>
#include <string_view>

namespace pelk::xml {

namespace {

// A running hash of a sequence of pieces; the order of the pieces counts,
// and each piece is hashed whole, so "ab","c" is not "a","bc".
class PieceHash {
public:
    void add(const xmlChar* text)
    {
        mix(text == nullptr ? kAbsent : std::hash<std::string_view>{}(reinterpret_cast<const char*>(text)));
    }
    void mark(std::uint64_t marker) { mix(marker); }
    std::size_t value() const { return static_cast<std::size_t>(value_); }

private:
    static constexpr std::uint64_t kAbsent = 0x6a09e667f3bcc908ULL;
    void mix(std::uint64_t piece) { value_ = (std::rotl(value_, 23) ^ piece) * 0x9e3779b97f4a7c15ULL; }
    std::uint64_t value_ = 0xcbf29ce484222325ULL;
};

// Markers between pieces: a node's kind starts it (xmlElementType values are
// small), the end of an element closes its content.
constexpr std::uint64_t kElementEnd = 0x100;
constexpr std::uint64_t kAttributeEnd = 0x101;

void addElement(const xmlNode* element, PieceHash& hash)
{
    hash.add(element->ns != nullptr ? element->ns->prefix : nullptr);
    hash.add(element->name);
    for (const xmlNs* declared = element->nsDef; declared != nullptr; declared = declared->next) {
        hash.add(declared->prefix);
        hash.add(declared->href);
    }
    for (const xmlAttr* attribute = element->properties; attribute != nullptr; attribute = attribute->next) {
        hash.add(attribute->ns != nullptr ? attribute->ns->prefix : nullptr);
        hash.add(attribute->name);
        for (const xmlNode* part = attribute->children; part != nullptr; part = part->next) {
            hash.add(part->type == XML_ENTITY_REF_NODE ? part->name : part->content);
        }
        hash.mark(kAttributeEnd);
    }
}

// The node's own pieces, not its children's. A text node's name is the same
// for every text, and with compact parsing its other fields hold its text,
// so only an element's attributes and declarations are read.
void addOwnPieces(const xmlNode* node, PieceHash& hash)
{
    hash.mark(static_cast<std::uint64_t>(node->type));
    switch (node->type) {
    case XML_ELEMENT_NODE:
        addElement(node, hash);
        return;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
        hash.add(node->content);
        return;
    case XML_ENTITY_REF_NODE:
        hash.add(node->name);
        return;
    default:
        hash.add(node->name);
        hash.add(node->content);
        return;
    }
}

}  // namespace

std::size_t fingerprint(const xmlNode* node)
{
    PieceHash hash;
    const xmlNode* const root = node;
    while (node != nullptr) {
        addOwnPieces(node, hash);
        if (node->type == XML_ELEMENT_NODE && node->children != nullptr) {
            node = node->children;
            continue;
        }
        // Done with `node`: close it and every element it ends, up to the
        // next sibling below the root.
        for (;;) {
            if (node->type == XML_ELEMENT_NODE) {
                hash.mark(kElementEnd);
            }
            if (node == root) {
                return hash.value();
            }
            if (node->next != nullptr) {
                node = node->next;
                break;
            }
            node = node->parent;
        }
    }
    return hash.value();
}

}  // namespace pelk::xml
