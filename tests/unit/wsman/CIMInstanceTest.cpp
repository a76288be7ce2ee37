/*
 * Checks how CCIMInstance presents a native CMPIInstance: reading properties, deriving an object
 * path from the key properties, widening that path with the keys listed for a class, and cloning.
 * Most tests start from fanInstance(), whose four properties fix the expected counts and path
 * texts. The suite set-up fills the shared class keys table under its lock, and the keyed path
 * test then selects an entry by class name. Once an instance has a cached path, getObjectPath()
 * keeps returning it; without one, a path is built afresh.
 */
#include "wsman/CIMInstance.h"
#include "wsman/ClassKeys.h"
#include "wsman/PelkError.h"
#include "wsman/ValueErrors.h"

#include "LiveObjectsTest.h"

#include <mutex>

using namespace pelk;

namespace {

// A fresh native instance of CIM_Fan with a key property and two others;
// the caller owns it.
CMPIInstance* fanInstance()
{
    auto path = CMNewObjectPath("root/cimv2", "CIM_Fan");
    auto instance = CMNewInstance(path.get());
    CMPIValue value;
    value.chars = "sys";
    instance->addKeyProperty("SystemName", &value, CMPI_chars);
    value.chars = "Fan 1";
    instance->setProperty("DeviceID", &value, CMPI_chars);
    CMPIValue speed;
    speed.uint32 = 1200;
    instance->setProperty("Speed", &speed, CMPI_uint32);
    // A null value pointer still creates the property, only without a value, so it counts as the
    // fourth one and feeds the cases about keys that cannot be used.
    instance->setProperty("Broken", nullptr, CMPI_string);
    return instance.release();
}

class CIMInstanceTest : public LiveObjectsTest {
protected:
    static void SetUpTestSuite()
    {
        std::unique_lock lock(classKeysLock);
        classKeysTable["CIM_Fan"] = {"DeviceID", "SystemName"};
        // DeviceID is usable here but NoSuchKey is not, and the expected path then holds neither:
        // one unusable key drops the whole list and leaves the path made from the instance's own
        // keys.
        classKeysTable["CIM_Missing"] = {"DeviceID", "NoSuchKey"};
        classKeysTable["CIM_NullKey"] = {"Broken"};
    }
};

TEST_F(CIMInstanceTest, PropertiesAreBorrowedAndMissingOnesFail)
{
    CCIMInstance instance(fanInstance(), true);
    EXPECT_EQ(instance.getPropertyCount(), 4u);
    CCIMPropertyValue speed = instance.getProperty("Speed");
    EXPECT_EQ(speed.state(), CMPI_goodValue);
    EXPECT_EQ(speed.data().getValue().uint32, 1200u);
    // The value still belongs to the instance, so it must not be used once the instance is gone.
    EXPECT_FALSE(speed.data().owns());
    std::string name;
    CCIMPropertyValue first = instance.getPropertyAt(0, name);
    EXPECT_EQ(name, "SystemName");
    EXPECT_EQ(first.state(), CMPI_keyValue);
    try {
        instance.getProperty("Nope");
        FAIL() << "no exception";
    } catch (const ECIMError& error) {
        EXPECT_EQ(error.statusCode(), 12);
        EXPECT_STREQ(error.what(), "CIM Error : No such Property");
    }
    EXPECT_THROW(instance.getPropertyAt(4, name), ECIMError);
}

TEST_F(CIMInstanceTest, ObjectPathComesFromKeyProperties)
{
    CCIMInstance instance(fanInstance(), true);
    EXPECT_EQ(instance.getObjectPath().toString(), "root/cimv2:CIM_Fan.SystemName=\"sys\"");
    // Both temporaries live until the comparison ends, so a freed address cannot be reused and
    // make two paths look like one.
    EXPECT_NE(instance.getObjectPath().native(), instance.getObjectPath().native()) << "a new path each time";
    // Setting a key property keeps it a key, so the next path carries the new text.
    instance.setProperty("SystemName", CCIMData::fromString("other"));
    EXPECT_EQ(instance.getObjectPath().toString(), "root/cimv2:CIM_Fan.SystemName=\"other\"");
}

TEST_F(CIMInstanceTest, InstanceMadeForAPathCachesACopyOfIt)
{
    CCIMObjectPath path("root/cimv2", "CIM_Fan");
    path.addKey("DeviceID", CCIMData::fromString("Fan 1"));
    CCIMInstance instance(path);
    CCIMObjectPath cached = instance.getObjectPath();
    EXPECT_NE(cached.native(), path.native());
    EXPECT_EQ(cached.toString(), path.toString());
    EXPECT_EQ(instance.getObjectPath().native(), cached.native()) << "the cached path is shared";
    EXPECT_EQ(instance.getProperty("DeviceID").state(), CMPI_keyValue);
}

TEST_F(CIMInstanceTest, KeyedObjectPathFromTheClassKeysTable)
{
    struct Case {
        const char* name;
        const char* className;
        const char* path;
    };
    const Case cases[] = {
        {"listed keys added", "CIM_Fan", "root/cimv2:CIM_Fan.SystemName=\"sys\",DeviceID=\"Fan 1\""},
        {"class not listed", "CIM_Other", "root/cimv2:CIM_Fan.SystemName=\"sys\""},
        {"listed key missing", "CIM_Missing", "root/cimv2:CIM_Fan.SystemName=\"sys\""},
        {"listed key without value", "CIM_NullKey", "root/cimv2:CIM_Fan.SystemName=\"sys\""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        CCIMInstance instance(fanInstance(), true);
        // The copy is taken before the path is built, yet it must show the result too.
        CCIMInstance earlierCopy(instance);
        EXPECT_NO_THROW(instance.buildKeyedObjectPath(row.className));
        EXPECT_EQ(instance.getObjectPath().toString(), row.path);
        EXPECT_EQ(earlierCopy.getObjectPath().toString(), row.path);
        // For CIM_Other a rebuild would give only SystemName, so the first row is the one where a
        // lost cached path would show.
        instance.buildKeyedObjectPath("CIM_Other");
        EXPECT_EQ(instance.getObjectPath().toString(), row.path) << "a cached path stays";
    }
}

TEST_F(CIMInstanceTest, PathFromInstanceKeysTakesEveryUsableProperty)
{
    auto path = CMNewObjectPath("root/cimv2", "CIM_Fan");
    CMPIInstance* bare = CMNewInstance(path.get()).release();
    EXPECT_EQ(CCIMObjectPath::fromInstanceKeys(bare, true).toString(), "root/cimv2:CIM_Fan");

    CMPIInstance* fan = fanInstance();
    EXPECT_THROW(CCIMObjectPath::fromInstanceKeys(fan, true), ECIMInvalidData) << "Broken has no value";

    CMPIInstance* usable = fanInstance();
    CMPIValue value;
    value.chars = "now set";
    usable->setProperty("Broken", &value, CMPI_chars);
    // With false the instance stays with the test, which releases it below; the calls above pass
    // true and leave the release to the callee.
    CCIMObjectPath keyed = CCIMObjectPath::fromInstanceKeys(usable, false);
    EXPECT_EQ(keyed.toString(),
              "root/cimv2:CIM_Fan.SystemName=\"sys\",DeviceID=\"Fan 1\",Speed=1200,Broken=\"now set\"");
    usable->release();
}

TEST_F(CIMInstanceTest, CloneCopiesInstanceAndCachedPath)
{
    CCIMObjectPath path("", "CIM_Fan");
    CCIMInstance instance(path);
    instance.setProperty("Speed", CCIMData::fromString("fast"));
    std::unique_ptr<CCIMInstance> copy = instance.clone();
    EXPECT_NE(copy->native(), instance.native());
    EXPECT_EQ(copy->getObjectPath().native(), instance.getObjectPath().native()) << "the cached path is shared";
    EXPECT_EQ(copy->getObjectPath().toString(), "CIM_Fan");
    copy->setProperty("Speed", CCIMData::fromString("slow"));
    EXPECT_EQ(instance.getProperty("Speed").data().toStringVector(), std::vector<std::string>{"fast"});
}

}  // namespace
