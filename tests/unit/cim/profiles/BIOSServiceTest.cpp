// The BIOS service over the desktop fixture: the walks from an attribute and
// from an element, what the capabilities allow, and SetBIOSAttribute's
// arguments, refusals and return codes.
#include "cim/profiles/BIOSService.h"

#include "BIOSTestSupport.h"
#include "wsman/PelkError.h"
#include "wsman/cmpi/CMPIObjectPath.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

using testing::attributeNamed;
using testing::clientOf;
using testing::desktopRoot;
using testing::rows;

using Texts = std::vector<std::string>;

// Exercises the BIOS service functions against an in-memory client built from the desktop
// fixture's JSON. A test that needs a different machine edits the JSON rows first and then builds
// a client from them. The handler installed by answerWith answers with a chosen code and records
// what arrived in a vector owned by the test. The checks can therefore compare both ends of a
// call: the arguments the service saw, and the code, exception or lookup the caller got back.
CCIMPropertyValue uint32Value(std::uint32_t value)
{
    CMPIData data;
    data.type = CMPI_uint32;
    data.state = CMPI_goodValue;
    data.value.uint32 = value;
    return CCIMPropertyValue(data, false);
}

// One SetBIOSAttribute call as the service received it.
struct ReceivedCall {
    Texts names;
    std::string attributeName;
    Texts values;
    std::string token;
    // Stays 0 when no PasswordEncoding arrives, which cannot be confused with the 2 a normal call
    // sends.
    std::uint32_t encoding = 0;
    std::string target;
};

// Answers SetBIOSAttribute with `code` and records each call.
void answerWith(testing::InMemoryClient& client, std::uint32_t code, std::vector<ReceivedCall>& calls)
{
    // The code is captured by value and the vector by reference, so the vector has to be alive
    // whenever the client invokes the method.
    client.onMethod("CIM_BIOSService", "SetBIOSAttribute",
                    [code, &calls](testing::FixtureInstance&, const CCIMArgument& in, CCIMArgument*) {
                        ReceivedCall call;
                        // Arguments are walked by position and their names stored in arrival
                        // order, so a test can check order, absence and additions with one
                        // comparison. A name not handled below, such as "Extra", leaves its trace
                        // in names alone.
                        for (CMPICount i = 0; i < in.getArgCount(); ++i) {
                            std::string name;
                            const CCIMPropertyValue value = in.getArgAt(i, name);
                            call.names.push_back(name);
                            if (name == "TargetBIOS") {
                                const CCIMData& data = value.validData();
                                // The ref member of the value is read only when the type says it
                                // is a reference. Otherwise target stays empty and the test's
                                // comparison fails, instead of the wrong union member being
                                // dereferenced.
                                if (data.getType() == CMPI_ref) {
                                    call.target = data.getValue().ref->getClassName().value_or("");
                                }
                            } else if (name == "AttributeName") {
                                call.attributeName = value.validData().toString();
                            } else if (name == "AttributeValue") {
                                call.values = value.validData().toStringVector();
                            } else if (name == "AuthorizationToken") {
                                call.token = value.validData().toString();
                            } else if (name == "PasswordEncoding") {
                                call.encoding = value.validData().asUint32();
                            }
                        }
                        // Recorded whatever the code is, so an empty vector means that the method
                        // was never reached.
                        calls.push_back(call);
                        // The out argument is left untouched, so the caller receives a return code
                        // but no SetResult.
                        return uint32Value(code);
                    });
}

TEST(BIOSServiceTest, SetSendsTheArgumentsInOrder)
{
    auto client = clientOf(desktopRoot());
    std::vector<ReceivedCall> calls;
    answerWith(*client, 0, calls);
    const auto attribute = attributeNamed(client.get(), "Boot Order");
    EXPECT_EQ(setBIOSAttribute(attribute, {"CD/DVD", "Hard-Disk1", "Network"}), 0);
    EXPECT_EQ(setBIOSAttribute(attribute, {}), 0);
    ASSERT_EQ(calls.size(), 2U);
    // Comparing the whole vector also proves that nothing else was sent and that the token is
    // passed by name even though its text is empty.
    EXPECT_EQ(calls[0].names, (Texts{"TargetBIOS", "AttributeName", "AttributeValue", "AuthorizationToken",
                                     "PasswordEncoding"}));
    EXPECT_EQ(calls[0].target, "CIM_BIOSElement");
    EXPECT_EQ(calls[0].attributeName, "Boot Order");
    EXPECT_EQ(calls[0].values, (Texts{"CD/DVD", "Hard-Disk1", "Network"}));
    EXPECT_EQ(calls[0].token, "");
    // The value map tests pair code 2 with "ascii".
    EXPECT_EQ(calls[0].encoding, 2U);
    EXPECT_EQ(calls[1].values, Texts{}) << "no values is an empty array, still sent";
}

TEST(BIOSServiceTest, LeaveOutAndExtraArguments)
{
    auto client = clientOf(desktopRoot());
    std::vector<ReceivedCall> calls;
    answerWith(*client, 0, calls);
    BIOSServiceLookup found;
    // Both service and element are dereferenced below, so a failed lookup has to stop the test
    // here.
    ASSERT_TRUE(findBIOSServiceForAttribute(attributeNamed(client.get(), "BootMode"), found));
    // Starts at 7 so that an untouched result can be told from one that was reset or overwritten.
    std::optional<std::uint32_t> setResult = 7;
    // The two trailing lists drop arguments by name and add others. Of the five usual arguments
    // two are dropped and "Extra" goes on at the end, which leaves four.
    invokeSetBIOSAttribute(*found.service, *found.element, "BootMode", {"Legacy"}, "", setResult,
                           {"AuthorizationToken", "TargetBIOS"}, {{"Extra", CCIMData::fromString("x")}});
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(calls[0].names, (Texts{"AttributeName", "AttributeValue", "PasswordEncoding", "Extra"}));
    EXPECT_EQ(setResult, 7U) << "no SetResult leaves the caller's value";
}

TEST(BIOSServiceTest, RefusalsSendNothing)
{
    struct Row {
        const char* name;
        void (*change)(Json::Value& root);
    };
    const std::vector<Row> cases = {
        {"no service affects the attribute",
         [](Json::Value& root) {
             // Links of other services are copied over, so the row takes away the BIOS service's
             // association and nothing else.
             Json::Value kept(Json::arrayValue);
             for (const Json::Value& link : rows(root, "CIM_ServiceAffectsElement")) {
                 if (link["AffectingElement"]["class"] != "CIM_BIOSService") {
                     kept.append(link);
                 }
             }
             rows(root, "CIM_ServiceAffectsElement") = kept;
         }},
        {"no element holds the attribute",
         [](Json::Value& root) { rows(root, "CIM_ConcreteComponent") = Json::Value(Json::arrayValue); }},
        {"the service has no capabilities",
         [](Json::Value& root) { rows(root, "CIM_BIOSServiceCapabilities") = Json::Value(Json::arrayValue); }},
        {"SetBIOSAttribute is not among the methods",
         [](Json::Value& root) {
             // The list stays non-empty, so the refusal comes from the missing method and not from
             // missing capabilities as in the row before.
             Json::Value methods(Json::arrayValue);
             for (int method : {1, 3, 4}) {
                 methods.append(method);
             }
             rows(root, "CIM_BIOSServiceCapabilities")[0]["MethodsSupported"] = methods;
         }},
    };
    for (const Row& row : cases) {
        SCOPED_TRACE(row.name);
        Json::Value root = desktopRoot();
        // The edit has to come before clientOf, since the client is built from this root.
        row.change(root);
        auto client = clientOf(root);
        std::vector<ReceivedCall> calls;
        // The handler would answer success, so a call that slipped through would return normally
        // and end at ADD_FAILURE.
        answerWith(*client, 0, calls);
        try {
            setBIOSAttribute(attributeNamed(client.get(), "BootMode"), {"Legacy"});
            // ADD_FAILURE is not fatal, so the remaining rows still run. An exception of another
            // type is not caught below and fails the test.
            ADD_FAILURE() << "no exception";
        } catch (const EFunctionNotSupported& error) {
            EXPECT_NE(std::string(error.what()).find("setBIOSAttribute"), std::string::npos) << error.what();
        }
        EXPECT_TRUE(calls.empty());
    }
}

TEST(BIOSServiceTest, NonZeroReturnCodesFailWithTheirTexts)
{
    struct Row {
        std::uint32_t code;
        const char* text;
    };
    for (const Row& row : std::vector<Row>{{1, "Not Supported"},
                                           {2, "Error"},
                                           {4096, "DMTF Reserved"},
                                           {40000, "Vendor Reserved"},
                                           {70000, ""}}) {
        SCOPED_TRACE(row.code);
        auto client = clientOf(desktopRoot());
        std::vector<ReceivedCall> calls;
        answerWith(*client, row.code, calls);
        try {
            setBIOSAttribute(attributeNamed(client.get(), "BootMode"), {"Legacy"});
            ADD_FAILURE() << "no exception";
        } catch (const EFunctionReturnedWithFailure& error) {
            const std::string text = error.what();
            EXPECT_NE(text.find("CIM_BIOSService::SetBIOSAttribute"), std::string::npos) << text;
            // Compares only the tail of the message: for "Error" its last 5 characters. The empty
            // text of 70000 matches any message, so for that row the method name above is the real
            // check. A message shorter than the text would wrap the subtraction and make substr
            // throw.
            EXPECT_EQ(text.substr(text.size() - std::string(row.text).size()), row.text) << text;
        }
    }
}

TEST(BIOSServiceTest, WalksFallBackToPathsAndFailQuietly)
{
    auto client = clientOf(desktopRoot());
    // With Associators failing on both associations, each of the two hops has to ask for paths
    // instead, which gives the count of 2 below.
    client->addFault("CIM_ServiceAffectsElement", "Associators");
    client->addFault("CIM_ConcreteComponent", "Associators");
    BIOSServiceLookup found;
    EXPECT_TRUE(findBIOSServiceForAttribute(attributeNamed(client.get(), "BootMode"), found));
    EXPECT_EQ(client->countOf("AssociatorNames"), 2U);

    // Now the service association fails both ways. The walk reports this as false and does not let
    // the error out.
    client->addFault("CIM_ServiceAffectsElement", "AssociatorNames", testing::FaultKind::destinationUnreachable);
    // A fresh lookup, because the one above already holds a service and would hide a failed walk.
    BIOSServiceLookup none;
    EXPECT_FALSE(findBIOSServiceForAttribute(attributeNamed(client.get(), "BootMode"), none));
    EXPECT_FALSE(none.service.has_value());
}

TEST(BIOSServiceTest, ElementMethodsAndPasswordCapabilities)
{
    auto client = clientOf(desktopRoot());
    const auto element = testing::firstBIOSElement(client.get());
    BIOSServiceLookup found;
    EXPECT_TRUE(isBIOSMethodSupported(element, found, 0));
    EXPECT_FALSE(isBIOSMethodSupported(element, found, 1));
    EXPECT_TRUE(findBIOSServiceInstance(*element).has_value());

    const auto attribute = attributeNamed(client.get(), "AdminPassword");
    // Encodings are appended to what the caller passed: "kept" is still first afterwards. The
    // algorithms below replace the old contents, so "old" disappears.
    Texts encodings{"kept"};
    EXPECT_TRUE(getSupportedPasswordEncodings(attribute, encodings));
    EXPECT_EQ(encodings, (Texts{"kept", "ascii", "UTF16"}));
    Texts algorithms{"old"};
    EXPECT_TRUE(getSupportedPasswordAlgorithms(attribute, algorithms));
    EXPECT_EQ(algorithms, Texts{"SHA256"});

    Json::Value root = desktopRoot();
    rows(root, "CIM_BIOSServiceCapabilities")[0]["SupportedPasswordEncodings"] = Json::Value(Json::arrayValue);
    rows(root, "CIM_BIOSServiceCapabilities")[0]["SupportedPasswordAlgorithms"] = Json::Value(Json::arrayValue);
    auto empty = clientOf(root);
    // With an empty list in the capabilities the function returns false and must leave the
    // caller's vector as it was.
    encodings = {"kept"};
    EXPECT_FALSE(getSupportedPasswordEncodings(attributeNamed(empty.get(), "AdminPassword"), encodings));
    EXPECT_EQ(encodings, Texts{"kept"});
    EXPECT_FALSE(getSupportedPasswordAlgorithms(attributeNamed(empty.get(), "AdminPassword"), algorithms));

    // The element is still in the fixture, so the lookup starts normally and comes back empty
    // because there is no service to find.
    rows(root, "CIM_BIOSService") = Json::Value(Json::arrayValue);
    auto serviceless = clientOf(root);
    EXPECT_FALSE(findBIOSServiceInstance(*testing::firstBIOSElement(serviceless.get())).has_value());
}

}  // namespace
}  // namespace pelk
