// Passwords carried as element values are masked wherever requests and
// replies are dumped; the rest of the text, and the wire, stay as they were.
#include "XmlTestSupport.h"

#include "wsman/cmpi/CMPIInstance.h"
#include "wsman/cmpi/CMPIValueText.h"
#include "wsman/soap/RequestBuilder.h"
#include "wsman/soap/WsManDebug.h"
#include "wsman/soap/WsManReplyReader.h"
#include "wsman/soap/WsManSend.h"
#include "wsman/transport/PasswordElements.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace pelk {
namespace {

// Checks that secret element values are masked in text and in the debug file, while instances and
// sent requests keep them. The table calls maskPasswordElements directly. The other two tests open
// a DebugFile, run a reply through wsmanDebugWrite and xmlToInstance or a request through
// wsman_send_request, and then call finish() to read back what was logged. The output has to be
// ended before the file is read, and each test also looks for a harmless value, so an empty log
// cannot pass.
TEST(PasswordElements, MaskedWhereverAPasswordElementStands)
{
    struct Row {
        const char* name;
        const char* text;
        const char* masked;
    };
    // The mask has eight asterisks whatever the length, so "a" and a long value look alike, while
    // an empty element stays empty. Names match as a whole without regard to prefix or case:
    // PasswordHint and SecretType keep their values. Escaped markup is masked too, and an element
    // cut off before its end tag is masked to the end of the text. A Selector is judged by its
    // Name attribute, so only the one named TOTPToken is masked.
    const std::vector<Row> rows = {
        {"account password with prefix", "<p:UserPassword>0x0000000E4E33</p:UserPassword><p:UserID>bob</p:UserID>",
         "<p:UserPassword>********</p:UserPassword><p:UserID>bob</p:UserID>"},
        {"any letter case, no prefix", "<password a=\"1\">s3cret</password>", "<password a=\"1\">********</password>"},
        {"BIOS attribute values, one of which may be a password",
         "<p:AttributeName>Admin</p:AttributeName><p:AttributeValue>s3cret</p:AttributeValue>",
         "<p:AttributeName>Admin</p:AttributeName><p:AttributeValue>********</p:AttributeValue>"},
        {"Wi-Fi keys of endpoint settings",
         "<p:SSID>Office</p:SSID><p:PSKPassPhrase>s3cret</p:PSKPassPhrase><p:PSKValue>7</p:PSKValue>"
         "<p:Keys>k</p:Keys>",
         "<p:SSID>Office</p:SSID><p:PSKPassPhrase>********</p:PSKPassPhrase><p:PSKValue>********</p:PSKValue>"
         "<p:Keys>********</p:Keys>"},
        {"opaque data lock token bytes", "<p:Lock>false</p:Lock><p:LockToken>10</p:LockToken><p:LockToken>255</p:LockToken>",
         "<p:Lock>false</p:Lock><p:LockToken>********</p:LockToken><p:LockToken>********</p:LockToken>"},
        {"one-time password of a shared credential",
         "<n:RemoteID>console</n:RemoteID><n:Secret>otp-Q7v2</n:Secret><n:SecretType>2</n:SecretType>",
         "<n:RemoteID>console</n:RemoteID><n:Secret>********</n:Secret><n:SecretType>2</n:SecretType>"},
        {"every occurrence", "<x:Password>a</x:Password><x:Password>b</x:Password>",
         "<x:Password>********</x:Password><x:Password>********</x:Password>"},
        {"escaped embedded instance", "<p:T>&lt;a:UserPassword&gt;s3cret&lt;/a:UserPassword&gt;</p:T>",
         "<p:T>&lt;a:UserPassword&gt;********&lt;/a:UserPassword&gt;</p:T>"},
        {"empty and self-closing", "<p:UserPassword/><p:UserPassword></p:UserPassword>",
         "<p:UserPassword/><p:UserPassword></p:UserPassword>"},
        {"left open masks to the end", "<p:UserPassword>s3cr", "<p:UserPassword>********"},
        {"other names stay", "<p:PasswordHint>h</p:PasswordHint><p:UserPasswordEncoding>2</p:UserPasswordEncoding>",
         "<p:PasswordHint>h</p:PasswordHint><p:UserPasswordEncoding>2</p:UserPasswordEncoding>"},
        {"closing markup and comments", "</p:Password><!-- Password --><?x?>", "</p:Password><!-- Password --><?x?>"},
        {"provisioning token property and key",
         "<p:TOTPToken>719204</p:TOTPToken><w:Selector Name=\"Name\">svc</w:Selector>"
         "<w:Selector Name=\"TOTPToken\">T,Name=x</w:Selector>",
         "<p:TOTPToken>********</p:TOTPToken><w:Selector Name=\"Name\">svc</w:Selector>"
         "<w:Selector Name=\"TOTPToken\">********</w:Selector>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(maskPasswordElements(row.text), row.masked);
    }
}

// Turns the debug output on into a fresh file for the life of the object.
class DebugFile {
public:
    DebugFile()
    {
        // mkstemp replaces the X characters in name_ with a unique ending and creates the file.
        // Only the name is needed afterwards, so the descriptor is closed at once.
        const int fd = mkstemp(name_);
        EXPECT_GE(fd, 0);
        close(fd);
        setWsManLogLevel(2);
        // The path is set before the output is started, so that what is logged lands in this
        // object's own file.
        setWsManDebugFilePath(name_);
        startWsManDebugOutput();
    }
    ~DebugFile() { std::remove(name_); }
    // A copy would hold the same file name, and the first of the two to be destroyed would remove
    // the file under the other.
    DebugFile(const DebugFile&) = delete;
    DebugFile& operator=(const DebugFile&) = delete;

    // Ends the output and returns what was written.
    std::string finish()
    {
        // Comes before the file is opened for reading, because text still held in a buffer would
        // be missing from the result.
        flushAndForgetWsManDebugFile();
        setWsManLogLevel(0);
        std::ifstream file(name_);
        std::stringstream content;
        content << file.rdbuf();
        return content.str();
    }

private:
    // A writable array and not a pointer to a literal, since mkstemp changes it in place. The name
    // takes 21 characters and the closing zero, within the 32.
    char name_[32] = "/tmp/soapsecretXXXXXX";
};

TEST(PasswordElements, DebugFileShowsAReplyWithoutThePassword)
{
    DebugFile debug;
    const std::string uri = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/CIM_Account";
    xml::DocPtr reply = xml::parseDocument("<b><p:CIM_Account xmlns:p=\"" + uri + "\"><p:UserID>bob</p:UserID>"
                                           "<p:UserPassword>0x0000000E4E33772D536563726574</p:UserPassword>"
                                           "</p:CIM_Account></b>");
    // The reply takes both ways into the log: as a whole serialized document here, and property by
    // property when xmlToInstance reads it on the next line.
    wsmanDebugWrite(xml::serialize(reply.get(), true));
    auto instance = xmlToInstance(nullptr, xml::rootElement(reply.get()), false);
    ASSERT_TRUE(instance);
    const std::string written = debug.finish();

    // Looks for the tail of the value and not the whole of it, so a log that masked only the
    // beginning would fail too.
    EXPECT_EQ(written.find("536563726574"), std::string::npos);
    EXPECT_NE(written.find("[PROP_EXTRACT] name='UserPassword', value='********'"), std::string::npos);
    EXPECT_NE(written.find("[PROP_EXTRACT] name='UserID', value='bob'"), std::string::npos);
    // The instance itself keeps the value: only what is written is masked.
    EXPECT_NE(valueToText(instance->getProperty("UserPassword")).find("536563726574"), std::string::npos);
}

TEST(PasswordElements, DebugFileShowsTheRequestWithoutThePassword)
{
    DebugFile debug;
    WsManClient client = test::makeClient();
    auto transport = std::make_unique<test::ScriptedTransport>(
        std::vector<test::ScriptedReply>{{.status = 200, .body = "<a/>", .lastError = 0, .errorText = ""}});
    // The plain pointer is taken before the move, because the unique_ptr is empty afterwards. It
    // stays usable as long as the client keeps this transport.
    test::ScriptedTransport* scripted = transport.get();
    client.transport = std::move(transport);
    RequestOptions options;
    options.properties.add("UserPassword", RequestValue{"0x0000000E4E33772D536563726574", false});
    options.properties.add("UserID", RequestValue{"bob", false});
    const std::string uri = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/CIM_Account";
    xml::DocPtr request = buildCustomActionRequest(client, uri, options, uri + "/Change", "Change_INPUT");
    // The one scripted reply answers this one request. Its content does not matter; the test is
    // about what was logged and what was sent.
    wsman_send_request(client, request.get());
    const std::string written = debug.finish();

    EXPECT_EQ(written.find("536563726574"), std::string::npos);
    // The prefix is left out of the search, so the check does not depend on which one the request
    // builder chooses.
    EXPECT_NE(written.find("UserPassword>********</"), std::string::npos);
    EXPECT_NE(written.find(">bob</"), std::string::npos);
    ASSERT_EQ(scripted->requests.size(), 1u);
    EXPECT_NE(scripted->requests[0].find("536563726574"), std::string::npos);  // the wire keeps the value
}

}  // namespace
}  // namespace pelk
