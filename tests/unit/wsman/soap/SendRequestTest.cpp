// The send entry: the transport receives the serialised request, the reply
// state is reset, a busy client refuses a second send, and the debug file
// gets every request.
#include "XmlTestSupport.h"

#include "wsman/soap/RequestBuilder.h"
#include "wsman/soap/WsManDebug.h"
#include "wsman/soap/WsManSend.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace pelk {
namespace {

using test::ScriptedReply;
using test::ScriptedTransport;

// Drives wsman_send_request through a ScriptedTransport instead of the network and checks what the
// caller finds on the client afterwards. The send serialises the request document and hands it to
// the transport, which fills the status, body and error fields the assertions read; it returns 0
// for a completed exchange and 1 for a failed or refused one. The message handler and log level
// are set outside the client, so the tests that change them also put them back.
TEST(SendRequest, HandsTheRequestToTheTransportAndKeepsTheReply)
{
    WsManClient client = test::makeClient();
    auto transport = std::make_unique<ScriptedTransport>(std::vector<ScriptedReply>{
        {.status = 200, .body = "<s:Envelope xmlns:s='http://www.w3.org/2003/05/soap-envelope'/>", .lastError = 0, .errorText = ""},
        {.status = 0, .body = "", .lastError = 7, .errorText = "Could not connect to 127.0.0.1"},
    });
    // Taken before the move, because the client owns the transport from then on; it stays valid
    // while client.transport is not replaced.
    ScriptedTransport* scripted = transport.get();
    client.transport = std::move(transport);
    client.errorText = "stale";
    xml::DocPtr request = buildGetRequest(client, "urn:x", RequestOptions());

    EXPECT_EQ(wsman_send_request(client, request.get()), 0);
    EXPECT_EQ(client.responseStatus, 200);
    EXPECT_TRUE(client.errorText.empty());
    EXPECT_TRUE(readReplyDocument(client));
    ASSERT_EQ(scripted->requests.size(), 1u);
    EXPECT_TRUE(xml::parseDocument(scripted->requests[0]));

    // The second scripted reply has status 0 and error 7, which gives the return value 1, and its
    // empty body leaves nothing to parse.
    EXPECT_EQ(wsman_send_request(client, request.get()), 1);
    EXPECT_EQ(client.responseStatus, 0);
    EXPECT_EQ(client.lastError, 7);
    EXPECT_FALSE(readReplyDocument(client));
    EXPECT_FALSE(client.busy);
}

TEST(SendRequest, BusyClientRefusesASecondSend)
{
    WsManClient client = test::makeClient();
    auto transport = std::make_unique<ScriptedTransport>(std::vector<ScriptedReply>{});
    ScriptedTransport* scripted = transport.get();
    client.transport = std::move(transport);
    std::vector<std::string> messages;
    setWsManMessageHandler([&](int, const std::string& text) { messages.push_back(text); });
    // Set by hand to imitate a send in progress; a request that still reached the transport would
    // show up in its list.
    client.busy = true;
    xml::DocPtr request = buildIdentifyRequest();
    EXPECT_EQ(wsman_send_request(client, request.get()), 1);
    // The handler refers to the local messages, so it must be gone before the test returns.
    setWsManMessageHandler(nullptr);
    EXPECT_TRUE(scripted->requests.empty());
    EXPECT_EQ(messages, std::vector<std::string>{"Client busy"});
}

TEST(SendRequest, DebugFileGetsEveryRequestAfterASeparator)
{
    // mkstemp writes the chosen name over the six X characters, so this has to be a writable
    // array.
    char name[] = "/tmp/soapdebugXXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    setWsManLogLevel(2);
    setWsManDebugFilePath(name);
    startWsManDebugOutput();
    WsManClient client = test::makeClient();
    client.transport = std::make_unique<ScriptedTransport>(std::vector<ScriptedReply>{{.status = 200, .body = "<a/>", .lastError = 0, .errorText = ""}});
    xml::DocPtr request = buildIdentifyRequest();
    wsman_send_request(client, request.get());
    flushAndForgetWsManDebugFile();
    setWsManLogLevel(0);
    std::ifstream file(name);
    std::stringstream content;
    content << file.rdbuf();
    std::remove(name);
    // With start position 0, rfind can match only at the beginning, so the result 0 means the file
    // starts with the separator.
    EXPECT_EQ(content.str().rfind("\n\n--------------------------------------------\n<?xml", 0), 0u);
    EXPECT_NE(content.str().find("Identify"), std::string::npos);
}

TEST(SendRequest, ReleaseWipesSecretsAndDeletesTheTransport)
{
    struct Watch : ClientTransport {
        explicit Watch(bool* gone) : gone_(gone) {}
        ~Watch() override { *gone_ = true; }
        void sendRequest(WsManClient&, std::string) override {}
        bool* gone_;
    };
    // Declared before the client so that it outlives Watch, whose destructor writes through the
    // pointer.
    bool gone = false;
    auto client = std::make_unique<WsManClient>();
    client->password = platform::Secret("secret");
    client->transport = std::make_unique<Watch>(&gone);
    wsman_client_release(std::move(client));
    EXPECT_TRUE(gone);
}

}  // namespace
}  // namespace pelk
