// Byte lists as method arguments on the wire: every byte is one element of
// the input, zero and control bytes included, and repeated output elements
// read back as the same bytes.
#include "ClientTestSupport.h"

#include "../LiveObjectsTest.h"
#include "wsman/CIMArgument.h"
#include "wsman/CSFCCClient.h"
#include "wsman/cmpi/CMPIArgs.h"
#include "wsman/soap/WsManNamespaces.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

using namespace test;

// Sends byte lists through invokeMethod and reads them back from method output, with a scripted
// reply standing for the system. The fixture builds the client, the target path and the output
// element. sent() then takes the recorded request apart for the input direction, while the output
// direction is checked on the returned arguments.
const std::string kDataUri = std::string(kCimBase) + "CIM_OpaqueManagementData";

class ByteArguments : public LiveObjectsTest {
protected:
    // Each row connects anew, so the row's request is always at index 0 of a fresh transport.
    // transport_ is owned by the client.
    CSFCCClient& connect(std::vector<ScriptedReply> replies)
    {
        client_ = std::make_unique<CSFCCClient>(scriptedClient(std::move(replies), &transport_));
        return *client_;
    }
    static CCIMObjectPath data()
    {
        CCIMObjectPath path("root/cimv2", "CIM_OpaqueManagementData");
        path.addKey("InstanceID", CCIMData::fromString("D1"));
        return path;
    }
    // Wraps the output elements in the method's _OUTPUT element with a ReturnValue of 0 after
    // them. An empty outputs string gives a reply with the return value alone.
    static std::string reply(const std::string& method, const std::string& outputs)
    {
        return "<p:" + method + "_OUTPUT xmlns:p='" + kDataUri + "'>" + outputs +
               "<p:ReturnValue>0</p:ReturnValue></p:" + method + "_OUTPUT>";
    }
    // The texts of the input elements named `name`, in order.
    std::vector<std::string> sent(const std::string& name) const
    {
        // The qualifier is needed because the new variable hides the helper of the same name
        // within its own initializer.
        xml::DocPtr request = test::request(*transport_, 0);
        const xmlNode* body = xml::findChild(xml::rootElement(request.get()), wsns::kSoap, "Body");
        std::vector<std::string> texts;
        // The first element in the Body is the method's input element, and its children are the
        // arguments.
        for (xmlNode* child = xml::firstElementChild(xml::firstElementChild(body)); child != nullptr;
             child = xml::nextElementSibling(child)) {
            if (xml::localName(child) == name) {
                // An element without text still adds an entry, so it can't be mistaken for an
                // element that was not sent.
                texts.push_back(xml::nodeText(child).value_or("<no text>"));
            }
        }
        return texts;
    }

    std::unique_ptr<CSFCCClient> client_;
    ScriptedTransport* transport_ = nullptr;
};

TEST_F(ByteArguments, EveryByteTravelsAsItsOwnElement)
{
    struct Row {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::vector<std::string> elements;
    };
    // The bytes 65 and 66 must travel as two decimal numbers, not as the text AB. A zero must not
    // end the list: the last row has one in the middle and one at the end, and expects six
    // elements. An empty list sends no element at all.
    const std::vector<Row> rows = {
        {"no byte", {}, {}},
        {"one byte", {65}, {"65"}},
        {"printable bytes", {65, 66}, {"65", "66"}},
        {"zero, control and high bytes", {0x41, 0x00, 0x01, 0x1F, 0xFF, 0x00}, {"65", "0", "1", "31", "255", "0"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CSFCCClient& client = connect({okReply(reply("WriteData", ""))});
        CCIMArgument in;
        in.addArg("Data", CCIMData::fromBytes(row.bytes));
        CCIMArgument out;
        client.invokeMethod(data(), "WriteData", in, &out);
        EXPECT_EQ(sent("Data"), row.elements);
    }
}

TEST_F(ByteArguments, RepeatedOutputElementsReadBackAsTheBytes)
{
    struct Row {
        const char* name;
        std::string outputs;
        std::vector<std::uint8_t> bytes;
    };
    // A single element is the case where a reader could take the value for a plain number instead
    // of a list. The second row puts 0 between two other bytes, so text handling that stops at
    // zero would lose the 255.
    const std::vector<Row> rows = {
        {"one element", "<p:Data>65</p:Data>", {65}},
        {"zero byte inside", "<p:Data>65</p:Data><p:Data>0</p:Data><p:Data>255</p:Data>", {65, 0, 255}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CSFCCClient& client = connect({okReply(reply("ReadData", row.outputs))});
        CCIMArgument out;
        client.invokeMethod(data(), "ReadData", CCIMArgument(), &out);
        CMPIStatus rc;
        const CMPIData value = out.native()->getArg("Data", &rc);
        // Stops here if the argument is missing, because the value below would then mean nothing.
        ASSERT_EQ(rc.rc, CMPI_RC_OK);
        EXPECT_EQ(CCIMPropertyValue(value, false).validData().asUint8Vector(), row.bytes);
    }
}

}  // namespace
}  // namespace pelk
