// Value checks and conversions of CIM values, and the two reader families of
// the object base: readers that raise and optional readers.
#include "cim/core/classes/CIM_Account.h"
#include "CimTestSupport.h"
#include "wsman/CIMArray.h"
#include "wsman/CIMArrayBuilders.h"
#include "wsman/PelkError.h"
#include "wsman/ValueErrors.h"
#include "wsman/cmpi/CMPIArray.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace pelk {
namespace {

CCIMData number(CMPIType type, std::uint64_t value)
{
    CMPIValue native;
    if (type == CMPI_uint16) native.uint16 = static_cast<std::uint16_t>(value);
    if (type == CMPI_uint32) native.uint32 = static_cast<std::uint32_t>(value);
    if (type == CMPI_uint64) native.uint64 = value;
    return CCIMData(native, type, true);
}

CCIMData array(CMPIType elementType, const std::vector<CCIMData>& elements)
{
    CCIMArray native = newCMPIArray(elementType, static_cast<CMPICount>(elements.size()));
    for (CMPICount i = 0; i < elements.size(); ++i) {
        const CMPIType type = elements[i].isEmpty() ? elementType : elements[i].getType();
        checkStatus(native.array()->setElementAt(i, elements[i].valuePtr(), type));
    }
    return CCIMData::fromArray(native);
}

// The outcome of a conversion: its value as text, or the exception and code.
std::string outcome(const std::function<std::string()>& convert)
{
    try {
        return convert();
    } catch (const EInvalidValueObject& e) {
        return "EInvalidValueObject " + std::to_string(e.type());
    } catch (const ECIMInvalidData& e) {
        return "ECIMInvalidData " + std::to_string(e.state());
    } catch (const ECIMError&) {
        return "ECIMError";
    }
}

std::string joined(const std::vector<std::uint16_t>& values)
{
    std::string text;
    for (auto v : values) text += std::to_string(v) + ",";
    return text;
}

TEST(PropertyReadersTest, IntegerConversionsParseStringsAndCheckBounds)
{
    struct Row {
        const char* name;
        CCIMData data;
        std::string asUint16;
        std::string asUint32;
        std::string asUint64;
    };
    const std::vector<Row> rows = {
        {"uint16 as is", number(CMPI_uint16, 7), "7", "EInvalidValueObject 144", "EInvalidValueObject 144"},
        {"uint32 as is", number(CMPI_uint32, 70000), "EInvalidValueObject 160", "70000", "EInvalidValueObject 160"},
        {"uint64 as is", number(CMPI_uint64, 1ULL << 40), "EInvalidValueObject 176", "EInvalidValueObject 176",
         "1099511627776"},
        {"string 42", CCIMData::fromString("42"), "42", "42", "42"},
        {"string 70000", CCIMData::fromString("70000"), "EInvalidValueObject 5632", "70000", "70000"},
        {"empty string", CCIMData::fromString(""), "0", "0", "0"},
        {"leading digits", CCIMData::fromString("12abc"), "12", "12", "12"},
        {"blanks and sign", CCIMData::fromString("  +9"), "9", "9", "9"},
        {"minus one", CCIMData::fromString("-1"), "EInvalidValueObject 5632", "EInvalidValueObject 5632",
         "18446744073709551615"},
        {"other type", array(CMPI_uint16, {}), "EInvalidValueObject 8336", "EInvalidValueObject 8336",
         "EInvalidValueObject 8336"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(outcome([&] { return std::to_string(row.data.asUint16()); }), row.asUint16);
        EXPECT_EQ(outcome([&] { return std::to_string(row.data.asUint32()); }), row.asUint32);
        EXPECT_EQ(outcome([&] { return std::to_string(row.data.asUint64()); }), row.asUint64);
    }
}

TEST(PropertyReadersTest, Uint16VectorsAcceptSingleValuesAndCheckElements)
{
    struct Row {
        const char* name;
        CCIMData data;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"single value", number(CMPI_uint16, 5), "5,"},
        {"uint16 array", array(CMPI_uint16, {number(CMPI_uint16, 2), number(CMPI_uint16, 3)}), "2,3,"},
        {"string array", array(CMPI_string, {CCIMData::fromString("4"), CCIMData::fromString("6")}), "4,6,"},
        {"empty array", array(CMPI_uint16, {}), ""},
        {"uint32 array fails on its element", array(CMPI_uint32, {number(CMPI_uint32, 1)}), "EInvalidValueObject 160"},
        {"boolean array refused", array(CMPI_boolean, {}), "EInvalidValueObject 8194"},
        {"null element refused", array(CMPI_uint16, {CCIMData()}), "ECIMInvalidData 256"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(outcome([&] { return joined(row.data.toUint16Vector()); }), row.expected);
    }
}

TEST(PropertyReadersTest, TextAndDateTimeConversions)
{
    EXPECT_EQ(CCIMData::fromString("abc").toString(), "abc");
    EXPECT_EQ(outcome([] { return number(CMPI_uint16, 1).toString(); }), "EInvalidValueObject 144");
    EXPECT_EQ(CCIMData::fromString("20240318000000.000000+000").asDateTime().toString(), "20240318000000.000000+000");
    EXPECT_EQ(outcome([] { return CCIMData::fromString("2024").asDateTime().toString(); }), "ECIMError");
    EXPECT_EQ(CCIMData::fromString("").asDateTime().toString(), CCIMDateTime("").toString());
}

class ObjectReadersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Json::Value extra;
        extra["Counter"] = "42";
        extra["Big"] = "70000";
        extra["Stamp"] = "";
        extra["Flag"] = true;
        extra["UserPassword"] = Json::nullValue;
        client = testing::accountsClient(1, extra);
        auto cursor = CIM_Account::enumerate(client.get());
        account = std::make_unique<CIM_Account>(getAccount(cursor));
        client->clearRequests();
    }

    std::unique_ptr<testing::InMemoryClient> client;
    std::unique_ptr<CIM_Account> account;
};

TEST_F(ObjectReadersTest, OptionalReadersNeverRaiseNorSend)
{
    EXPECT_EQ(account->readStringProperty("UserID"), "user0");
    EXPECT_EQ(account->readUint16Property("Counter"), 42);
    EXPECT_EQ(account->readUint16Property("Big"), std::nullopt);
    EXPECT_EQ(account->readUint32Property("Big"), 70000U);
    EXPECT_EQ(account->readStringProperty("Missing"), std::nullopt);
    EXPECT_EQ(account->readStringProperty("UserPassword"), std::nullopt);
    EXPECT_EQ(account->readBoolProperty("Flag"), true);
    ASSERT_TRUE(account->readDateTimeProperty("Stamp"));
    EXPECT_EQ(account->readDateTimeProperty("Stamp")->toString(), CCIMDateTime("").toString());
    EXPECT_TRUE(client->requests().empty());
}

TEST_F(ObjectReadersTest, RaisingReadersReportStateTypeAndAbsence)
{
    account->setPropertyList({"UserID", "UserPassword", "Big", "Missing", "Name"}, false);
    EXPECT_EQ(account->getStringProperty("UserID"), "user0");
    EXPECT_EQ(account->getStringProperty("Name"), "Account0");  // a key is accepted like a good value
    EXPECT_EQ(outcome([&] { return account->getStringArrayProperty("UserPassword").front(); }), "ECIMInvalidData 256");
    EXPECT_EQ(outcome([&] { return std::to_string(account->getUint16Property("Big")); }), "EInvalidValueObject 5632");
    EXPECT_EQ(outcome([&] { return account->getStringProperty("Missing"); }), "ECIMError");
    EXPECT_TRUE(client->requests().empty());
}

TEST_F(ObjectReadersTest, StringArrayWriteSendsOnePut)
{
    account->setStringArrayProperty("UserPassword", {"a", "b"});
    ASSERT_EQ(client->countOf("Put"), 1U);
    auto& row = client->repository().instancesOf("root/cimv2", "CIM_Account").front()->row;
    EXPECT_EQ(row["UserPassword"][1].asString(), "b");
}

}  // namespace
}  // namespace pelk
