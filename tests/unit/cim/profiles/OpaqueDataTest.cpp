// Opaque data over the desktop fixture: the owner walk, the arguments the
// service methods receive (bytes as uint8 arrays, truncation only when
// asked, the whole lock token), the accounts behind user names, the owner
// of a new element, and the return-code texts.
#include "cim/core/MethodCalls.h"
#include "cim/profiles/BootValueMaps.h"
#include "cim/profiles/OpaqueData.h"
#include "cim/profiles/OpaqueDataValueMaps.h"
#include "wsman/PelkError.h"
#include "wsman/cmpi/CMPIObjectPath.h"

#include "PowerTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace pelk {
namespace {

using testing::clientOf;
using testing::desktopRoot;
using testing::rows;

// Builds the return value a faked service method hands back. The union member written has to match
// the type code, since readers of CMPIData choose the member by that code.
CCIMPropertyValue opaqueReturnCode(std::uint32_t value)
{
    CMPIData data;
    data.type = CMPI_uint32;
    data.state = CMPI_goodValue;
    data.value.uint32 = value;
    return CCIMPropertyValue(data, false);
}

// The arguments of one call: scalars and references as text, arrays as
// their elements' texts, with the type code of each.
struct OpaqueCall {
    std::map<std::string, std::vector<std::string>> values;
    std::map<std::string, CMPIType> types;
};

// Flattens the input arguments into text so that tests can compare them by name after the call has
// ended, without holding on to CMPI data.
OpaqueCall recordCall(const CCIMArgument& in)
{
    OpaqueCall call;
    for (CMPICount i = 0; i < in.getArgCount(); ++i) {
        std::string name;
        const CCIMPropertyValue argument = in.getArgAt(i, name);
        const CCIMData& data = argument.validData();
        // The type is stored before any branch runs. An empty array therefore still shows up in
        // the types, although it adds no entry to the values; the check on the empty LockToken
        // relies on this.
        call.types[name] = data.getType();
        if (data.getType() == CMPI_ref) {
            const CMPIObjectPath* path = data.getValue().ref;
            // The class name is put in front of the path, so tests search this text for an
            // identity's InstanceID instead of comparing it whole.
            call.values[name] = {path->getClassName().value_or("") + ":" + path->toString()};
        } else if (isArrayType(data.getType())) {
            // For an array of another type the loop runs over an empty vector and does nothing.
            // Arrays other than uint8 and uint16 thus leave only their type code behind.
            for (std::uint8_t byte : data.getType() == (CMPI_uint8 | CMPI_ARRAY) ? data.asUint8Vector()
                                                                                  : std::vector<std::uint8_t>{}) {
                call.values[name].push_back(std::to_string(byte));
            }
            if (data.getType() == (CMPI_uint16 | CMPI_ARRAY)) {
                for (std::uint16_t value : data.toUint16Vector()) {
                    call.values[name].push_back(std::to_string(value));
                }
            }
        } else if (data.getType() == CMPI_boolean) {
            call.values[name] = {data.asBool() ? "true" : "false"};
        } else if (data.getType() == CMPI_string) {
            call.values[name] = {data.toString()};
        } else {
            // All remaining types are read as unsigned 64-bit, which covers Offset, Length and
            // MaxSize. An argument that does not fit this reading needs a branch of its own above.
            call.values[name] = {std::to_string(data.asUint64())};
        }
    }
    return call;
}

// Answers `method` of the opaque data service with `code` and records its calls.
void answerOpaque(testing::InMemoryClient& client, const std::string& method, std::uint32_t code,
                  std::vector<OpaqueCall>& calls, std::vector<std::uint8_t> outputToken = {})
{
    // The handler keeps a reference to the caller's vector, so that vector must live as long as
    // calls can arrive. The token is captured by value and may be a temporary.
    client.onMethod("CIM_OpaqueManagementDataService", method,
                    [code, &calls, outputToken](testing::FixtureInstance&, const CCIMArgument& in, CCIMArgument* out) {
                        calls.push_back(recordCall(in));
                        // The token is added only when the caller supplied an output argument and
                        // the test asked for one, so methods without a token answer with the
                        // return code alone.
                        if (out != nullptr && !outputToken.empty()) {
                            out->addArg("LockToken", CCIMData::fromBytes(outputToken));
                        }
                        return opaqueReturnCode(code);
                    });
}

// Takes the first element the enumeration yields, which is enough because the desktop fixture
// holds a single one.
CIMHandle<CIM_OpaqueManagementData> firstOpaqueElement(IClient* client)
{
    auto cursor = CIM_OpaqueManagementData::enumerate(client);
    return CIM_OpaqueManagementData::fromObject(getOpaqueManagementData(cursor));
}

// A client that authenticated as `user` with `method`.
class AuthenticatedClient : public testing::InMemoryClient {
public:
    AuthenticatedClient(const Json::Value& root, std::string user, std::string method)
        : InMemoryClient(testing::FixtureRepository::fromJson(root)), user_(std::move(user)),
          method_(std::move(method))
    {
    }
    // These two overrides supply the user and the authentication method that the ownership tests
    // vary, while everything else behaves like the plain in-memory client.
    std::string getUser() override { return user_; }
    std::string getAuthMethod() override { return method_; }

private:
    std::string user_;
    std::string method_;
};

TEST(OpaqueDataTest, OwnerComesFromTheOwnerIdentitysAccount)
{
    Json::Value root = desktopRoot();
    auto client = clientOf(root);
    const auto element = firstOpaqueElement(client.get());
    EXPECT_EQ(findAccountByUserID(element), "admin");
    // The element is passed along with its snapshot because the owner is not among its own
    // properties: it is found by walking associations from the element.
    const OpaqueDataInfo info = makeOpaqueDataInfo(element->snapshot(), &element);
    EXPECT_EQ(info.OwnerUserID, "admin");
    EXPECT_EQ(info.MaxSizeText, "1024 bytes");

    // Emptying the owner association leaves the element itself in place, so the second client has
    // an element that nobody owns.
    rows(root, "CIM_OpaqueManagementDataOwner") = Json::Value(Json::arrayValue);
    auto ownerless = clientOf(root);
    const auto orphan = firstOpaqueElement(ownerless.get());
    // A try block is used in place of EXPECT_THROW so that the function name carried by the
    // exception can be checked too.
    try {
        findAccountByUserID(orphan);
        FAIL() << "an element without owner has no owner's UserID";
    } catch (const EFunctionNotSupported& error) {
        EXPECT_EQ(error.functionName(), "Invalid Instance");
    }
    // The direct lookup throws for a missing owner, but building a record turns that into an
    // absent OwnerUserID. One ownerless element therefore does not drop out of the list or make
    // the whole collection fail.
    EXPECT_FALSE(makeOpaqueDataInfo(orphan->snapshot(), &orphan).OwnerUserID.has_value());
    const auto listed = collectOpaqueDataInfo(ownerless.get());
    ASSERT_TRUE(listed.has_value());
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ((*listed)[0].ElementName, "Asset inventory");
}

TEST(OpaqueDataTest, BytesGoOutAsUint8ArraysAndTruncateOnlyWhenAsked)
{
    auto client = clientOf(desktopRoot());
    std::vector<OpaqueCall> calls;
    answerOpaque(*client, "Write", 0, calls);
    const auto element = firstOpaqueElement(client.get());
    // The literal is split because a hex escape takes in every hex digit that follows, so \xffA
    // would be read as one escape. The explicit length 3 is needed as well, since the string would
    // otherwise end at the leading zero byte.
    const std::string data("\x00\xff" "A", 3);
    CIM_OpaqueManagementData::writeData(element, 7, data, {0x12, 0x34, 0x56}, false);
    // The second write differs in its truncate flag and in having no token, which gives both flag
    // values a recorded call.
    CIM_OpaqueManagementData::writeData(element, 0, "x", {}, true);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].types["Data"], CMPI_uint8 | CMPI_ARRAY);
    EXPECT_EQ(calls[0].values["Data"], (std::vector<std::string>{"0", "255", "65"}));
    EXPECT_EQ(calls[0].values["LockToken"], (std::vector<std::string>{"18", "52", "86"}));
    EXPECT_EQ(calls[0].values["Offset"], std::vector<std::string>{"7"});
    EXPECT_EQ(calls[0].values["Length"], std::vector<std::string>{"3"});
    EXPECT_EQ(calls[0].values["Truncate"], std::vector<std::string>{"false"});
    EXPECT_EQ(calls[1].values["Truncate"], std::vector<std::string>{"true"});
    // With an empty token, writeData still sends LockToken, as a uint8 array without elements,
    // rather than leaving the argument out.
    EXPECT_EQ(calls[1].types["LockToken"], CMPI_uint8 | CMPI_ARRAY);
}

TEST(OpaqueDataTest, AStartedJobIsJudgedByWhatItsWaitRead)
{
    // The job's end as its wait read it: no read after the one that saw it
    // end decides. One still running at the wait's end, or one the answer did
    // not name, may yet be made: said as such, not as a refusal.
    struct Row {
        std::optional<std::uint16_t> state;  // none: the answer names no job
        const char* outcome;                 // "0", or the failure raised
        std::size_t jobReads;
    };
    // States 7 and 10 settle the call after one read, the first as success and the second as a
    // failure. State 4 never settles, so the job is read six times before the wait gives up.
    // Without a named job there is nothing to read, hence zero reads.
    for (const Row& row : {Row{7, "0", 1}, Row{10, "EFunctionReturnedWithFailure", 1}, Row{4, "EJobNotEnded", 6},
                           Row{std::nullopt, "EJobNotNamed", 0}}) {
        SCOPED_TRACE(row.outcome);
        // Declared inside the loop so that each row gets its own fake clock; the state 4 row can
        // then use up its whole wait without real delay.
        const testing::FakeClockScope quick;
        auto client = clientOf(desktopRoot());
        client->onMethod("CIM_OpaqueManagementDataService", "Write",
                         [&client, &row](testing::FixtureInstance&, const CCIMArgument&, CCIMArgument* out) {
                             return testing::startedJobAnswer(*client, out, row.state);
                         });
        const auto element = firstOpaqueElement(client.get());
        // Finding the element has already produced requests. Clearing them here leaves only those
        // made by writeData for the count of job reads.
        client->clearRequests();
        std::string outcome;
        try {
            // A normal return is turned into text so that it can share one comparison with the
            // names of the exceptions. An exception of an unlisted type escapes and fails the
            // test.
            outcome = std::to_string(CIM_OpaqueManagementData::writeData(element, 0, "x", {}, false));
        } catch (const EFunctionReturnedWithFailure&) {
            outcome = "EFunctionReturnedWithFailure";
        } catch (const EJobNotEnded& error) {
            outcome = "EJobNotEnded";
            EXPECT_STREQ(error.what(), "CIM_OpaqueManagementData::writeData: its job had not ended when the wait for "
                                       "it ended");
        } catch (const EJobNotNamed&) {
            outcome = "EJobNotNamed";
        }
        EXPECT_EQ(outcome, row.outcome);
        EXPECT_EQ(testing::jobReads(*client), row.jobReads);
    }
}

TEST(OpaqueDataTest, LockKeepsTheWholeTokenAndUnlockSendsIt)
{
    auto client = clientOf(desktopRoot());
    std::vector<OpaqueCall> calls;
    // The token starts with a zero byte and contains 0xff, so any handling of it as
    // zero-terminated text would shorten or alter it.
    const std::vector<std::uint8_t> issued{0x00, 0x10, 0xff, 0x7e};
    answerOpaque(*client, "Lock", 0, calls, issued);
    const auto element = firstOpaqueElement(client.get());
    std::vector<std::uint8_t> token;
    CIM_OpaqueManagementData::Lock(element, true, token);
    EXPECT_EQ(token, issued);
    // The recorded values are checked with count because operator[] would insert the missing name.
    // Taking the lock sends no token, since the service is the one to issue it.
    EXPECT_EQ(calls[0].values.count("LockToken"), 0u);
    // Unlocking passes back the same variable that the first call filled, so the bytes sent, 0,
    // 16, 255 and 126, are the issued 0x00, 0x10, 0xff and 0x7e.
    CIM_OpaqueManagementData::Lock(element, false, token);
    EXPECT_EQ(calls[1].values["LockToken"], (std::vector<std::string>{"0", "16", "255", "126"}));
    EXPECT_EQ(calls[1].values["Lock"], std::vector<std::string>{"false"});
}

TEST(OpaqueDataTest, UserNamesMatchAccountsExactly)
{
    auto client = clientOf(desktopRoot());
    std::vector<OpaqueCall> calls;
    answerOpaque(*client, "ReassignOwnership", 0, calls);
    answerOpaque(*client, "AssignAccess", 0, calls);
    const auto element = firstOpaqueElement(client.get());
    try {
        // The fixture's account is "admin", so this name differs only in the case of one letter
        // and must find no account.
        CIM_OpaqueManagementData::ReassignOwnership(element, "Admin");
        FAIL() << "UserIDs differ in case";
    } catch (const EFunctionNotSupported& error) {
        EXPECT_EQ(error.functionName(), "Invalid User");
    }
    // An unknown user is reported differently here than by ReassignOwnership: as a general error
    // with code 16. The other exception type has its own handler, so that it cannot pass for the
    // expected one.
    try {
        CIM_OpaqueManagementData::AssignAccess(element, "Admin", {5});
        FAIL() << "UserIDs differ in case";
    } catch (const EFunctionNotSupported&) {
        FAIL() << "AssignAccess refuses an unknown user with code 16";
    } catch (const EPELKError& error) {
        EXPECT_EQ(error.code(), 16);
    }
    // Both refusals must come before the service is invoked; a recorded call here would mean that
    // an unknown user had been sent out.
    EXPECT_TRUE(calls.empty());
    CIM_OpaqueManagementData::AssignAccess(element, "operator", {5, 6});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].values["Activities"], (std::vector<std::string>{"5", "6"}));
    // The user name has to arrive as a reference to the identity behind the account, not as text.
    EXPECT_NE(calls[0].values["Identity"][0].find("DASHSIM:Identity:1"), std::string::npos);
}

TEST(OpaqueDataTest, CreatedElementBelongsToTheAuthenticatedUser)
{
    struct CreateCase {
        const char* name;
        const char* user;
        const char* method;
        const char* identity;  // null: refused, nothing invoked
    };
    const CreateCase cases[] = {
        {.name = "digest user", .user = "operator", .method = "digest", .identity = "DASHSIM:Identity:1"},
        {.name = "Kerberos principal maps to its account", .user = "operator@EXAMPLE.TEST", .method = "gss",
         .identity = "DASHSIM:Identity:1"},
        {.name = "no account for the user", .user = "nobody", .method = "gss", .identity = nullptr},
    };
    for (const CreateCase& row : cases) {
        SCOPED_TRACE(row.name);
        AuthenticatedClient client(desktopRoot(), row.user, row.method);
        std::vector<OpaqueCall> calls;
        answerOpaque(client, "Create", 0, calls);
        auto systems = CIM_ComputerSystem::enumerate(&client);
        const auto system = CIM_ComputerSystem::fromObject(getComputerSystem(systems));
        if (row.identity == nullptr) {
            EXPECT_THROW(CIM_OpaqueManagementData::Create(system, "notes", 64, "", ""), EFunctionNotSupported);
            EXPECT_TRUE(calls.empty());
            continue;
        }
        // 4294967296 is 2 to the power of 32, the smallest size that no longer fits 32 bits;
        // narrowed on the way it would arrive as 0.
        CIM_OpaqueManagementData::Create(system, "notes", 4294967296ULL, "", "");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_NE(calls[0].values["Owner"][0].find(row.identity), std::string::npos);
        EXPECT_EQ(calls[0].values["MaxSize"], std::vector<std::string>{"4294967296"});
        // The two empty strings passed to Create must result in no argument at all, not in
        // arguments with empty text.
        EXPECT_EQ(calls[0].values.count("DataFormat"), 0u);
        EXPECT_EQ(calls[0].values.count("BasedOnExtent"), 0u);
    }
}

TEST(OpaqueDataTest, FailingCodesRaiseWithTheirTexts)
{
    auto client = clientOf(desktopRoot());
    std::vector<OpaqueCall> calls;
    // Code 5000 is used because its text depends on the table: readData reports it as "DMTF
    // Reserved", while the job return table below calls it "Method Reserved".
    answerOpaque(*client, "Read", 5000, calls);
    const auto element = firstOpaqueElement(client.get());
    std::uint64_t length = 4;
    std::string data;
    try {
        CIM_OpaqueManagementData::readData(element, 0, length, data, {});
        FAIL() << "5000 is a failure";
    } catch (const EFunctionReturnedWithFailure& error) {
        EXPECT_EQ(error.functionName(), "CIM_OpaqueManagementData::readData");
        EXPECT_EQ(error.returnText(), "DMTF Reserved");
    }
    struct JobTextCase {
        std::uint32_t code;
        const char* text;
    };
    // Only the first row spells out its type, and the loop deduces the element type of the list
    // from it. The codes 4095 and 4096 lie on both sides of a table boundary, and 70000 exceeds 16
    // bits and has no text.
    for (const JobTextCase& row : {JobTextCase{0, "Completed with No Error"}, {2, "Unknown/Unspecified Error"},
                                   {4095, "DMTF Reserved"}, {4096, "Method Parameters Checked - Job Started"},
                                   {5000, "Method Reserved"}, {40000, "Vendor Specified"}, {70000, ""}}) {
        EXPECT_EQ(opaqueDataJobReturnToString(row.code), row.text) << row.code;
    }
    EXPECT_EQ(writeLimitedText(2), "Write-limited");
    EXPECT_EQ(writeLimitedText(65535), "DMTF Reserved");
}

}  // namespace
}  // namespace pelk
