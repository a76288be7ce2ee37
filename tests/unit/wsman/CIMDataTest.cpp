/*
 * Tests CCIMData, a holder that pairs a CMPI value with its type and a flag telling whether the
 * holder must release it. Tables of values are turned into string lists, including the shapes that
 * must raise an error, and the remaining tests follow ownership through clone, move and reading of
 * keys. The live() count of native objects is the main witness: a leaked object leaves it too
 * high, and an unwanted copy shows at once.
 */
#include "wsman/CIMData.h"
#include "wsman/CIMPropertyValue.h"
#include "wsman/PelkError.h"
#include "wsman/ValueErrors.h"
#include "wsman/cmpi/CMPIArray.h"
#include "wsman/cmpi/CMPIInstance.h"
#include "wsman/cmpi/CMPIObjectPath.h"

#include "LiveObjectsTest.h"

#include <functional>
#include <variant>
#include <vector>

using namespace pelk;

namespace {

class CIMDataTest : public LiveObjectsTest {};

// An owned array value of `type` whose elements are set by `fill`.
CCIMData arrayData(CMPIType type, CMPIType elementType, CMPICount size, const std::function<void(CMPIArray&)>& fill)
{
    // The value's type and the array's element type are given separately, because a value marked
    // plain CMPI_ARRAY is made here with the element type CMPI_null.
    auto array = CMNewArray(size, elementType);
    fill(*array);
    CMPIValue value;
    // Ownership passes from the smart pointer to the holder; with get() in place of release() both
    // would free the array.
    value.array = array.release();
    return CCIMData(value, type, true);
}

// The text is passed as CMPI_chars even when the array was made for CMPI_string; the list test
// reads it back as a string either way.
void setString(CMPIArray& array, CMPICount index, const char* text)
{
    CMPIValue value;
    value.chars = text;
    // ASSERT leaves only this helper. The calling test goes on with the element unset.
    ASSERT_EQ(array.setElementAt(index, &value, CMPI_chars).rc, 0);
}

// The expected list; the two structs after it stand for the two kinds of exception, and a row
// holds exactly one of the three.
struct Expect {
    std::vector<std::string> strings;
};
// The type that EInvalidValueObject must report, which shows how far the conversion got.
struct ThrowsType {
    CMPIType type;
};
// The value state that ECIMInvalidData must report.
struct ThrowsState {
    int state;
};

TEST_F(CIMDataTest, StringListOfEachShape)
{
    // Several rows capture this by reference, so it has to outlive the loop that calls make().
    CMPIValue number;
    number.uint16 = 3;
    struct Case {
        const char* name;
        std::function<CCIMData()> make;
        std::variant<Expect, ThrowsType, ThrowsState> outcome;
    };
    // An array type is the element type plus 0x2000: 0x2000 + 0x1600 is 0x3600 for strings and
    // 0x2000 + 0x90 is 0x2090 for uint16. The reported type tells where the refusal happened.
    // 0x2090 is the whole array, turned down before any element is read, while 0x1000 and 0x90 are
    // the types of a first element. An element that was never set has the state 0x100,
    // CMPI_nullValue, and raises the other exception.
    const Case cases[] = {
        {"string", [] { return CCIMData::fromString("x"); }, Expect{{"x"}}},
        {"uint16", [&] { return CCIMData(number, CMPI_uint16, false); }, ThrowsType{0x90}},
        {"empty holder", [] { return CCIMData(); }, ThrowsType{0}},
        {"string array", [] { return arrayData(0x3600, CMPI_string, 2, [](CMPIArray& a) {
                              setString(a, 0, "a");
                              setString(a, 1, "b");
                          }); },
         Expect{{"a", "b"}}},
        {"empty string array", [] { return arrayData(0x3600, CMPI_string, 0, [](CMPIArray&) {}); }, Expect{{}}},
        {"array built here", [] { return arrayData(CMPI_ARRAY, CMPI_null, 1, [](CMPIArray& a) { setString(a, 0, "c"); }); },
         Expect{{"c"}}},
        {"uint16 array refused before its elements",
         [&] { return arrayData(0x2090, CMPI_uint16, 1, [&](CMPIArray& a) { a.setElementAt(0, &number, CMPI_uint16); }); },
         ThrowsType{0x2090}},
        {"instance array refused at its first element",
         [] { return arrayData(0x3000, CMPI_instance, 1, [](CMPIArray& a) {
                  auto path = CMNewObjectPath(nullptr, "CIM_X");
                  auto instance = CMNewInstance(path.get());
                  CMPIValue v;
                  v.inst = instance.get();
                  a.setElementAt(0, &v, CMPI_instance);
              }); },
         ThrowsType{0x1000}},
        {"number inside an array built here",
         [&] { return arrayData(CMPI_ARRAY, CMPI_null, 1, [&](CMPIArray& a) { a.setElementAt(0, &number, CMPI_uint16); }); },
         ThrowsType{0x90}},
        {"null element", [] { return arrayData(0x3600, CMPI_string, 1, [](CMPIArray&) {}); }, ThrowsState{0x100}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Built inside the loop, so each row's native objects are gone before the next row starts.
        CCIMData data = row.make();
        if (auto* expect = std::get_if<Expect>(&row.outcome)) {
            EXPECT_EQ(data.toStringVector(), expect->strings);
        } else if (auto* type = std::get_if<ThrowsType>(&row.outcome)) {
            try {
                data.toStringVector();
                ADD_FAILURE() << "no exception";
            } catch (const EInvalidValueObject& error) {
                EXPECT_EQ(error.type(), type->type);
            }
        } else {
            try {
                data.toStringVector();
                ADD_FAILURE() << "no exception";
            } catch (const ECIMInvalidData& error) {
                EXPECT_EQ(error.state(), std::get<ThrowsState>(row.outcome).state);
            }
        }
    }
}

TEST_F(CIMDataTest, StringsOfAListBorrowTheValue)
{
    CCIMData data = CCIMData::fromString("shared");
    std::vector<CCIMString> strings = data.toCIMStringVector();
    ASSERT_EQ(strings.size(), 1u);
    // The list points at the holder's own native string, and live() stays 1. Such strings are
    // usable only as long as data lives.
    EXPECT_EQ(strings[0].native(), data.getValue().string);
    EXPECT_EQ(live(), 1);
}

TEST_F(CIMDataTest, CloneOwnsItsOwnCopy)
{
    CCIMData original = CCIMData::fromString("text");
    CCIMData copy = original.clone();
    EXPECT_EQ(live(), 2);
    EXPECT_NE(copy.getValue().string, original.getValue().string);
    EXPECT_EQ(copy.toStringVector(), std::vector<std::string>{"text"});
    EXPECT_TRUE(copy.owns());

    CMPIValue text;
    text.chars = "chars";
    // Plain characters are duplicated too: the text is equal but the pointer differs, although the
    // source holder was not the owner.
    CCIMData chars = CCIMData(text, CMPI_chars, false).clone();
    EXPECT_STREQ(chars.getValue().chars, "chars");
    EXPECT_NE(chars.getValue().chars, text.chars);

    CMPIValue number;
    number.uint32 = 9;
    EXPECT_EQ(CCIMData(number, CMPI_uint32, false).clone().getValue().uint32, 9u);
    EXPECT_EQ(CCIMData().clone().getType(), CMPI_null);
}

TEST_F(CIMDataTest, CloneOfABorrowedValueReleasesItsCopy)
{
    auto string = CMNewString("borrowed");
    CMPIValue value;
    value.string = string.get();
    CCIMData borrowed(value, CMPI_string, true);
    // The smart pointer still owns the string, so the holder has to give up its claim or the
    // string would be released twice.
    borrowed.setOwns(false);
    {
        CCIMData copy = borrowed.clone();
        EXPECT_EQ(live(), 2);
    }
    // The clone owned its copy even though its source only borrowed, so the count falls from 2
    // back to 1 when the clone goes.
    EXPECT_EQ(live(), 1);
}

TEST_F(CIMDataTest, OwnershipOfReadValues)
{
    auto path = CMNewObjectPath(nullptr, "CIM_X");
    CMPIValue text;
    text.chars = "k";
    path->addKey("Key", &text, CMPI_chars);

    // The state of the data decides ownership here: CMPI_keyValue leaves the value with the path,
    // CMPI_goodValue gives it to the reader.
    CCIMPropertyValue key = CCIMPropertyValue::fromKeyData(path->getKey("Key"));
    EXPECT_EQ(key.state(), CMPI_keyValue);
    EXPECT_FALSE(key.data().owns()) << "a key in the key state stays the path's";

    auto string = CMNewString("mine");
    CMPIData good;
    good.type = CMPI_string;
    good.state = CMPI_goodValue;
    // The reader is about to become the owner, so the smart pointer must let go first.
    good.value.string = string.release();
    CCIMPropertyValue owned = CCIMPropertyValue::fromKeyData(good);
    EXPECT_TRUE(owned.data().owns()) << "a good key value is the reader's";

    // Passing true does not make the reader an owner as long as the data is in the key state.
    CCIMPropertyValue read(path->getKey("Key"), true);
    EXPECT_FALSE(read.data().owns());
    EXPECT_EQ(read.data().toStringVector(), std::vector<std::string>{"k"});
}

// The type and elements of a number array value, "65,0," for two bytes.
std::string numberArrayText(const CCIMData& data)
{
    std::string text = std::to_string(data.getType()) + ":";
    // The type is checked before the union is read, since value.array is a pointer only for array
    // types.
    if (!isArrayType(data.getType())) {
        return text + "not an array";
    }
    const CMPIArray& array = *data.getValue().array;
    for (CMPICount i = 0; i < array.getSize(); ++i) {
        const CMPIData element = array.getElementAt(i);
        // The element's own type picks the union member; anything other than CMPI_uint8 is read as
        // uint16, which suffices for the two kinds of list tested.
        text += std::to_string(element.type == CMPI_uint8 ? element.value.uint8 : element.value.uint16) + ",";
    }
    return text;
}

TEST_F(CIMDataTest, ByteAndUint16ListsBecomeArraysOfOneElementPerNumber)
{
    struct Row {
        const char* name;
        std::function<CCIMData()> make;
        std::string expected;
    };
    // 8320 is 0x2080, the array bit plus uint8, and 8336 is 0x2090, the same with uint16. An empty
    // list still becomes an array, with no elements, and a zero byte does not end a list.
    const std::vector<Row> rows = {
        {"no byte", [] { return CCIMData::fromBytes({}); }, "8320:"},
        {"one byte", [] { return CCIMData::fromBytes({65}); }, "8320:65,"},
        {"two bytes stay numbers", [] { return CCIMData::fromBytes({65, 66}); }, "8320:65,66,"},
        {"zero and control bytes", [] { return CCIMData::fromBytes({0x41, 0x00, 0x1F, 0xFF, 0x00}); },
         "8320:65,0,31,255,0,"},
        {"no number", [] { return CCIMData::fromUint16Vector({}); }, "8336:"},
        {"uint16 extremes", [] { return CCIMData::fromUint16Vector({0, 65535, 7}); }, "8336:0,65535,7,"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        {
            CCIMData data = row.make();
            EXPECT_EQ(numberArrayText(data), row.expected);
            EXPECT_EQ(live(), 1) << "the value owns the only array";
        }
        // The holder went out of scope with the inner block, and its array must have gone with it.
        EXPECT_EQ(live(), 0);
    }
}

TEST_F(CIMDataTest, MovedFromHolderIsEmpty)
{
    CCIMData a = CCIMData::fromString("x");
    CCIMData b(std::move(a));
    EXPECT_TRUE(a.isEmpty());  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(a.getType(), CMPI_null);
    CCIMData c = CCIMData::fromString("y");
    // The assignment releases "y" and takes over "x" from b, which leaves one native string.
    c = std::move(b);
    EXPECT_EQ(live(), 1);
    EXPECT_EQ(c.toStringVector(), std::vector<std::string>{"x"});
}

}  // namespace
