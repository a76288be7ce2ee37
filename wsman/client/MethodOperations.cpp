// Extrinsic methods: the input element built from the arguments, and the
// return value and output arguments read from the reply.
#include "wsman/client/ClientOperations.h"

#include "wsman/client/ExchangeFrame.h"
#include "wsman/cmpi/CMPIString.h"
#include "wsman/soap/RequestBuilder.h"
#include "wsman/soap/WsManAddressing.h"
#include "wsman/soap/WsManFaults.h"
#include "wsman/soap/WsManReplyReader.h"
#include "wsman/soap/XmlName.h"

#include <new>
#include <optional>

namespace pelk {

namespace {

constexpr size_t kMaxElementName = 127;

std::string formattedName(const std::string& method, const char* suffix)
{
    std::string name = method + suffix;
    if (name.size() > kMaxElementName) {
        name.resize(kMaxElementName);
    }
    return name;
}

// A method named by a whole action URI is sent to that action; its input
// element takes the URI's last segment, since a "/" cannot be part of an
// element name.
std::string inputElementName(const std::string& method, bool hasArguments)
{
    const size_t slash = method.rfind('/');
    if (slash == std::string::npos) {
        return method + "_INPUT";
    }
    return hasArguments ? method.substr(slash + 1) + "_INPUT" : std::string();
}

// The first element name of the request that is not an XML name: such a
// name would break the request or add elements of its own.
std::optional<std::string> unwritableName(const std::string& input, const RequestOptions& options)
{
    if (!input.empty() && !xml::isNCName(input)) {
        return input;
    }
    for (const auto& entry : options.properties.entries()) {
        if (!xml::isNCName(entry.first)) {
            return entry.first;
        }
    }
    return std::nullopt;
}

xmlNode* findOutputElement(xmlNode* body, const std::string& method)
{
    if (xmlNode* output = xml::findSelfOrDescendant(body, nullptr, formattedName(method, "_Output"))) {
        return output;
    }
    return xml::findSelfOrDescendant(body, nullptr, formattedName(method, "_OUTPUT"));
}

// The element children of `output` as arguments.
void readOutputArguments(const xmlNode* output, CMPIArgs& arguments)
{
    xml::DocPtr holder = xml::newDocument();
    if (!holder) {
        return;
    }
    xmlNode* root = xml::setRootElement(holder.get(), "urn:output", "o", "Output");
    xml::appendCopy(root, output);
    xmlToMethodOutput(arguments, root);
}

// The return value of a method reply as a string, and its output arguments
// when a list is given.
CMPIData readMethodOutput(const xmlDoc* reply, const std::string& method, CMPIArgs* out, CMPIStatus* rc)
{
    xmlNode* body = replyBody(reply);
    xmlNode* output = findOutputElement(body, method);
    const xmlNode* returnValue = xml::findSelfOrDescendant(output != nullptr ? output : body, nullptr, "ReturnValue");
    if (returnValue == nullptr) {
        faultToStatus(reply, rc);
        return {};
    }
    CMPIData result;
    result.type = CMPI_string;
    if (const std::optional<std::string> text = xml::nodeText(returnValue)) {
        result.value.string = CMNewString(text->c_str()).release();
        result.state = result.value.string != nullptr ? CMPI_goodValue : CMPI_nullValue;
    }
    if (out != nullptr) {
        const xmlNode* source = output != nullptr ? output : xml::firstElementChild(body);
        if (source != nullptr) {
            readOutputArguments(source, *out);
        }
    }
    setStatus(rc, CMPI_RC_OK);
    return result;
}

}  // namespace

CMPIData wsmanInvokeMethod(NativeClient* client, const CMPIObjectPath* path, const char* method, const CMPIArgs* in,
                           CMPIArgs* out, CMPIStatus* rc)
{
    if (!checkArguments(client, path, rc) || method == nullptr) {
        setStatus(rc, CMPI_RC_ERR_INVALID_PARAMETER);
        return {};
    }
    try {
        const std::string uri = operationResourceUri(*path);
        const std::string name(method);
        RequestOptions options = pathOptions(*path, true);
        if (in != nullptr) {
            argsToRequestProperties(*in, options);
        }
        const std::string action = name.find('/') != std::string::npos ? name : uri + "/" + name;
        const std::string input = inputElementName(name, !options.properties.empty());
        if (const std::optional<std::string> refused = unwritableName(input, options)) {
            setStatus(rc, CMPI_RC_ERR_INVALID_PARAMETER, "Not an XML name: '" + *refused + "'");
            return {};
        }
        xml::DocPtr request = buildCustomActionRequest(*client->wsman, uri, options, action, input);
        xml::DocPtr reply = clientExchange(*client, request.get(), rc);
        if (!reply || !judgeReply(*client, reply.get(), rc)) {
            return {};
        }
        return readMethodOutput(reply.get(), name, out, rc);
    } catch (const std::bad_alloc&) {
        setStatus(rc, CMPI_RC_ERR_FAILED, kAllocationFailedText);
        return {};
    }
}

}  // namespace pelk
