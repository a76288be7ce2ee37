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
#include <locale>
#include <sstream>
#include <stdexcept>

namespace pelk {
namespace {

// Sets just the union member that belongs to the type, for the five integer types and the boolean
// tested here. A negative sint32 travels as its two's complement: -5 cast to uint64 by the caller
// narrows back to -5. A further type needs its own line, or the union stays unset.
CCIMData number(CMPIType type, std::uint64_t value)
{
    CMPIValue native;
    if (type == CMPI_uint16) native.uint16 = static_cast<std::uint16_t>(value);
    if (type == CMPI_uint32) native.uint32 = static_cast<std::uint32_t>(value);
    if (type == CMPI_uint64) native.uint64 = value;
    if (type == CMPI_uint8) native.uint8 = static_cast<std::uint8_t>(value);
    if (type == CMPI_sint32) native.sint32 = static_cast<std::int32_t>(value);
    if (type == CMPI_boolean) native.boolean = static_cast<CMPIBoolean>(value);
    return CCIMData(native, type, true);
}

CCIMData real32(float value)
{
    CMPIValue native;
    native.real32 = value;
    return CCIMData(native, CMPI_real32, true);
}

CCIMData array(CMPIType elementType, const std::vector<CCIMData>& elements)
{
    // The size is fixed here and the loop fills the slots by index. With no elements the result is
    // an empty array that still carries its element type, which the rows on refused array types
    // depend on.
    CCIMArray native = newCMPIArray(elementType, static_cast<CMPICount>(elements.size()));
    for (CMPICount i = 0; i < elements.size(); ++i) {
        // An empty CCIMData stands for a null element and has no element type of its own to offer,
        // so the array's type is passed for it. A filled element goes in under its own type.
        const CMPIType type = elements[i].isEmpty() ? elementType : elements[i].getType();
        checkStatus(native.array()->setElementAt(i, elements[i].valuePtr(), type));
    }
    return CCIMData::fromArray(native);
}

// The outcome of a conversion: its value as text, or the exception and code.
std::string outcome(const std::function<std::string()>& convert)
{
    // Handlers are tried in order, so the two exceptions that carry a number come before the
    // general ECIMError. Anything else passes through and fails the test, which is why the
    // std::logic_error case further down has its own try block.
    try {
        return convert();
    } catch (const EInvalidValueObject& e) {
        // The number is the CMPI type of the value that was read, not of the type asked for: 144
        // is uint16, 160 uint32, 176 uint64, 5632 string. An array adds 8192, so a uint16 array
        // reports 8192 + 144 = 8336.
        return "EInvalidValueObject " + std::to_string(e.type());
    } catch (const ECIMInvalidData& e) {
        // The state is the CMPI value state; 256 is the null state, so the rows with null elements
        // and null properties expect that number.
        return "ECIMInvalidData " + std::to_string(e.state());
    } catch (const ECIMError&) {
        return "ECIMError";
    }
}

// Each value is followed by a comma, so a list holding 0 reads "0," and differs from an empty
// list, which gives no text. std::to_string promotes uint8 to int, so 65 reads "65" and not the
// letter A.
template <class T>
std::string joined(const std::vector<T>& values)
{
    std::string text;
    for (auto v : values) text += std::to_string(v) + ",";
    return text;
}

// Six significant digits in the C form, so that 12.7f reads "12.7".
std::string realText(float value)
{
    std::ostringstream text;
    // A new stream takes the global locale, so without this line the text would show "12,7" while
    // CommaLocale is in force and the comparison would fail on the printing, not on the conversion
    // under test.
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

// A program locale that writes and reads decimal commas, set for one test.
class CommaDecimals : public std::numpunct<char> {
protected:
    char do_decimal_point() const override { return ','; }
};

// Installs the comma locale for the lifetime of the object and puts the former one back on leaving
// the scope, also when an assertion or exception ends the test early. Later tests in the same
// process therefore see the locale they started with.
class CommaLocale {
public:
    // std::locale::global returns the locale it replaces, so one call both switches and saves. The
    // new locale takes ownership of the facet and deletes it with its last user, hence no delete
    // here.
    CommaLocale() : previous_(std::locale::global(std::locale(std::locale::classic(), new CommaDecimals))) {}
    ~CommaLocale() { std::locale::global(previous_); }
    // A copy would restore the saved locale a second time from its own destructor, possibly after
    // another locale had been set.
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

private:
    std::locale previous_;
};

TEST(PropertyReadersTest, IntegerConversionsParseStringsAndCheckBounds)
{
    struct Row {
        const char* name;
        CCIMData data;
        std::string asUint16;
        std::string asUint32;
        std::string asUint64;
    };
    // A number converts only to its own type: uint16 7 is refused as uint32 although it would fit.
    // Texts are parsed up to the first non-digit and then checked against the target's range. As
    // uint64, "-1" wraps to 2^64 - 1 and a text of 2^64 stops at that same maximum; for the
    // narrower types both are out of range and report 5632, the type of the text.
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
        {"above the signed range", CCIMData::fromString("18446744073709551615"), "EInvalidValueObject 5632",
         "EInvalidValueObject 5632", "18446744073709551615"},
        {"one above the signed maximum", CCIMData::fromString(" 9223372036854775808"), "EInvalidValueObject 5632",
         "EInvalidValueObject 5632", "9223372036854775808"},
        {"beyond the signed range", CCIMData::fromString("18446744073709551614"), "EInvalidValueObject 5632",
         "EInvalidValueObject 5632", "18446744073709551614"},
        {"beyond the unsigned range", CCIMData::fromString("18446744073709551616"), "EInvalidValueObject 5632",
         "EInvalidValueObject 5632", "18446744073709551615"},
        {"other type", array(CMPI_uint16, {}), "EInvalidValueObject 8336", "EInvalidValueObject 8336",
         "EInvalidValueObject 8336"},
    };
    for (const Row& row : rows) {
        // The assertions of the loop share their lines for all rows, so the row's name is added to
        // each failure message to tell which one failed.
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
    // The array's type is looked at before its elements: an empty boolean array already fails,
    // with 8192 + 2 = 8194. An integer array of another width passes that step and fails on its
    // first element, so the code is 160, without the array bit. A null element raises the state
    // error instead of being skipped or read as 0.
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

TEST(PropertyReadersTest, Uint8AndSint32ConversionsParseStringsAndCheckTheirRange)
{
    struct Row {
        const char* name;
        CCIMData data;
        std::string asUint8;
        std::string asSint32;
    };
    // The rows sit on both sides of each limit: 255 and 256 for uint8, 2147483647 and 2147483648,
    // -2147483648 and -2147483649 for sint32. The text -18446744073709551615 would wrap to 1 in
    // unsigned 64-bit arithmetic and look valid, so its refusal shows that no such wrapping takes
    // place here, unlike "-1" read as uint64.
    const std::vector<Row> rows = {
        {"uint8 as is", number(CMPI_uint8, 200), "200", "EInvalidValueObject 128"},
        {"sint32 as is", number(CMPI_sint32, static_cast<std::uint64_t>(-5)), "EInvalidValueObject 224", "-5"},
        {"string 255", CCIMData::fromString("255"), "255", "255"},
        {"leading blank", CCIMData::fromString(" 7"), "7", "7"},
        {"leading digits", CCIMData::fromString("12abc"), "12", "12"},
        {"no digits", CCIMData::fromString("abc"), "0", "0"},
        {"empty string", CCIMData::fromString(""), "0", "0"},
        {"string 256", CCIMData::fromString("256"), "EInvalidValueObject 5632", "256"},
        {"string -1", CCIMData::fromString("-1"), "EInvalidValueObject 5632", "-1"},
        {"string -5", CCIMData::fromString("-5"), "EInvalidValueObject 5632", "-5"},
        {"sint32 maximum", CCIMData::fromString("2147483647"), "EInvalidValueObject 5632", "2147483647"},
        {"above sint32", CCIMData::fromString("2147483648"), "EInvalidValueObject 5632", "EInvalidValueObject 5632"},
        {"sint32 minimum", CCIMData::fromString("-2147483648"), "EInvalidValueObject 5632", "-2147483648"},
        {"below sint32", CCIMData::fromString("-2147483649"), "EInvalidValueObject 5632", "EInvalidValueObject 5632"},
        {"far beyond 64 bits", CCIMData::fromString("-18446744073709551615"), "EInvalidValueObject 5632",
         "EInvalidValueObject 5632"},
        {"uint16", number(CMPI_uint16, 1), "EInvalidValueObject 144", "EInvalidValueObject 144"},
        {"uint32", number(CMPI_uint32, 1), "EInvalidValueObject 160", "EInvalidValueObject 160"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(outcome([&] { return std::to_string(row.data.asUint8()); }), row.asUint8);
        EXPECT_EQ(outcome([&] { return std::to_string(row.data.asSint32()); }), row.asSint32);
    }
}

TEST(PropertyReadersTest, Real32ReadsWholeDecimalTextsWithTheirFraction)
{
    struct Row {
        const char* name;
        CCIMData data;
        std::string expected;
    };
    // Reals are stricter than integers: apart from blanks around it, the whole text must be a
    // number. "12.7abc" and "abc" are refused here, while the integer readers take 12 from "12abc"
    // and 0 from "abc". The text 1e60 is well formed but exceeds the largest float, about 3.4e38.
    const std::vector<Row> rows = {
        {"real32 as is", real32(1.5F), "1.5"},
        {"fraction kept", CCIMData::fromString("12.7"), "12.7"},
        {"half", CCIMData::fromString("2.5"), "2.5"},
        {"blanks and minus", CCIMData::fromString(" -0.25 "), "-0.25"},
        {"plus sign", CCIMData::fromString("+3"), "3"},
        {"exponent", CCIMData::fromString("1.5e3"), "1500"},
        {"empty string", CCIMData::fromString(""), "0"},
        {"letters", CCIMData::fromString("abc"), "EInvalidValueObject 5632"},
        {"number then letters", CCIMData::fromString("12.7abc"), "EInvalidValueObject 5632"},
        {"decimal comma", CCIMData::fromString("12,7"), "EInvalidValueObject 5632"},
        {"two signs", CCIMData::fromString("+-1"), "EInvalidValueObject 5632"},
        {"sign alone", CCIMData::fromString("-"), "EInvalidValueObject 5632"},
        {"beyond float", CCIMData::fromString("1e60"), "EInvalidValueObject 5632"},
        {"uint16", number(CMPI_uint16, 3), "EInvalidValueObject 144"},
        {"sint32", number(CMPI_sint32, 3), "EInvalidValueObject 224"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(outcome([&] { return realText(row.data.asReal32()); }), row.expected);
    }
    // Set after the table, so the rows above ran under the locale the test began with. It stays in
    // force to the end of the test and covers both checks below: the point is still accepted and
    // the comma still refused.
    CommaLocale commas;
    EXPECT_EQ(realText(CCIMData::fromString("12.7").asReal32()), "12.7") << "the program's locale plays no part";
    EXPECT_EQ(outcome([] { return realText(CCIMData::fromString("12,7").asReal32()); }), "EInvalidValueObject 5632");
}

TEST(PropertyReadersTest, Uint8AndUint32ListsConvertEveryElementOrFail)
{
    struct Row {
        const char* name;
        CCIMData data;
        std::string asUint8Vector;
        std::string asUint32Vector;
    };
    // Elements are converted in order and the first failure decides the outcome, without a partial
    // list. For {1, null} in a uint32 array, the uint8 reader stops at the 1 with 160, whereas the
    // uint32 reader accepts it and fails on the null with 256. An empty uint32 array reads as an
    // empty uint8 list because the width is checked on elements only; boolean and real arrays are
    // refused as a whole.
    const std::vector<Row> rows = {
        {"single uint8", number(CMPI_uint8, 65), "65,", "EInvalidValueObject 128"},
        {"single uint32", number(CMPI_uint32, 5), "EInvalidValueObject 160", "5,"},
        {"single text", CCIMData::fromString("17"), "17,", "17,"},
        {"single uint16", number(CMPI_uint16, 5), "EInvalidValueObject 144", "EInvalidValueObject 144"},
        {"uint8 array", array(CMPI_uint8, {number(CMPI_uint8, 0), number(CMPI_uint8, 255)}), "0,255,",
         "EInvalidValueObject 128"},
        {"uint32 array", array(CMPI_uint32, {number(CMPI_uint32, 1), number(CMPI_uint32, 2), number(CMPI_uint32, 3)}),
         "EInvalidValueObject 160", "1,2,3,"},
        {"empty uint8 array", array(CMPI_uint8, {}), "", ""},
        {"empty uint32 array", array(CMPI_uint32, {}), "", ""},
        {"texts", array(CMPI_string, {CCIMData::fromString("1"), CCIMData::fromString("2"), CCIMData::fromString("255")}),
         "1,2,255,", "1,2,255,"},
        {"text beyond a byte", array(CMPI_string, {CCIMData::fromString("1"), CCIMData::fromString("300")}),
         "EInvalidValueObject 5632", "1,300,"},
        {"text beyond 32 bits", array(CMPI_string, {CCIMData::fromString("4294967296")}), "EInvalidValueObject 5632",
         "EInvalidValueObject 5632"},
        {"null element", array(CMPI_uint32, {number(CMPI_uint32, 1), CCIMData()}), "EInvalidValueObject 160",
         "ECIMInvalidData 256"},
        {"null byte element", array(CMPI_uint8, {number(CMPI_uint8, 1), CCIMData()}), "ECIMInvalidData 256",
         "EInvalidValueObject 128"},
        {"boolean array", array(CMPI_boolean, {}), "EInvalidValueObject 8194", "EInvalidValueObject 8194"},
        {"real array", array(CMPI_real32, {}), "EInvalidValueObject 8200", "EInvalidValueObject 8200"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(outcome([&] { return joined(row.data.asUint8Vector()); }), row.asUint8Vector);
        EXPECT_EQ(outcome([&] { return joined(row.data.asUint32Vector()); }), row.asUint32Vector);
    }
}

TEST(PropertyReadersTest, TextAndDateTimeConversions)
{
    EXPECT_EQ(CCIMData::fromString("abc").toString(), "abc");
    // toString hands out text values and does not format numbers, so a uint16 is refused with its
    // type code.
    EXPECT_EQ(outcome([] { return number(CMPI_uint16, 1).toString(); }), "EInvalidValueObject 144");
    EXPECT_EQ(CCIMData::fromString("20240318000000.000000+000").asDateTime().toString(), "20240318000000.000000+000");
    // A text that is not a complete CIM timestamp raises the plain ECIMError, not the value-type
    // exception, so no code follows the name.
    EXPECT_EQ(outcome([] { return CCIMData::fromString("2024").asDateTime().toString(); }), "ECIMError");
    EXPECT_EQ(CCIMData::fromString("").asDateTime().toString(), CCIMDateTime("").toString());
}

// One account read through an enumeration, with extra properties that exercise the conversions.
// The tests check both what the readers return and whether they send anything.
class ObjectReadersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Json::Value extra;
        // Numbers are given as texts so that the readers have to convert them. 70000 is above the
        // uint16 maximum of 65535 but fits uint32, so the same property fails one reader and
        // satisfies the other.
        extra["Counter"] = "42";
        extra["Big"] = "70000";
        extra["Stamp"] = "";
        extra["Flag"] = true;
        extra["UserPassword"] = Json::nullValue;
        client = testing::accountsClient(1, extra);
        auto cursor = CIM_Account::enumerate(client.get());
        account = std::make_unique<CIM_Account>(getAccount(cursor));
        // The enumeration in this set-up has already sent requests. They are dropped so that the
        // tests count only what the readers and writers under test send.
        client->clearRequests();
    }

    // Declared before the account, and so destroyed after it, because the account was obtained
    // through this client.
    std::unique_ptr<testing::InMemoryClient> client;
    std::unique_ptr<CIM_Account> account;
};

TEST_F(ObjectReadersTest, OptionalReadersNeverRaiseNorSend)
{
    EXPECT_EQ(account->readStringProperty("UserID"), "user0");
    EXPECT_EQ(account->readUint16Property("Counter"), 42);
    // The optional reader turns the range error for 70000 into nullopt. A null property and a
    // missing one give the same answer below, so a caller cannot tell the three cases apart; the
    // raising readers can.
    EXPECT_EQ(account->readUint16Property("Big"), std::nullopt);
    EXPECT_EQ(account->readUint32Property("Big"), 70000U);
    EXPECT_EQ(account->readStringProperty("Missing"), std::nullopt);
    EXPECT_EQ(account->readStringProperty("UserPassword"), std::nullopt);
    EXPECT_EQ(account->readBoolProperty("Flag"), true);
    // An ASSERT, since the next line dereferences the optional and must not run without a value.
    ASSERT_TRUE(account->readDateTimeProperty("Stamp"));
    EXPECT_EQ(account->readDateTimeProperty("Stamp")->toString(), CCIMDateTime("").toString());
    // Even the missing property caused no request: these readers answer from the instance already
    // held.
    EXPECT_TRUE(client->requests().empty());
}

TEST_F(ObjectReadersTest, RaisingReadersReportStateTypeAndAbsence)
{
    // Names in the property list are read from the instance at hand. "Missing" is listed too, so
    // its absence is reported as an ECIMError at once and not after a fetch, which the empty
    // request log at the end confirms.
    account->setPropertyList({"UserID", "UserPassword", "Big", "Missing", "Name"}, false);
    EXPECT_EQ(account->getStringProperty("UserID"), "user0");
    EXPECT_EQ(account->getStringProperty("Name"), "Account0");  // a key is accepted like a good value
    // The null state raises before a vector is returned, so front() is not reached.
    EXPECT_EQ(outcome([&] { return account->getStringArrayProperty("UserPassword").front(); }), "ECIMInvalidData 256");
    EXPECT_EQ(outcome([&] { return std::to_string(account->getUint16Property("Big")); }), "EInvalidValueObject 5632");
    EXPECT_EQ(outcome([&] { return account->getStringProperty("Missing"); }), "ECIMError");
    EXPECT_TRUE(client->requests().empty());
}

// One instance of a class with properties of the types the inventory
// readers meet, some of them delivered as texts or of the wrong type.
class ValueReadersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The "classes" part declares the type in which each value is delivered and "namespaces"
        // holds the values. That is how "TinyText" arrives as a string although it holds a number.
        // "Armed" is a boolean key, needed for the key row of the boolean test, and "Huge" is one
        // above the sint32 maximum.
        Json::Value root = testing::parseJson(R"({
          "classes": {"CIM_Sample": {"keys": ["InstanceID", "Armed"], "properties": {
            "InstanceID": "string", "Armed": "boolean",
            "Tiny": "uint8", "TinyText": "string", "BigText": "string", "Small": "uint16",
            "Signed": "sint32", "SignedText": "string", "Unsigned": "uint32", "Huge": "string",
            "Real": "real32", "RealText": "string", "Letters": "string",
            "Words": "uint32[]", "WordTexts": "string[]", "WideText": "string[]",
            "Flags": "boolean[]", "Single": "uint32", "NoWords": "uint32[]", "Null": "uint32",
            "Flag": "boolean", "Upper": "string", "Mixed": "string", "Yes": "string"}}},
          "namespaces": {"root/cimv2": {"CIM_Sample": [{
            "InstanceID": "S1", "Armed": true,
            "Tiny": 200, "TinyText": "7", "BigText": "300", "Small": 5,
            "Signed": -5, "SignedText": "-5", "Unsigned": 5, "Huge": "2147483648",
            "Real": 1.5, "RealText": "12.7", "Letters": "abc",
            "Words": [1, 2, 3], "WordTexts": ["4", "17"], "WideText": ["1", "4294967296"],
            "Flags": [true], "Single": 9, "NoWords": [], "Null": null,
            "Flag": true, "Upper": "TRUE", "Mixed": "False", "Yes": "yes"}]}}
        })");
        client = std::make_unique<testing::InMemoryClient>(testing::FixtureRepository::fromJson(root));
        auto& repository = client->repository();
        // The instance is taken straight from the repository instead of being enumerated, so the
        // request log is still empty when a test starts and needs no clearing.
        object = std::make_unique<COALObject>(
            repository.toInstance(*repository.instancesOf("root/cimv2", "CIM_Sample").front(), {}));
        // Binds the object to the client. Readers that fetch need this; the last test of this
        // fixture shows what happens without it.
        object->initialize(client.get());
    }

    std::unique_ptr<testing::InMemoryClient> client;
    std::unique_ptr<COALObject> object;
};

// Callers name T explicitly, because it cannot be deduced from a lambda passed as a std::function.
template <class T>
std::string present(const std::optional<T>& value, const std::function<std::string(const T&)>& text)
{
    return value ? text(*value) : "absent";
}

TEST_F(ValueReadersTest, InventoryReadersGiveTheValueOrNothingAndNeverSend)
{
    auto uint8 = [&](const char* name) {
        return present<std::uint8_t>(object->readUint8Property(name), [](auto v) { return std::to_string(v); });
    };
    auto sint32 = [&](const char* name) {
        return present<std::int32_t>(object->readSint32Property(name), [](auto v) { return std::to_string(v); });
    };
    auto real = [&](const char* name) { return present<float>(object->readReal32Property(name), realText); };
    // The brackets keep an empty list, "[]", apart from a reader that gave nothing, "absent".
    auto words = [&](const char* name) {
        return present<std::vector<std::uint32_t>>(object->readUint32ArrayProperty(name),
                                                   [](const auto& v) { return "[" + joined(v) + "]"; });
    };
    // The readers return different types, so each is wrapped to return text and one table can hold
    // them all.
    struct Row {
        const char* name;
        std::function<std::string(const char*)> read;
        const char* property;
        std::string expected;
    };
    // Every failure that the conversion tests above see as an exception is "absent" here: a uint32
    // 5 is not given as sint32 although it would fit, and one text of 4294967296, which is 2^32,
    // makes the whole list absent and not just shorter. "abc" is still 0 as sint32 but absent as
    // real32, following the two parsing rules.
    const std::vector<Row> rows = {
        {"uint8", uint8, "Tiny", "200"},
        {"uint8 from text", uint8, "TinyText", "7"},
        {"uint8 text beyond a byte", uint8, "BigText", "absent"},
        {"uint8 of a null", uint8, "Null", "absent"},
        {"uint8 missing", uint8, "Missing", "absent"},
        {"sint32", sint32, "Signed", "-5"},
        {"sint32 from text", sint32, "SignedText", "-5"},
        {"sint32 letters", sint32, "Letters", "0"},
        {"sint32 text beyond range", sint32, "Huge", "absent"},
        {"sint32 of a uint32", sint32, "Unsigned", "absent"},
        {"sint32 of a uint16", sint32, "Small", "absent"},
        {"sint32 of a null", sint32, "Null", "absent"},
        {"sint32 missing", sint32, "Missing", "absent"},
        {"real32", real, "Real", "1.5"},
        {"real32 from text keeps the fraction", real, "RealText", "12.7"},
        {"real32 letters", real, "Letters", "absent"},
        {"real32 of a uint16", real, "Small", "absent"},
        {"real32 missing", real, "Missing", "absent"},
        {"uint32 list", words, "Words", "[1,2,3,]"},
        {"uint32 list of texts", words, "WordTexts", "[4,17,]"},
        {"uint32 list of one value", words, "Single", "[9,]"},
        {"uint32 empty list", words, "NoWords", "[]"},
        {"uint32 text beyond 32 bits", words, "WideText", "absent"},
        {"uint32 list of booleans", words, "Flags", "absent"},
        {"uint32 list of a uint16", words, "Small", "absent"},
        {"uint32 list missing", words, "Missing", "absent"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.read(row.property), row.expected);
    }
    EXPECT_TRUE(client->requests().empty());
}

TEST_F(ValueReadersTest, BooleanReadRaisesEveryFailure)
{
    struct Row {
        const char* property;
        std::string expected;
    };
    // std::to_string prints a bool as 1 or 0. The words true and false are accepted in the letter
    // case shown, but another word such as "yes" is refused with the text's type, 5632, and a
    // number is not taken as a truth value.
    const std::vector<Row> rows = {
        {"Flag", "1"},
        {"Upper", "1"},
        {"Mixed", "0"},
        {"Armed", "1"},  // a key is read like a good value
        {"Yes", "EInvalidValueObject 5632"},
        {"Small", "EInvalidValueObject 144"},
        {"Null", "ECIMInvalidData 256"},
        {"Missing", "ECIMError"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.property);
        EXPECT_EQ(outcome([&] { return std::to_string(object->getBoolProperty(row.property)); }), row.expected);
    }
    // No property list is set in this test, so each of the eight rows costs one Get, including
    // those whose read then fails.
    EXPECT_EQ(client->countOf("Get"), rows.size()) << "each name outside the property list is fetched";
}

TEST_F(ValueReadersTest, BooleanReadNeedsAClientToFetch)
{
    // Built from the same instance but without initialize(). "Flag" is present in it, yet the read
    // still goes to the client because the name is outside a property list.
    COALObject unbound(object->instance());
    try {
        unbound.getBoolProperty("Flag");
        // Returns from the test at once; reaching this line means that the read succeeded without
        // a client.
        FAIL() << "read without a client";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "COALObject::getClient() called before initialize()");
    }
}

TEST_F(ObjectReadersTest, StringArrayWriteSendsOnePut)
{
    account->setStringArrayProperty("UserPassword", {"a", "b"});
    ASSERT_EQ(client->countOf("Put"), 1U);
    // Looks at the stored row and not at the account object, so the write is shown to have reached
    // the repository. Index 1 proves that more than the first element arrived.
    auto& row = client->repository().instancesOf("root/cimv2", "CIM_Account").front()->row;
    EXPECT_EQ(row["UserPassword"][1].asString(), "b");
}

}  // namespace
}  // namespace pelk
