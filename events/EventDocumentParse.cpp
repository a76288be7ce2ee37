#include "events/EventDocumentParse.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <cstdint>
#include <memory>

namespace vantrel::events {
namespace {

// A kept context keeps the names of what it read in its dictionary; a sender
// of ever new names must not make it grow without end.
constexpr std::size_t kDictionaryNamesMax = 4096;
constexpr unsigned kParsesPerContext = 10000;

struct ContextFree {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

struct KeptContext {
    std::unique_ptr<xmlParserCtxt, ContextFree> context;
    unsigned parses = 0;
};

// A document type is refused before any of its declarations is read; the
// context's private pointer marks the refusal.
void refuseDoctype(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    *static_cast<bool*>(parser->_private) = true;
    xmlStopParser(parser);
}

bool blank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

xmlParserCtxt* threadContext() {
    thread_local KeptContext kept;
    const bool worn = kept.context && (++kept.parses > kParsesPerContext ||
                                       (kept.context->dict != nullptr && static_cast<std::size_t>(xmlDictSize(kept.context->dict)) >
                                                                             kDictionaryNamesMax));
    if (!kept.context || worn) {
        kept.context.reset(xmlNewParserCtxt());
        kept.parses = 0;
        if (kept.context) kept.context->sax->internalSubset = refuseDoctype;
    }
    return kept.context.get();
}

}  // namespace

pelk::xml::DocPtr parseEventDocument(std::string_view text) {
    pelk::xml::initXmlLibrary();
    if (blank(text) || text.size() > static_cast<std::size_t>(INT32_MAX)) return nullptr;
    xmlParserCtxt* context = threadContext();
    if (context == nullptr) return nullptr;
    bool doctype = false;
    context->_private = &doctype;
    // Short texts kept inside their nodes save an allocation for most values.
    const int options =
        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA | XML_PARSE_COMPACT;
    pelk::xml::DocPtr doc(
        xmlCtxtReadMemory(context, text.data(), static_cast<int>(text.size()), nullptr, nullptr, options));
    const bool refused = doctype || (doc && doc->intSubset != nullptr);
    context->_private = nullptr;
    // An undeclared prefix leaves the document well-formed for the parser,
    // but its elements would be read as unknown names.
    if (refused || !doc || !context->wellFormed || !context->nsWellFormed ||
        pelk::xml::rootElement(doc.get()) == nullptr) {
        return nullptr;
    }
    return doc;
}

}  // namespace vantrel::events
