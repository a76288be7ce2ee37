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
    EXPECT_EQ(live(), 5);
    CMPIStatus rc;
    EXPECT_EQ(CMNewInstance(nullptr, &rc), nullptr);
    EXPECT_EQ(rc.rc, CMPI_RC_ERR_INVALID_PARAMETER);
}

}  // namespace
