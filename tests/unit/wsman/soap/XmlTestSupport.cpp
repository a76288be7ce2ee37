// Test helpers for the envelope layer.
#include "XmlTestSupport.h"

#include "wsman/soap/WsManNamespaces.h"

#include <libxml/c14n.h>
#include <libxml/parser.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace pelk::test {

// Turns envelopes into text that can be compared and plays back transport replies without a
// network. A request is copied, given a fixed MessageID, serialised and then canonicalised by
// canonicalXml, so that two builds of the same request compare equal. ScriptedTransport writes its
// outcome straight into the client's reply fields, as the send tests expect of a transport.
std::string canonicalXml(const std::string& text)
{
    xml::DocPtr doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                  XML_PARSE_NOBLANKS | XML_PARSE_NONET));
    if (!doc) {
        throw std::runtime_error("not well-formed: " + text);
    }
    xmlChar* out = nullptr;
    const int size = xmlC14NDocDumpMemory(doc.get(), nullptr, XML_C14N_EXCLUSIVE_1_0, nullptr, 0, &out);
    // A failed canonicalisation gives a negative size, which becomes an empty string here.
    std::string result(reinterpret_cast<char*>(out), size > 0 ? static_cast<size_t>(size) : 0);
    xmlFree(out);
    return result;
}

std::string canonicalRequest(const xmlDoc* request)
{
    // Works on a deep copy, so the caller's request keeps its own MessageID.
    xml::DocPtr copy(xmlCopyDoc(const_cast<xmlDoc*>(request), 1));
    xmlNode* id = xml::findSelfOrDescendant(xml::rootElement(copy.get()), wsns::kAddressing, "MessageID");
    if (id != nullptr) {
        xmlNodeSetContent(id, reinterpret_cast<const xmlChar*>("uuid:X"));
    }
    return canonicalXml(xml::serialize(copy.get(), false));
}

std::string readGolden(const std::string& name)
{
    std::ifstream file(std::string(SOAP_GOLDEN_DIR) + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void ScriptedTransport::sendRequest(WsManClient& client, std::string body)
{
    requests.push_back(std::move(body));
    // Running out of replies is reported as a failed exchange with error 7, and the request has
    // already been recorded.
    if (replies_.empty()) {
        client.lastError = 7;
        client.errorText = "no scripted reply";
        return;
    }
    ScriptedReply reply = replies_.front();
    replies_.pop_front();
    client.responseStatus = reply.status;
    client.responseBuffer = reply.body;
    client.lastError = reply.lastError;
    client.errorText = reply.errorText;
}

WsManClient makeClient()
{
    WsManClient client;
    client.hostName = "127.0.0.1";
    client.port = 664;
    client.scheme = "https";
    client.timeout = 60;
    return client;
}

}  // namespace pelk::test
