/*
 * Decides whether a pushed event wants an Ack and writes that Ack, working on an already parsed
 * document. Both public functions start from the event's soap Header and are independent:
 * buildEventAck does not test for AckRequested, so that choice stays with its caller. The reply is
 * built as a libxml2 tree, dumped to bytes and copied into a string, so nothing of the tree
 * outlives the call.
 */
#include "wsman/soap/EventAck.h"

#include "wsman/soap/WsManNamespaces.h"
#include "wsman/soap/XmlNode.h"

#include <memory>

namespace pelk {
namespace {

// DSP0226's Ack action; a sender compares it exactly.
constexpr const char* kEventAckAction = "http://schemas.dmtf.org/wbem/wsman/1/wsman/Ack";

struct EventAckTextFree {
    void operator()(xmlChar* text) const { xmlFree(text); }
};

const xmlNode* eventHeader(const xmlDoc* event) {
    return xml::findChild(xml::rootElement(event), wsns::kSoap, "Header");
}

}  // namespace

bool ackRequested(const xmlDoc* event) {
    return xml::findChild(eventHeader(event), wsns::kWsman, "AckRequested") != nullptr;
}

std::optional<std::string> buildEventAck(const xmlDoc* event, const std::string& encoding) {
    const xmlNode* messageId = xml::findChild(eventHeader(event), wsns::kAddressing, "MessageID");
    const std::string relatesTo = xml::nodeText(messageId).value_or("");

    xml::DocPtr ack = xml::newDocument();
    if (!ack) return std::nullopt;
    xmlNode* envelope = xml::setRootElement(ack.get(), wsns::kSoap, wsns::kSoapPrefix, "Envelope");
    xmlNs* soap = envelope == nullptr ? nullptr : envelope->ns;
    xmlNode* header = xml::addElement(envelope, soap, "Header");
    // Body is added even when Header failed, and one test then covers both; Header must be added
    // first to precede Body.
    if (xml::addElement(envelope, soap, "Body") == nullptr || header == nullptr) return std::nullopt;
    xmlNs* addressing = xml::useNamespace(envelope, wsns::kAddressing, wsns::kAddressingPrefix);
    xml::addElement(header, addressing, "To", wsns::kAnonymousAddress);
    xml::addElement(header, addressing, "RelatesTo", relatesTo.empty() ? nullptr : relatesTo.c_str());
    xml::addElement(header, addressing, "Action", kEventAckAction);

    xmlChar* memory = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(ack.get(), &memory, &size, encoding.c_str(), 0);
    // Takes the buffer before the check, so each return below frees it.
    std::unique_ptr<xmlChar, EventAckTextFree> owned(memory);
    if (!owned || size <= 0) return std::nullopt;
    // The length is passed because encodings such as UTF-16 put zero bytes inside the text.
    return std::string(reinterpret_cast<const char*>(owned.get()), static_cast<std::size_t>(size));
}

}  // namespace pelk
