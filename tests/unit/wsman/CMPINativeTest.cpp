/*
 * Exercises the native CMPI objects directly: argument lists, object paths, arrays, enumerations
 * and instances made by the CMNew functions. A value goes in as a CMPIValue with a type tag and
 * comes back as CMPIData with its type and state. Two ways of handing over are pinned down: the
 * set, add and append calls copy what they are given, while the adopt calls take over the object
 * itself. Failures are reported as a status code and not as an exception, so the tests read rc
 * after a call that is meant to fail.
 */
#include "wsman/cmpi/CMPIArgs.h"
#include "wsman/cmpi/CMPIArray.h"
#include "wsman/cmpi/CMPIEnumeration.h"
#include "wsman/cmpi/CMPIInstance.h"
#include "wsman/cmpi/CMPIObjectPath.h"
#include "wsman/cmpi/CMPIString.h"

#include "LiveObjectsTest.h"

using namespace pelk;

namespace {

class CMPINativeTest : public LiveObjectsTest {};

// Borrows the text: the pointer is stored as it is, so the characters must stay alive until the
// call that copies them.
CMPIValue chars(const char* text)
{
    CMPIValue value;
    value.chars = text;
    return value;
}

TEST_F(CMPINativeTest, ContainersKeepPrivateCopies)
{
    auto string = CMNewString("original");
    CMPIValue value;
    value.string = string.get();
    auto args = CMNewArgs();
    ASSERT_EQ(args->addArg("A", &value, CMPI_string).rc, 0);
    // Dropping the original before the read shows that the argument list holds its own copy.
    string.reset();
    CMPIData stored = args->getArg("A");
    EXPECT_STREQ(stored.value.string->getCharPtr(), "original");
    EXPECT_EQ(stored.state, CMPI_goodValue);

    CMPIValue text = chars("again");
    args->addArg("A", &text, CMPI_chars);
    EXPECT_EQ(args->getArgCount(), 1u) << "a name is replaced in place";
    EXPECT_EQ(args->getArg("A").type, CMPI_string) << "chars are kept as a string";
    EXPECT_EQ(args->addArg(nullptr, &text, CMPI_chars).rc, CMPI_RC_ERR_INVALID_PARAMETER);
    CMPIStatus rc;
    EXPECT_EQ(args->getArg("B", &rc).state, CMPI_notFound);
    EXPECT_EQ(rc.rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);
}

TEST_F(CMPINativeTest, PathKeysAndEndpointText)
{
    auto path = CMNewObjectPath("root/interop", "CIM_Fan");
    CMPIValue text = chars("1");
    path->addKey("DeviceID", &text, CMPI_chars);
    // A null value gives a key that exists without a value: both state bits are set, and its text
    // is an empty pair of quotes.
    path->addKey("Empty", nullptr, CMPI_string);
    EXPECT_EQ(path->getKey("DeviceID").state, CMPI_keyValue);
    EXPECT_EQ(path->getKey("Empty").state, CMPI_keyValue | CMPI_nullValue);
    EXPECT_EQ(path->getEprText(), std::nullopt);
    path->setEprText("<a:EndpointReference/>");
    auto copy = path->clone();
    EXPECT_EQ(copy->getEprText(), "<a:EndpointReference/>");
    EXPECT_EQ(copy->toString(), "root/interop:CIM_Fan.DeviceID=\"1\",Empty=\"\"");
    std::string name;
    copy->getKeyAt(1, &name);
    EXPECT_EQ(name, "Empty");
}

TEST_F(CMPINativeTest, ArraysCheckIndexAndType)
{
    auto array = CMNewArray(1, CMPI_string);
    CMPIValue number;
    number.uint16 = 1;
    CMPIValue text = chars("s");
    EXPECT_EQ(array->setElementAt(0, &number, CMPI_uint16).rc, CMPI_RC_ERR_TYPE_MISMATCH);
    // Index 1 is one past an array of size 1; setElementAt() refuses it, and growing the array is
    // left to appendElement().
    EXPECT_EQ(array->setElementAt(1, &text, CMPI_chars).rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);
    EXPECT_EQ(array->getElementAt(0).state, CMPI_nullValue);
    EXPECT_EQ(array->setElementAt(0, &text, CMPI_chars).rc, 0);
    EXPECT_EQ(array->appendElement(&text, CMPI_chars).rc, 0);
    EXPECT_EQ(array->getSize(), 2u);
    EXPECT_EQ(array->getElementAt(1).type, CMPI_string);
}

TEST_F(CMPINativeTest, EnumerationWalksItsItems)
{
    auto items = CMNewArray(0, CMPI_ref);
    for (const char* cls : {"CIM_A", "CIM_B"}) {
        auto path = CMNewObjectPath(nullptr, cls);
        CMPIValue value;
        value.ref = path.get();
        items->appendElement(&value, CMPI_ref);
    }
    auto enumeration = CMNewEnumeration(std::move(items));
    // Cloned before the walk, so its position is still at the start when the original has run out.
    auto copy = enumeration->clone();
    std::string classes;
    while (enumeration->hasNext()) {
        classes += enumeration->getNext().value.ref->getClassName().value_or("?");
    }
    EXPECT_EQ(classes, "CIM_ACIM_B");
    CMPIStatus rc;
    enumeration->getNext(&rc);
    EXPECT_EQ(rc.rc, CMPI_RC_ERR_NOT_FOUND);
    EXPECT_TRUE(copy->hasNext()) << "a clone has its own position";
    EXPECT_EQ(copy->toArray()->getSize(), 2u);
}

TEST_F(CMPINativeTest, InstanceClonesAreDeep)
{
    auto path = CMNewObjectPath(nullptr, "CIM_X");
    auto instance = CMNewInstance(path.get());
    CMPIValue inner;
    inner.ref = path.get();
    instance->setProperty("Ref", &inner, CMPI_ref);
    auto copy = instance->clone();
    EXPECT_NE(copy->getProperty("Ref").value.ref, instance->getProperty("Ref").value.ref);
    // The five are the path, the instance, the instance's copy of the path under Ref, the clone,
    // and the clone's own copy of Ref.
    EXPECT_EQ(live(), 5);
    CMPIStatus rc;
    EXPECT_EQ(CMNewInstance(nullptr, &rc), nullptr);
    EXPECT_EQ(rc.rc, CMPI_RC_ERR_INVALID_PARAMETER);
}

// Small sets are searched in place and large ones through a table; either
// way every name is found, a replaced value keeps its place and a key its
// state, and a copy finds its names in its own entries. Values handed over
// are owned once.
TEST_F(CMPINativeTest, PropertiesAreFoundAtEverySize)
{
    // The sizes run from small to large, with 31, 32 and 33 next to each other so that the same
    // checks repeat on both sides of 32.
    for (int count : {3, 31, 32, 33, 200}) {
        SCOPED_TRACE(count);
        auto path = CMNewObjectPath(nullptr, "CIM_X");
        auto instance = CMNewInstance(path.get());
        CMPIValue key = chars("k");
        instance->addKeyProperty("P0", &key, CMPI_chars);
        for (int i = 1; i < count; ++i) {
            CMPIValue value;
            // release() gives the string up to the instance through the value; releasing it here
            // as well would free it twice.
            value.string = CMNewString(std::to_string(i).c_str()).release();
            ASSERT_EQ(instance->adoptProperty(("P" + std::to_string(i)).c_str(), value, CMPI_string).rc, 0);
        }
        CMPIValue again;
        again.string = CMNewString("again").release();
        // P0 was added first and as a key; replacing its value must keep index 0 and the key
        // state.
        instance->adoptProperty("P0", again, CMPI_string);
        CMPIValue last = chars("last");
        instance->setProperty(("P" + std::to_string(count - 1)).c_str(), &last, CMPI_chars);
        auto copy = instance->clone();
        for (const CMPIInstance* read : {instance.get(), copy.get()}) {
            ASSERT_EQ(read->getPropertyCount(), static_cast<CMPICount>(count));
            std::string name;
            const CMPIData first = read->getPropertyAt(0, &name);
            EXPECT_EQ(name, "P0");
            EXPECT_STREQ(first.value.string->getCharPtr(), "again");
            EXPECT_EQ(first.state, CMPI_keyValue);
            // P0 and the last name are left out because their texts were replaced; with a count of
            // 3 the loop reads just P1.
            for (int i = 1; i < count - 1; ++i) {
                EXPECT_STREQ(read->getProperty(("P" + std::to_string(i)).c_str()).value.string->getCharPtr(),
                             std::to_string(i).c_str());
            }
            EXPECT_STREQ(read->getProperty(("P" + std::to_string(count - 1)).c_str()).value.string->getCharPtr(),
                         "last");
            CMPIStatus rc;
            // "P" is the start of each stored name and must not match by prefix.
            read->getProperty("P", &rc);
            EXPECT_EQ(rc.rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);
        }
    }
    auto array = CMNewArray(0, CMPI_string);
    CMPIValue taken;
    taken.string = CMNewString("taken").release();
    EXPECT_EQ(array->adoptElement(taken, CMPI_string).rc, 0);
    CMPIValue wrong;
    wrong.ref = CMNewObjectPath(nullptr, "CIM_Y").release();
    EXPECT_EQ(array->adoptElement(wrong, CMPI_ref).rc, CMPI_RC_ERR_TYPE_MISMATCH) << "and released";
    EXPECT_EQ(array->getSize(), 1u);
}

// Strings made in an instance's pool span blocks of every size the hints
// give, and end with it. A key that repeats a property's text marks that
// property; any other key replaces or adds one; a copy keeps both.
TEST_F(CMPINativeTest, PooledPropertiesAndRepeatedKeys)
{
    auto path = CMNewObjectPath(nullptr, "CIM_X");
    auto instance = CMNewInstance(path.get());
    // The reservation is a hint and no limit: 3 are reserved and 100 added.
    instance->reserveProperties(3);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(instance->addNewStringProperty(("P" + std::to_string(i)).c_str(), ("v" + std::to_string(i)).c_str())
                      .rc,
                  0);
    }
    CMPIValue pooled;
    // A pooled string without text, so the key added later under the same name finds no equal text
    // and has to replace the value.
    pooled.string = instance->newString(nullptr).release();
    ASSERT_EQ(instance->adoptDistinctProperty("Q", pooled, CMPI_string).rc, 0);
    CMPIValue same = chars("v1");
    CMPIValue other = chars("other");
    CMPIValue fresh = chars("n");
    // P1 already holds v1, so this call marks the existing value as a key; P2 holds v2 and gets
    // the new text as well as the key state.
    instance->addKeyProperty("P1", &same, CMPI_chars);
    instance->addKeyProperty("P2", &other, CMPI_chars);
    instance->addKeyProperty("Q", &same, CMPI_chars);
    instance->addKeyProperty("New", &fresh, CMPI_chars);
    auto copy = instance->clone();
    // The strings in the instance's pool go with it, so the checks below would read freed memory
    // if the copy still pointed there.
    instance.reset();
    // 100 numbered properties, Q and New make 102; the keys on P1, P2 and Q add none, and New sits
    // last at index 101.
    ASSERT_EQ(copy->getPropertyCount(), 102u);
    struct Expected {
        const char* name;
        const char* text;
        CMPIValueState state;
    };
    for (const Expected& expected : {Expected{"P0", "v0", CMPI_goodValue}, Expected{"P1", "v1", CMPI_keyValue},
                                     Expected{"P2", "other", CMPI_keyValue}, Expected{"P99", "v99", CMPI_goodValue},
                                     Expected{"Q", "v1", CMPI_keyValue}, Expected{"New", "n", CMPI_keyValue}}) {
        SCOPED_TRACE(expected.name);
        const CMPIData data = copy->getProperty(expected.name);
        EXPECT_EQ(data.type, CMPI_string);
        EXPECT_EQ(data.state, expected.state);
        EXPECT_STREQ(data.value.string->getCharPtr(), expected.text);
    }
    std::string name;
    copy->getPropertyAt(101, &name);
    EXPECT_EQ(name, "New");
}

}  // namespace
