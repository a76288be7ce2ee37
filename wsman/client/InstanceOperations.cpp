// Single-instance operations: get, create, modify, delete, and one property
// read or written.
#include "wsman/client/ClientOperations.h"

#include "wsman/client/ExchangeFrame.h"
#include "wsman/client/GetAndPut.h"
#include "wsman/cmpi/CMPIArray.h"
#include "wsman/cmpi/CMPIString.h"
#include "wsman/cmpi/CMPIValueText.h"
#include "wsman/soap/RequestBuilder.h"
#include "wsman/soap/WsManAddressing.h"
#include "wsman/soap/WsManReplyReader.h"
#include "wsman/soap/XmlNode.h"

#include <new>
#include <optional>

namespace pelk {

namespace {

// The text after the last "/" of a resource URI: the element name of a
// created instance.
std::string lastSegment(const std::string& uri)
{
    // "a/b/Name" gives "Name" and a text without a slash is returned whole. "a/b/" gives an empty
    // string, which creationBody refuses because an element needs a name.
    const size_t slash = uri.rfind('/');
    return slash == std::string::npos ? uri : uri.substr(slash + 1);
}

// A reference property is typed as an endpoint reference: its address and
// reference parameters are the children of the property's element (an
// association instance is created through the references it holds).
void addReferenceProperty(xmlNode* root, const std::string& property, const CMPIData& data)
{
    // The element is added before the reference is looked at, so a null reference, or a path that
    // yields no endpoint reference, still sends the property as an empty element.
    xmlNode* element = xml::addElement(root, root->ns, property.c_str());
    const std::optional<std::string> epr =
        data.value.ref != nullptr ? objectPathToEpr(*data.value.ref) : std::nullopt;
    const xml::DocPtr parsed = epr ? xml::parseDocument(*epr) : nullptr;
    // The walk starts below the root of the parsed text, so the enclosing endpoint reference
    // element is left out and only its children land under the property. They are copied because
    // the parsed document ends with this function.
    for (const xmlNode* child = xml::firstElementChild(xml::rootElement(parsed.get())); child != nullptr;
         child = xml::nextElementSibling(child)) {
        xml::appendCopy(element, child);
    }
}

// The body of a Create: the class element in the resource URI's namespace
// with one child per property, in property order.
xml::DocPtr creationBody(const std::string& resourceUri, const CMPIInstance& instance)
{
    xml::DocPtr doc = xml::newDocument();
    const std::string name = lastSegment(resourceUri);
    // The null result reaches wsmanCreateInstance, which reports an invalid parameter and sends
    // nothing.
    if (!doc || name.empty()) {
        return nullptr;
    }
    xmlNode* root = xml::setRootElement(doc.get(), resourceUri.c_str(), "p", name.c_str());
    const CMPICount count = instance.getPropertyCount();
    for (CMPICount i = 0; i < count; ++i) {
        std::string property;
        const CMPIData data = instance.getPropertyAt(i, &property);
        // The namespace selector rides along as a key of the path, but it
        // is no property of any class.
        if (property == "__cimnamespace") {
            continue;
        }
        // A reference has structure and cannot go out as plain text, so it takes its own path and
        // skips the text conversion below.
        if (data.type == CMPI_ref) {
            addReferenceProperty(root, property, data);
            continue;
        }
        xml::addElement(root, root->ns, property.c_str(), valueToText(data).c_str());
    }
    return doc;
}

// A null value, or a string without text, is written as a nil element.
RequestValue requestText(const CMPIData& data)
{
    // The state is tested as a bit mask, so a null value is recognised even when other state bits
    // are set beside it. A null type counts as null whatever the state says.
    if ((data.state & CMPI_nullValue) != 0 || data.type == CMPI_null) {
        return {};
    }
    // Both the string object and its characters may be missing; this check comes before the
    // conversion to text so that neither case reaches it.
    if (data.type == CMPI_string && (data.value.string == nullptr || data.value.string->getCharPtr() == nullptr)) {
        return {};
    }
    return RequestValue{valueToText(data), false};
}

// Every array element under the name, in order; an empty array sends the
// name once without value.
void addPropertyValues(RequestOptions& options, const char* name, const CMPIValue* value, CMPIType type)
{
    if (!isArrayType(type)) {
        // A single value is wrapped in a CMPIData so that it passes through the same null rules as
        // an array element. With a null pointer only the state is set, and requestText returns
        // before it reads the value.
        CMPIData data;
        data.type = type;
        data.state = value == nullptr ? CMPI_nullValue : CMPI_goodValue;
        if (value != nullptr) {
            data.value = *value;
        }
        options.properties.add(name, requestText(data));
        return;
    }
    const CMPIArray* array = value == nullptr ? nullptr : value->array;
    // A null value, a null array and an array of size zero all end up as size 0 and share the
    // single entry below. An array of three elements adds three entries under the same name, and a
    // null element among them stays in its place as nil.
    const CMPICount size = array == nullptr ? 0 : array->getSize();
    if (size == 0) {
        options.properties.add(name, RequestValue{});
        return;
    }
    for (CMPICount i = 0; i < size; ++i) {
        options.properties.add(name, requestText(array->getElementAt(i)));
    }
}

}  // namespace

CMPIPtr<CMPIInstance> wsmanGetInstance(NativeClient* client, const CMPIObjectPath* path, std::uint32_t,
                                       const NativePropertyList* properties, CMPIStatus* rc)
{
    if (!checkArguments(client, path, rc)) {
        return nullptr;
    }
    try {
        const std::string uri = operationResourceUri(*path);
        const RequestOptions options = pathOptions(*path, true);
        // The request is a temporary that lives until the end of this full expression, long enough
        // for the exchange to use it.
        xml::DocPtr reply = clientExchange(*client, buildGetRequest(*client->wsman, uri, options).get(), rc);
        // The reply is tested first because judgeReply works on its tree. It can still turn a
        // received reply down, so having a reply alone is not success.
        if (!reply || !judgeReply(*client, reply.get(), rc)) {
            return nullptr;
        }
        return xmlToInstance(properties, replyBody(reply.get()), false);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CMPIPtr<CMPIObjectPath> wsmanCreateInstance(NativeClient* client, const CMPIObjectPath* path,
                                            const CMPIInstance* instance, CMPIStatus* rc)
{
    // Every refusal here ends as an invalid parameter, replacing whatever status the argument
    // check left in rc.
    if (!checkArguments(client, path, rc) || instance == nullptr) {
        setStatus(rc, CMPI_RC_ERR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        const std::string uri = operationResourceUri(*path);
        xml::DocPtr body = creationBody(uri, *instance);
        if (!body) {
            setStatus(rc, CMPI_RC_ERR_INVALID_PARAMETER);
            return nullptr;
        }
        const RequestOptions options = pathOptions(*path, false);
        // The builder gets the root of the body document, while the document itself stays owned by
        // this function and outlives the exchange.
        xml::DocPtr request = buildCreateRequest(*client->wsman, uri, options, xml::rootElement(body.get()));
        xml::DocPtr reply = clientExchange(*client, request.get(), rc);
        if (!reply || !judgeReply(*client, reply.get(), rc)) {
            return nullptr;
        }
        // The new instance's path is taken from the endpoint reference in the reply, not from the
        // path passed in, so it carries the keys as the peer reports them.
        return eprToObjectPath(xml::rootElement(reply.get()));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CMPIStatus wsmanModifyInstance(NativeClient* client, const CMPIObjectPath* path, const CMPIInstance* instance)
{
    CMPIStatus status;
    if (!checkArguments(client, path, &status) || instance == nullptr) {
        return CMPIStatus{CMPI_RC_ERR_INVALID_PARAMETER, std::nullopt};
    }
    try {
        // One options object carries both what the path contributes and the new property values.
        // getAndPut uses it for the Get and then for the Put, so a failure of either request comes
        // back as the status.
        RequestOptions options = pathOptions(*path, true);
        // Arrays go out one element each and nil values as nil, as a single
        // property write sends them; the text of a whole array is no value.
        const CMPICount count = instance->getPropertyCount();
        for (CMPICount i = 0; i < count; ++i) {
            std::string name;
            const CMPIData data = instance->getPropertyAt(i, &name);
            // For a null property the pointer is dropped and only the type is passed on. A null
            // scalar then goes out as nil, and a null array as the single entry of an empty array.
            const bool isNull = (data.state & CMPI_nullValue) != 0;
            addPropertyValues(options, name.c_str(), isNull ? nullptr : &data.value, data.type);
        }
        return getAndPut(*client, operationResourceUri(*path), options);
    } catch (const std::bad_alloc&) {
        return CMPIStatus{CMPI_RC_ERR_FAILED, kAllocationFailedText};
    }
}

CMPIStatus wsmanDeleteInstance(NativeClient* client, const CMPIObjectPath* path)
{
    CMPIStatus status;
    if (!checkArguments(client, path, &status)) {
        return status;
    }
    try {
        const std::string uri = operationResourceUri(*path);
        const RequestOptions options = pathOptions(*path, true);
        xml::DocPtr reply = clientExchange(*client, buildDeleteRequest(*client->wsman, uri, options).get(), &status);
        // A reply that passes clears whatever the exchange or the judgement wrote to the status.
        // In the other cases the status is returned as those calls left it.
        if (reply && judgeReply(*client, reply.get(), &status)) {
            status = CMPIStatus{};
        }
        return status;
    } catch (const std::bad_alloc&) {
        return CMPIStatus{CMPI_RC_ERR_FAILED, kAllocationFailedText};
    }
}

CMPIStatus wsmanSetProperty(NativeClient* client, const CMPIObjectPath* path, const char* name,
                            const CMPIValue* value, CMPIType type)
{
    CMPIStatus status;
    if (!checkArguments(client, path, &status) || name == nullptr) {
        return CMPIStatus{CMPI_RC_ERR_INVALID_PARAMETER, std::nullopt};
    }
    try {
        RequestOptions options = pathOptions(*path, true);
        // The type decides how the value is read: an array type takes the array member and adds
        // one entry per element, other types add exactly one. A null value pointer is allowed and
        // writes the property without a value.
        addPropertyValues(options, name, value, type);
        return getAndPut(*client, operationResourceUri(*path), options);
    } catch (const std::bad_alloc&) {
        return CMPIStatus{CMPI_RC_ERR_FAILED, kAllocationFailedText};
    }
}

// Fetches the whole instance with a Get and picks one element out of the reply. The result is
// typed as a string whatever type the class gives the property, so a number arrives as its text,
// "42" for 42.
CMPIData wsmanGetProperty(NativeClient* client, const CMPIObjectPath* path, const char* name, CMPIStatus* rc)
{
    setStatus(rc, CMPI_RC_OK);
    if (!checkArguments(client, path, rc) || name == nullptr) {
        setStatus(rc, CMPI_RC_ERR_INVALID_PARAMETER);
        return {};
    }
    try {
        const std::string uri = operationResourceUri(*path);
        const RequestOptions options = pathOptions(*path, true);
        xml::DocPtr reply = clientExchange(*client, buildGetRequest(*client->wsman, uri, options).get(), rc);
        if (!reply || !judgeReply(*client, reply.get(), rc)) {
            return {};
        }
        // The element is looked up by name within the namespace of the resource URI, so an element
        // of the same name in another namespace of the reply is not taken for the property.
        const xmlNode* element = xml::findSelfOrDescendant(xml::rootElement(reply.get()), uri.c_str(), name);
        const std::optional<std::string> text = xml::nodeText(element);
        CMPIData result;
        result.type = CMPI_string;
        if (text) {
            // The raw pointer leaves this function inside the returned data, and ownership goes
            // with it to the caller. If no string could be made, the value is marked null so that
            // the pointer is not read.
            result.value.string = CMNewString(text->c_str()).release();
            result.state = result.value.string != nullptr ? CMPI_goodValue : CMPI_nullValue;
        }
        return result;
    } catch (const std::bad_alloc&) {
        setStatus(rc, CMPI_RC_ERR_FAILED, kAllocationFailedText);
        return {};
    }
}

}  // namespace pelk
