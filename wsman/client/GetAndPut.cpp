// Modify by Get and Put: the server's own representation is the base, so
// properties the request does not name keep their values.
#include "wsman/client/GetAndPut.h"

#include "wsman/client/ExchangeFrame.h"
#include "wsman/soap/RequestBuilder.h"
#include "wsman/soap/WsManNamespaces.h"

#include <libxml/tree.h>

#include <vector>

namespace pelk {

namespace {

const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// Compares local names only, whatever the namespace, and returns the matches in document order,
// which writeProperty relies on to pair them with values.
std::vector<xmlNode*> childrenNamed(xmlNode* instance, const std::string& name)
{
    std::vector<xmlNode*> found;
    for (xmlNode* child = xml::firstElementChild(instance); child != nullptr; child = xml::nextElementSibling(child)) {
        if (xml::localName(child) == name) {
            found.push_back(child);
        }
    }
    return found;
}

void clearNil(xmlNode* element)
{
    for (xmlAttr* attribute = element->properties; attribute != nullptr; attribute = attribute->next) {
        if (xmlStrcmp(attribute->name, X("nil")) == 0) {
            xmlRemoveProp(attribute);
            // xmlRemoveProp frees the attribute, so the loop must not go on to read its `next`.
            return;
        }
    }
}

void makeNil(xmlNode* element)
{
    // xmlNewNsProp adds without looking for an existing attribute, so an element that was already
    // nil would otherwise carry two.
    clearNil(element);
    xmlNodeSetContent(element, nullptr);
    xmlNs* xsi = xml::useNamespace(element, wsns::kXsi, wsns::kXsiPrefix);
    xmlNewNsProp(element, xsi, X("nil"), X("true"));
}

void writeValue(xmlNode* element, const RequestValue& value)
{
    if (!value.text) {
        makeNil(element);
        return;
    }
    clearNil(element);
    xmlNodeSetContent(element, nullptr);
    // xmlNodeAddContent takes raw text, while xmlNodeSetContent would parse entity references in
    // it; a value such as "a&b" therefore goes in here, after the old content is emptied.
    xmlNodeAddContent(element, X(value.text->c_str()));
}

// The first n elements of a name take the n values; missing ones are
// appended, surplus old ones made nil.
void writeProperty(xmlNode* instance, const std::string& name, const std::vector<RequestValue>& values)
{
    // Collected once, before anything is appended, so both loops index the old elements only. With
    // three old elements and two values, the first two are overwritten and the third made nil;
    // with one old and three values, two are added; with no values, all become nil.
    std::vector<xmlNode*> elements = childrenNamed(instance, name);
    for (size_t i = 0; i < values.size(); ++i) {
        xmlNode* element = i < elements.size() ? elements[i] : xml::addElement(instance, instance->ns, name.c_str());
        writeValue(element, values[i]);
    }
    for (size_t i = values.size(); i < elements.size(); ++i) {
        makeNil(elements[i]);
    }
}

}  // namespace

CMPIStatus getAndPut(NativeClient& client, const std::string& resourceUri, const RequestOptions& options)
{
    CMPIStatus status;
    xml::DocPtr getReply = clientExchange(client, buildGetRequest(*client.wsman, resourceUri, options).get(), &status);
    if (!getReply || !judgeReply(client, getReply.get(), &status)) {
        return status;
    }
    // `instance` points into the tree `getReply` owns and is edited in place, so `getReply` must
    // outlive the building of the Put request.
    xmlNode* instance = xml::firstElementChild(replyBody(getReply.get()));
    if (instance != nullptr) {
        for (const auto& [name, values] : options.properties.entries()) {
            writeProperty(instance, name, values);
        }
    }
    xml::DocPtr putReply =
        clientExchange(client, buildPutRequest(*client.wsman, resourceUri, options, instance).get(), &status);
    if (putReply && judgeReply(client, putReply.get(), &status)) {
        // Success is reported as a fresh status, since neither call sets one when it succeeds.
        status = CMPIStatus{};
    }
    return status;
}

}  // namespace pelk
