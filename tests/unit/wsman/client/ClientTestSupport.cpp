// Test helpers for the client operations.
#include "ClientTestSupport.h"

#include "wsman/cmpi/CMPIArray.h"
#include "wsman/cmpi/CMPIString.h"
#include "wsman/soap/WsManNamespaces.h"

namespace pelk::test {

namespace {

const char* kEnvelopeOpen =
    "<s:Envelope xmlns:s='http://www.w3.org/2003/05/soap-envelope'"
    " xmlns:wsa='http://schemas.xmlsoap.org/ws/2004/08/addressing'"
    " xmlns:wsman='http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd'"
    " xmlns:wsen='http://schemas.xmlsoap.org/ws/2004/09/enumeration'"
    " xmlns:wse='http://schemas.xmlsoap.org/ws/2004/08/eventing'"
    " xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'><s:Header/><s:Body>";

// Shared by the enumerate and pull responses, which differ only in the element name. An empty
// context or empty items leaves its element out. A response with a context and no end marker tells
// the client to pull for more.
std::string response(const char* name, const std::string& items, const std::string& context, bool end)
{
    std::string text = std::string("<wsen:") + name + ">";
    if (!context.empty()) {
        text += "<wsen:EnumerationContext>" + context + "</wsen:EnumerationContext>";
    }
    if (!items.empty()) {
        text += "<wsman:Items>" + items + "</wsman:Items>";
    }
    if (end) {
        text += "<wsman:EndOfSequence/>";
    }
    return text + "</wsen:" + name + ">";
}

}  // namespace

// Builds a client that uses the real operations and replaces only the transport. The table is
// copied to the heap for each client, so a test may overwrite entries.
NativeClientPtr scriptedClient(std::vector<ScriptedReply> replies, ScriptedTransport** transport)
{
    NativeClientPtr client(new NativeClient);
    client->ft = std::make_unique<ClientOperationTable>(wsmanOperationTable());
    client->wsman = std::make_unique<WsManClient>(makeClient());
    auto scripted = std::make_unique<ScriptedTransport>(std::move(replies));
    // Hands out a borrowed pointer before ownership moves into the client. The caller must not use
    // it after the client is gone, and may pass null if it does not need the requests.
    if (transport != nullptr) {
        *transport = scripted.get();
    }
    client->wsman->transport = std::move(scripted);
    return client;
}

// Closes the Body and Envelope that kEnvelopeOpen leaves open, so the body must be balanced XML of
// its own.
ScriptedReply okReply(const std::string& body)
{
    return ScriptedReply{.status = 200, .body = kEnvelopeOpen + body + "</s:Body></s:Envelope>", .lastError = 0,
                         .errorText = ""};
}

// The subcode is written with its prefix, such as wsman:AccessDenied, and that prefix must be
// among those the envelope declares. The reply is made as a good one and then given the fault's
// status.
ScriptedReply faultReply(const std::string& subcode, long status)
{
    const std::string body = "<s:Fault><s:Code><s:Value>s:Sender</s:Value><s:Subcode><s:Value>" + subcode +
                             "</s:Value></s:Subcode></s:Code><s:Reason><s:Text xml:lang='en'>refused</s:Text>"
                             "</s:Reason></s:Fault>";
    ScriptedReply reply = okReply(body);
    reply.status = status;
    return reply;
}

// Properties are written in the order given, and a name listed twice gives two elements. Names and
// values are not escaped, so they must not contain markup characters.
std::string instanceXml(const std::string& className,
                        const std::vector<std::pair<std::string, std::string>>& properties)
{
    std::string text = "<p:" + className + " xmlns:p='" + kCimBase + className + "'>";
    for (const auto& [name, value] : properties) {
        text += "<p:" + name + ">" + value + "</p:" + name + ">";
    }
    return text + "</p:" + className + ">";
}

// Callers depend on the exact outer tags, since the association tests strip them by text search.
// The class name is appended to kCimBase to form the resource URI, so it has to be the bare name.
std::string eprXml(const std::string& className, const std::vector<std::pair<std::string, std::string>>& selectors)
{
    std::string text = "<wsa:EndpointReference><wsa:Address>" + std::string(wsns::kAnonymousAddress) +
                       "</wsa:Address><wsa:ReferenceParameters><wsman:ResourceURI>" + kCimBase + className +
                       "</wsman:ResourceURI><wsman:SelectorSet>";
    for (const auto& [name, value] : selectors) {
        text += "<wsman:Selector Name='" + name + "'>" + value + "</wsman:Selector>";
    }
    return text + "</wsman:SelectorSet></wsa:ReferenceParameters></wsa:EndpointReference>";
}

// Puts the object and its EPR side by side in one item. Properties and keys are separate lists, so
// a key that should also be readable as a property has to be in both.
std::string itemXml(const std::string& className, const std::vector<std::pair<std::string, std::string>>& properties,
                    const std::vector<std::pair<std::string, std::string>>& keys)
{
    return "<wsman:Item>" + instanceXml(className, properties) + eprXml(className, keys) + "</wsman:Item>";
}

std::string enumerateResponse(const std::string& items, const std::string& context, bool endOfSequence)
{
    return response("EnumerateResponse", items, context, endOfSequence);
}

std::string pullResponse(const std::string& items, const std::string& context, bool endOfSequence)
{
    return response("PullResponse", items, context, endOfSequence);
}

CMPIPtr<CMPIObjectPath> makePath(const char* nameSpace, const std::string& className,
                                 const std::vector<std::pair<std::string, std::string>>& keys)
{
    CMPIPtr<CMPIObjectPath> path = CMNewObjectPath(nameSpace, className.c_str());
    for (const auto& [name, value] : keys) {
        CMPIValue key;
        // Borrows the text of the caller's pair, which stays alive through the addKey call below.
        key.chars = value.c_str();
        path->addKey(name.c_str(), &key, CMPI_chars);
    }
    return path;
}

// An index past the last request gives a null document instead of reading out of range.
xml::DocPtr request(const ScriptedTransport& transport, size_t index)
{
    return index < transport.requests.size() ? xml::parseDocument(transport.requests[index]) : nullptr;
}

std::string headerText(const xmlDoc* request, const char* ns, const char* name)
{
    // Looks only at the children of the Header, so an element of the same name in the body is not
    // picked up.
    const xmlNode* header = xml::findChild(xml::rootElement(request), wsns::kSoap, "Header");
    return xml::nodeText(xml::findChild(header, ns, name)).value_or("<none>");
}

std::map<std::string, std::string> selectors(const xmlDoc* request)
{
    std::map<std::string, std::string> found;
    const xmlNode* header = xml::findChild(xml::rootElement(request), wsns::kSoap, "Header");
    const xmlNode* set = xml::findChild(header, wsns::kWsman, "SelectorSet");
    for (xmlNode* selector = xml::firstElementChild(set); selector != nullptr;
         selector = xml::nextElementSibling(selector)) {
        // A selector name that occurs twice keeps the last value. The map sorts by name, so the
        // order in the request is lost.
        found[xml::attribute(selector, "Name").value_or("")] = xml::nodeText(selector).value_or("");
    }
    return found;
}

std::string elementText(const xmlDoc* request, const char* ns, const char* name)
{
    const xmlNode* element = xml::findSelfOrDescendant(xml::rootElement(request), ns, name);
    if (element == nullptr) {
        return "<none>";
    }
    return xml::nodeText(element).value_or("");
}

// Gives exactly one text per item, with a marker where an item is not an instance or has no string
// value. The list therefore lines up with the enumeration, and a wrong item shows in the
// comparison instead of vanishing.
std::vector<std::string> propertyTexts(CMPIEnumeration& enumeration, const char* property)
{
    std::vector<std::string> texts;
    const CMPIArray* items = enumeration.toArray();
    for (CMPICount i = 0; items != nullptr && i < items->getSize(); ++i) {
        const CMPIData item = items->getElementAt(i);
        if (item.type != CMPI_instance) {
            texts.push_back("<not an instance>");
            continue;
        }
        const CMPIData value = item.value.inst->getProperty(property);
        // The type is checked before the union is read as a string, and the string pointer before
        // it is followed.
        const char* text = value.type == CMPI_string && value.value.string ? value.value.string->getCharPtr() : nullptr;
        texts.push_back(text != nullptr ? text : "<none>");
    }
    return texts;
}

}  // namespace pelk::test
