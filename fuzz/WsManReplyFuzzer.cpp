// Any bytes as the replies of a WS-Management system: the envelope, its fault,
// the items of Enumerate and Pull replies (with and without the Item wrapper),
// endpoint references, method output and embedded instances, and the
// fingerprint of a tree, read by the client's own operations and by the
// reader's entries directly.
//
// The first byte picks the operation (one per input keeps each run short);
// the rest holds up to kMaxReplies replies separated by kSeparator, which the
// operation receives in order; a request beyond them fails as a lost
// connection does. A reply that names a Fault comes with HTTP 500, as faults do.
#include "wsman/client/ClientOperations.h"
#include "wsman/client/ExchangeFrame.h"
#include "wsman/cmpi/CMPIArgs.h"
#include "wsman/cmpi/CMPIArray.h"
#include "wsman/cmpi/CMPIEnumeration.h"
#include "wsman/cmpi/CMPIString.h"
#include "wsman/soap/WsManFaults.h"
#include "wsman/soap/WsManReplyReader.h"
#include "wsman/soap/XmlFingerprint.h"
#include "wsman/soap/XmlNode.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace pelk;

constexpr std::string_view kSeparator = "<!--next reply-->";
constexpr std::size_t kMaxReplies = 6;

std::vector<std::string> splitReplies(std::string_view input)
{
    std::vector<std::string> replies;
    while (replies.size() + 1 < kMaxReplies) {
        const std::size_t at = input.find(kSeparator);
        if (at == std::string_view::npos)
            break;
        replies.emplace_back(input.substr(0, at));
        input.remove_prefix(at + kSeparator.size());
    }
    replies.emplace_back(input);
    return replies;
}

// Plays the replies in order; past the last one the connection is gone.
class ReplayTransport final : public ClientTransport {
public:
    explicit ReplayTransport(const std::vector<std::string>& replies) : replies_(replies.begin(), replies.end()) {}

    void sendRequest(WsManClient& client, std::string) override
    {
        if (replies_.empty()) {
            client.lastError = kErrorTimeout;
            client.errorText = "Read failed (timeout or connection lost)";
            return;
        }
        client.responseBuffer = std::move(replies_.front());
        replies_.pop_front();
        client.responseStatus = client.responseBuffer.find("Fault") == std::string::npos ? 200 : 500;
    }

private:
    std::deque<std::string> replies_;
};

NativeClientPtr replayClient(const std::vector<std::string>& replies)
{
    NativeClientPtr client(new NativeClient);
    client->ft = std::make_unique<ClientOperationTable>(wsmanOperationTable());
    client->wsman = std::make_unique<WsManClient>();
    client->wsman->hostName = "127.0.0.1";
    client->wsman->endpoint = "http://127.0.0.1:623/wsman";
    client->wsman->transport = std::make_unique<ReplayTransport>(replies);
    return client;
}

CMPIPtr<CMPIObjectPath> processorPath()
{
    CMPIPtr<CMPIObjectPath> path = CMNewObjectPath("root/cimv2", "CIM_Processor");
    CMPIPtr<CMPIString> key = CMNewString("CPU 0");
    CMPIValue value;
    value.string = key.get();
    path->addKey("DeviceID", &value, CMPI_string);
    return path;
}

// Reads every item of an enumeration as the caller of an operation does.
void drain(CMPIEnumeration* enumeration)
{
    if (enumeration == nullptr)
        return;
    while (enumeration->hasNext()) {
        const CMPIData data = enumeration->getNext();
        if (data.type == CMPI_instance && data.value.inst != nullptr)
            (void)data.value.inst->getObjectPath();
        if (data.type == CMPI_ref && data.value.ref != nullptr)
            (void)data.value.ref->toString();
    }
}

NativeClientPtr runOperation(std::uint8_t choice, const std::vector<std::string>& replies)
{
    const CMPIPtr<CMPIObjectPath> path = processorPath();
    const NativePropertyList properties{"DeviceID", "OperationalStatus", "ElementName"};
    NativeClientPtr client = replayClient(replies);
    NativeClient* c = client.get();
    CMPIStatus status;
    switch (choice % 7) {
    case 0:
        drain(c->ft->enumInstances(c, path.get(), 0, nullptr, &status).get());
        break;
    case 1:
        drain(c->ft->enumInstances(c, path.get(), 0, &properties, &status).get());
        break;
    case 2:
        drain(c->ft->enumInstanceNames(c, path.get(), &status).get());
        break;
    case 3:
        (void)c->ft->getInstance(c, path.get(), 0, nullptr, &status);
        break;
    case 4:
        drain(c->ft->associators(c, path.get(), "CIM_SystemDevice", nullptr, nullptr, nullptr, 0, nullptr, &status)
                  .get());
        break;
    case 5:
        drain(c->ft->referenceNames(c, path.get(), nullptr, nullptr, &status).get());
        break;
    default: {
        CMPIPtr<CMPIArgs> in = CMNewArgs();
        CMPIPtr<CMPIArgs> out = CMNewArgs();
        const CMPIData result = c->ft->invokeMethod(c, path.get(), "RequestStateChange", in.get(), out.get(), &status);
        const CMPIPtr<CMPIString> owned(result.type == CMPI_string ? result.value.string : nullptr);
        break;
    }
    }
    return client;
}

// The reader's entries on one reply, each element of its body also taken as
// an instance of its own (an embedded instance is one element inside another).
void readDirectly(const std::string& reply)
{
    xml::DocPtr doc = xml::parseDocument(reply);
    if (!doc)
        return;
    CMPIStatus status;
    faultToStatus(doc.get(), &status);
    const xmlNode* body = replyBody(doc.get());
    (void)enumerationContext(body);
    (void)findEndOfSequence(body);
    // The whole document too: the Pull loop's fingerprint walks whatever an
    // item holds, of any node kind and depth.
    (void)xml::fingerprint(xmlDocGetRootElement(doc.get()));
    for (xmlNode* item = xml::firstElementChild(findItems(body)); item != nullptr; item = xml::nextElementSibling(item)) {
        CMPIPtr<CMPIInstance> wrapped = xmlToInstance(nullptr, item, true);
        CMPIPtr<CMPIInstance> bare = xmlToInstance(nullptr, xml::firstElementChild(item), false);
        (void)instancesMatch(wrapped.get(), bare.get());
    }
    (void)eprToObjectPath(body);
    CMPIPtr<CMPIArgs> output = CMNewArgs();
    (void)xmlToMethodOutput(*output, body);
    const xmlNode* response = xml::firstElementChild(body);
    for (xmlNode* child = xml::firstElementChild(response); child != nullptr; child = xml::nextElementSibling(child))
        (void)xmlToInstance(nullptr, child, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::vector<std::string> replies = splitReplies({reinterpret_cast<const char*>(data) + 1, size - 1});
    readDirectly(replies.front());
    (void)runOperation(data[0], replies);
    return 0;
}
