/*
 * Fixes the text forms of CMPI values and object paths. Two small helpers build a CMPIData from a
 * type, a value and a state, and tables of such records are passed through valueToText() and
 * compared with the expected text. The path tests add keys to a CCIMObjectPath and compare
 * toString(), where numbers stand bare and strings, booleans and references are quoted. Values
 * wrapped with a false flag stay owned by the test.
 */
#include "wsman/CIMData.h"
#include "wsman/CIMObjectPath.h"
#include "wsman/cmpi/CMPIArray.h"
#include "wsman/cmpi/CMPIDateTime.h"
#include "wsman/cmpi/CMPIObjectPath.h"
#include "wsman/cmpi/CMPIString.h"
#include "wsman/cmpi/CMPIValueText.h"

#include "LiveObjectsTest.h"

#include <functional>
#include <limits>
#include <map>

using namespace pelk;

namespace {

// Nothing here checks that the type matches the union member that was set, so the caller must keep
// the two in step.
CMPIData data(CMPIType type, CMPIValue value, CMPIValueState state = CMPI_goodValue)
{
    CMPIData d;
    d.type = type;
    d.state = state;
    d.value = value;
    return d;
}

// Lets a table row fill one union member inside an expression; the callable gets the value by
// reference and its result is ignored.
template <class Set>
CMPIValue value(Set set)
{
    CMPIValue v;
    set(v);
    return v;
}

class CMPIValueTextTest : public LiveObjectsTest {};

TEST_F(CMPIValueTextTest, ScalarTypes)
{
    struct Case {
        const char* name;
        CMPIData data;
        const char* text;
    };
    // The integer rows mostly use the ends of each range, where a narrowed or wrongly signed
    // conversion would show; the 8-bit ones must come out as numbers, not as characters. The wide
    // character becomes UTF-8: 0x20AC needs three bytes, E2 82 AC. A null state wins over the
    // stored value, so the 5 is not printed, and an array type gives an empty text.
    const Case cases[] = {
        {"true", data(CMPI_boolean, value([](CMPIValue& v) { v.boolean = 1; })), "true"},
        {"false", data(CMPI_boolean, value([](CMPIValue& v) { v.boolean = 0; })), "false"},
        {"char16 ascii", data(CMPI_char16, value([](CMPIValue& v) { v.char16 = 'A'; })), "A"},
        {"char16 wide", data(CMPI_char16, value([](CMPIValue& v) { v.char16 = 0x20AC; })), "\xE2\x82\xAC"},
        {"uint8", data(CMPI_uint8, value([](CMPIValue& v) { v.uint8 = 255; })), "255"},
        {"uint16", data(CMPI_uint16, value([](CMPIValue& v) { v.uint16 = 65535; })), "65535"},
        {"uint32", data(CMPI_uint32, value([](CMPIValue& v) { v.uint32 = 4294967295u; })), "4294967295"},
        {"uint64", data(CMPI_uint64, value([](CMPIValue& v) { v.uint64 = 18446744073709551615ull; })),
         "18446744073709551615"},
        {"sint8", data(CMPI_sint8, value([](CMPIValue& v) { v.sint8 = -128; })), "-128"},
        {"sint16", data(CMPI_sint16, value([](CMPIValue& v) { v.sint16 = -32768; })), "-32768"},
        {"sint32", data(CMPI_sint32, value([](CMPIValue& v) { v.sint32 = -7; })), "-7"},
        {"sint64", data(CMPI_sint64, value([](CMPIValue& v) { v.sint64 = std::numeric_limits<std::int64_t>::min(); })),
         "-9223372036854775808"},
        {"real32", data(CMPI_real32, value([](CMPIValue& v) { v.real32 = 1.5f; })), "1.5"},
        {"real64", data(CMPI_real64, value([](CMPIValue& v) { v.real64 = 0.1; })), "0.1"},
        {"chars", data(CMPI_chars, value([](CMPIValue& v) { v.chars = "plain"; })), "plain"},
        {"null state", data(CMPI_uint16, value([](CMPIValue& v) { v.uint16 = 5; }), CMPI_nullValue), ""},
        {"null string", data(CMPI_string, CMPIValue{}), ""},
        {"array", data(CMPI_ARRAY | CMPI_string, CMPIValue{}), ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(valueToText(row.data), row.text);
    }
}

TEST_F(CMPIValueTextTest, NativeObjectTypes)
{
    auto string = CMNewString("text");
    auto noText = CMNewString(nullptr);
    auto dateTime = CMNewDateTimeFromChars("20240131235959.123456+060");
    auto path = CMNewObjectPath("root/cimv2", "CIM_Fan");
    EXPECT_EQ(valueToText(data(CMPI_string, value([&](CMPIValue& v) { v.string = string.get(); }))), "text");
    // A string object without text gives the same empty result as the null string pointer tested
    // above.
    EXPECT_EQ(valueToText(data(CMPI_string, value([&](CMPIValue& v) { v.string = noText.get(); }))), "");
    EXPECT_EQ(valueToText(data(CMPI_dateTime, value([&](CMPIValue& v) { v.dateTime = dateTime.get(); }))),
              "20240131235959.123456+060");
    EXPECT_EQ(valueToText(data(CMPI_ref, value([&](CMPIValue& v) { v.ref = path.get(); }))), "root/cimv2:CIM_Fan");
}

TEST_F(CMPIValueTextTest, ObjectPathTextForms)
{
    CMPIValue number;
    number.uint16 = 4;
    CMPIValue sint;
    sint.sint32 = -2;
    CMPIValue flag;
    flag.boolean = 1;
    struct Case {
        const char* name;
        std::string nameSpace;
        std::string className;
        std::function<void(CCIMObjectPath&)> addKeys;
        const char* text;
    };
    // Inside quotes, each quote and each backslash gets a backslash in front. A reference key goes
    // through this as a whole: the target's text root:CIM_Fan.DeviceID="1" is quoted again, so its
    // inner quotes come out escaped. The lambdas capture the numbers by reference, so those
    // variables must outlive the loop.
    const Case cases[] = {
        {"class only", "", "CIM_Fan", [](CCIMObjectPath&) {}, "CIM_Fan"},
        {"namespace", "root/cimv2", "CIM_Fan", [](CCIMObjectPath&) {}, "root/cimv2:CIM_Fan"},
        {"string key", "root/cimv2", "CIM_Fan",
         [](CCIMObjectPath& p) { p.addKey("DeviceID", CCIMData::fromString("Fan 1")); },
         "root/cimv2:CIM_Fan.DeviceID=\"Fan 1\""},
        {"numeric keys bare, in the order added", "", "CIM_Slot",
         [&](CCIMObjectPath& p) {
             p.addKey("Number", CCIMData(number, CMPI_uint16, false));
             p.addKey("Offset", CCIMData(sint, CMPI_sint32, false));
             p.addKey("Tag", CCIMData::fromString("a"));
         },
         "CIM_Slot.Number=4,Offset=-2,Tag=\"a\""},
        {"boolean quoted", "", "CIM_X", [&](CCIMObjectPath& p) { p.addKey("On", CCIMData(flag, CMPI_boolean, false)); },
         "CIM_X.On=\"true\""},
        {"quote inside is escaped", "", "CIM_X",
         [](CCIMObjectPath& p) { p.addKey("Name", CCIMData::fromString("say \"hi\" \\o/")); },
         "CIM_X.Name=\"say \\\"hi\\\" \\\\o/\""},
        {"reference key", "", "CIM_Assoc",
         [](CCIMObjectPath& p) {
             // The target path ends with this lambda, while toString() runs after it, so addKey()
             // has to take a copy of the reference.
             CCIMObjectPath target("root", "CIM_Fan");
             target.addKey("DeviceID", CCIMData::fromString("1"));
             CMPIValue ref;
             ref.ref = target.native();
             p.addKey("Element", CCIMData(ref, CMPI_ref, false));
         },
         "CIM_Assoc.Element=\"root:CIM_Fan.DeviceID=\\\"1\\\"\""},
        {"nothing", "", "", [](CCIMObjectPath&) {}, ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        CCIMObjectPath path(row.nameSpace, row.className);
        row.addKeys(path);
        EXPECT_EQ(path.toString(), row.text);
    }
}

TEST_F(CMPIValueTextTest, KeyMapConstructorAddsKeysInNameOrder)
{
    CMPIValue number;
    number.uint32 = 7;
    // std::map orders its names by byte value, and capital letters come before small ones:
    // inserted as b, Z, a, the keys come out as Z, a, b.
    std::map<std::string, CCIMData> keys;
    keys.emplace("b", CCIMData::fromString("x"));
    keys.emplace("Z", CCIMData(number, CMPI_uint32, false));
    keys.emplace("a", CCIMData::fromString("y"));
    CCIMObjectPath path("", "CIM_K", keys);
    EXPECT_EQ(path.toString(), "CIM_K.Z=7,a=\"y\",b=\"x\"");
    EXPECT_EQ(path.getNameSpace(), "");
    EXPECT_EQ(path.getClassName(), "CIM_K");
}

}  // namespace
