/*
 * Tests the iterators that walk the results of an enumeration as object paths or as instances.
 * Helpers build small native enumerations, makeKeyIterator turns them into a key object and an end
 * flag, and the tests read elements through current(), hasNext() and next(). A test that gets a
 * key object has to call release() on it, because the base fixture compares the number of live
 * native objects with the one at the start.
 */
#include "wsman/ResultSets.h"

#include "LiveObjectsTest.h"
#include "wsman/ClassKeys.h"
#include "wsman/PelkError.h"
#include "wsman/ValueErrors.h"
#include "wsman/cmpi/CMPIInstance.h"
#include "wsman/cmpi/CMPIObjectPath.h"

#include <mutex>

namespace pelk {
namespace {

class ResultSets : public LiveObjectsTest {
protected:
    // An enumeration over paths of CIM_Fan with DeviceID keys "0", "1", ...
    static CCIMEnumeration pathEnumeration(int count, const char* nameSpace = "root/cimv2") {
        CMPIPtr<CMPIArray> items = CMNewArray(0, CMPI_ref);
        for (int i = 0; i < count; ++i) {
            CMPIPtr<CMPIObjectPath> path = CMNewObjectPath(nameSpace, "CIM_Fan");
            std::string id = std::to_string(i);
            CMPIValue key;
            // chars only points into id, so id has to stay alive through the addKey call; a
            // temporary string here would leave it dangling.
            key.chars = id.c_str();
            path->addKey("DeviceID", &key, CMPI_chars);
            CMPIValue value;
            value.ref = path.get();
            items->appendElement(&value, CMPI_ref);
        }
        // release() makes the smart pointer let go, so the CCIMEnumeration has to take over the
        // native object for the live count to come out even.
        return CCIMEnumeration(CMNewEnumeration(std::move(items)).release(), true);
    }

    static CCIMEnumeration instanceEnumeration() {
        CMPIPtr<CMPIArray> items = CMNewArray(0, CMPI_instance);
        CMPIPtr<CMPIObjectPath> path = CMNewObjectPath("root/cimv2", "CIM_Fan");
        CMPIPtr<CMPIInstance> instance = CMNewInstance(path.get());
        CMPIValue id;
        id.chars = "fan-7";
        instance->setProperty("DeviceID", &id, CMPI_chars);
        CMPIValue speed;
        speed.uint64 = 1200;
        instance->setProperty("DesiredSpeed", &speed, CMPI_uint64);
        CMPIValue value;
        value.inst = instance.get();
        items->appendElement(&value, CMPI_instance);
        return CCIMEnumeration(CMNewEnumeration(std::move(items)).release(), true);
    }
};

TEST_F(ResultSets, AnEmptyEnumerationEndsAtOnceButHoldsAReference) {
    CIMKeyIterator<CCIMObjectPath> names = makeKeyIterator<CCIMObjectPath>(pathEnumeration(0));
    // atEnd is set although key is not null, so a caller has to test atEnd before using current(),
    // and still release key.
    EXPECT_TRUE(names.atEnd);
    ASSERT_NE(names.key, nullptr);
    EXPECT_EQ(names.key->current(), nullptr);
    names.key->release();
}

TEST_F(ResultSets, PathSetWalksEveryElement) {
    CIMKeyIterator<CCIMObjectPath> names = makeKeyIterator<CCIMObjectPath>(pathEnumeration(3));
    ASSERT_FALSE(names.atEnd);
    std::vector<std::string> keys;
    // The iterator starts on the first element, so current() is read before next(): the loop reads
    // "0", "1" and "2", and hasNext() turns false after the third.
    for (;;) {
        keys.push_back(names.key->current()->toString());
        if (!names.key->hasNext()) break;
        names.key->next();
    }
    EXPECT_EQ(keys.size(), 3u);
    EXPECT_NE(keys[2].find("DeviceID=\"2\""), std::string::npos) << keys[2];
    EXPECT_FALSE(names.key->equals(names.key)) << "result sets never compare equal";
    names.key->release();
}

TEST_F(ResultSets, NamespaceFixGivesEveryPathTheRequestNamespace) {
    CCIMEnumeration enumeration = pathEnumeration(1, "elsewhere");
    enumeration.setNamespaceFix("root/dash");
    CIMKeyIterator<CCIMObjectPath> names = makeKeyIterator<CCIMObjectPath>(enumeration);
    EXPECT_EQ(names.key->current()->getNameSpace(), "root/dash");
    names.key->release();
}

TEST_F(ResultSets, InstanceSetKeysItsInstancesFromTheClassKeysTable) {
    {
        // The inner scope drops the lock before the iterator is made, so code called from there
        // can take it.
        std::unique_lock lock(classKeysLock);
        classKeysTable["CIM_Fan"] = {"DeviceID"};
    }
    CCIMEnumeration enumeration = instanceEnumeration();
    enumeration.setClassName("CIM_Fan");
    CIMKeyIterator<CCIMInstance> instances = makeKeyIterator<CCIMInstance>(enumeration);
    ASSERT_FALSE(instances.atEnd);
    std::string path = instances.key->current()->getObjectPath().toString();
    EXPECT_NE(path.find("DeviceID=\"fan-7\""), std::string::npos) << path;
    EXPECT_EQ(path.find("DesiredSpeed"), std::string::npos) << path;
    instances.key->release();
    // The table outlives the test, so the entry is removed, under the lock again.
    std::unique_lock lock(classKeysLock);
    classKeysTable.erase("CIM_Fan");
}

TEST_F(ResultSets, InstancesBecomePathsOfAllTheirProperties) {
    // The same instance as in the test above, but asked for as a path: DesiredSpeed, absent there,
    // now appears.
    CIMKeyIterator<CCIMObjectPath> names = makeKeyIterator<CCIMObjectPath>(instanceEnumeration());
    std::string path = names.key->current()->toString();
    EXPECT_NE(path.find("DesiredSpeed"), std::string::npos) << path;
    names.key->release();
}

TEST_F(ResultSets, ElementsOfAnotherTypeAreRefused) {
    CMPIPtr<CMPIArray> items = CMNewArray(0, CMPI_uint16);
    CMPIValue value;
    value.uint16 = 5;
    items->appendElement(&value, CMPI_uint16);
    CCIMEnumeration enumeration(CMNewEnumeration(std::move(items)).release(), true);
    // The throw comes while native objects exist, so the count in TearDown also covers this
    // refusal.
    EXPECT_THROW(makeKeyIterator<CCIMInstance>(enumeration), EInvalidValueObject);
}

}  // namespace
}  // namespace pelk
