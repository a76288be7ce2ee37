/*
 * Checks that each kind of handle over a native CMPI object releases what it owns exactly once and
 * leaves alone what it borrows. Most tests follow one pattern: make copies, moves and assignments
 * in an inner block, compare live() at each step with the number of native objects that should
 * exist, and expect 0 after the block, or 1 where a smart pointer outside still owns one. The last
 * test arms allocation failures to show that constructors raise an error and leave nothing behind.
 */
#include "wsman/CIMArgument.h"
#include "wsman/CIMArray.h"
#include "wsman/CIMDateTime.h"
#include "wsman/CIMInstance.h"
#include "wsman/CIMObjectPath.h"
#include "wsman/CIMString.h"
#include "wsman/PelkError.h"

#include "LiveObjectsTest.h"

#include <utility>

using namespace pelk;

namespace {

class CIMHandleLifetimeTest : public LiveObjectsTest {};

TEST_F(CIMHandleLifetimeTest, StringCopiesShareAssignedText)
{
    CCIMString a("one");
    CCIMString b(a);
    CCIMString c;
    // Copy construction and assignment differ here: b shares a's holder and sees later assign()
    // calls, while c takes only the string held now. After assign("two"), "two" belongs to a and b
    // and "one" to c, hence two live objects.
    c = a;
    a.assign("two");
    EXPECT_EQ(b.str(), "two") << "a copy shares the holder";
    EXPECT_EQ(c.str(), "one") << "an assigned handle only shared the string";
    EXPECT_EQ(live(), 2);
    c = c;
    CCIMString moved(std::move(b));
    EXPECT_EQ(b.str(), "two") << "a moved-from string is still usable";  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(moved.str(), "two");
}

TEST_F(CIMHandleLifetimeTest, BorrowedStringIsNeverReleased)
{
    auto native = CMNewString(nullptr);
    {
        CCIMString borrowed(native.get());
        CCIMString copy(borrowed);
        EXPECT_EQ(copy.str(), "") << "a string without text reads as empty";
        // The value carries the same native pointer through two handles, with no new string made
        // on the way.
        CMPIValue value = CCIMString::toValue(copy);
        EXPECT_EQ(value.string, native.get());
    }
    EXPECT_EQ(live(), 1);
}

TEST_F(CIMHandleLifetimeTest, PathCopiesAndMoves)
{
    {
        CCIMObjectPath a("root", "CIM_Fan");
        CCIMObjectPath b(a);
        // Moving empties a path, unlike a string, whose moved-from handle keeps its text.
        CCIMObjectPath c(std::move(a));
        EXPECT_TRUE(a.isEmpty());  // NOLINT(bugprone-use-after-move)
        CCIMObjectPath d(a);
        EXPECT_TRUE(d.isEmpty()) << "a copy of an empty path is empty";
        EXPECT_THROW(d.toString(), ECIMError);
        CCIMObjectPath e("root", "CIM_Other");
        // One path is shared by b and c, the other belongs to e; a and d are empty.
        EXPECT_EQ(live(), 2);
        e = std::move(c);
        EXPECT_EQ(live(), 1) << "the overwritten path is released";
        EXPECT_EQ(e.native(), b.native());
        // clone() makes a native path of its own, where a copy would leave the count at 1.
        std::unique_ptr<CCIMObjectPath> clone = b.clone();
        EXPECT_EQ(live(), 2);
    }
    EXPECT_EQ(live(), 0);
}

TEST_F(CIMHandleLifetimeTest, BorrowedPathStaysWithItsOwner)
{
    auto native = CMNewObjectPath(nullptr, "CIM_Fan");
    {
        // The false flag marks the path as borrowed, and the copy must inherit that. If either
        // handle released the path, the smart pointer would free it a second time.
        CCIMObjectPath borrowed(native.get(), false);
        CCIMObjectPath copy(borrowed);
    }
    EXPECT_EQ(live(), 1);
}

TEST_F(CIMHandleLifetimeTest, InstanceCopiesMovesAndAssignments)
{
    {
        // The path handle given here is a temporary, yet its native path stays alive in the
        // instance's cache.
        CCIMInstance a(CCIMObjectPath("root", "CIM_Fan"));
        EXPECT_EQ(live(), 2) << "instance and its cached path";
        CCIMInstance b(a);
        CCIMInstance c(std::move(a));
        EXPECT_TRUE(a.isEmpty());  // NOLINT(bugprone-use-after-move)
        CCIMInstance d(a);
        EXPECT_TRUE(d.isEmpty());
        CCIMInstance e(CCIMObjectPath("root", "CIM_Other"));
        // Two instances with a cached path each. Assigning b to e drops e's pair, which brings the
        // count to 2.
        EXPECT_EQ(live(), 4);
        e = b;
        EXPECT_EQ(live(), 2);
        e = e;
        d = std::move(c);
        EXPECT_EQ(live(), 2);
        std::unique_ptr<CCIMInstance> clone = d.clone();
        EXPECT_EQ(live(), 3) << "a new native instance sharing the cached path";
        // Drops d while the clone still uses the cached path they share, so the path has to stay
        // until its last user goes.
        d = CCIMInstance(nullptr, false);
    }
    EXPECT_EQ(live(), 0);
}

TEST_F(CIMHandleLifetimeTest, BuildingAPathOnAnyCopyIsReleasedOnce)
{
    {
        auto path = CMNewObjectPath(nullptr, "CIM_Fan");
        CCIMInstance first(CMNewInstance(path.get()).release(), true);
        CCIMInstance second(first);
        // The path is built through the second copy, and then the first is overwritten. The copy
        // that remains must release the instance and the built path, once each.
        second.buildKeyedObjectPath("no keys listed");
        first = CCIMInstance(nullptr, false);
    }
    EXPECT_EQ(live(), 0);
}

TEST_F(CIMHandleLifetimeTest, DataHoldersReleaseOwnedValuesOnce)
{
    {
        CCIMData a = CCIMData::fromString("x");
        CCIMData b(a);
        CCIMData c;
        c = b;
        EXPECT_EQ(live(), 1);
        CCIMData d = std::move(a);
        // Replacing c's value does not free "x", which b and d still hold, so "x" and "y" are both
        // alive.
        c = CCIMData::fromString("y");
        EXPECT_EQ(live(), 2);
    }
    EXPECT_EQ(live(), 0);

    auto native = CMNewString("kept");
    CMPIValue value;
    value.string = native.get();
    // Two ways to hold a value without owning it: built as not releasable, or built as releasable
    // with ownership withdrawn afterwards.
    CCIMData notReleasable(value, CMPI_string, false);
    CCIMData borrowed(value, CMPI_string, true);
    borrowed.setOwns(false);
    // Overwriting a holder is when an owned value would be released; the native string has to
    // survive both assignments.
    notReleasable = CCIMData();
    borrowed = CCIMData();
    EXPECT_EQ(live(), 1);
}

TEST_F(CIMHandleLifetimeTest, OwnedArraysOfEveryTypeAreReleased)
{
    // Only the type written on the value changes; the native array is made the same way each time.
    // Release and clone must therefore recognize a typed array such as 0x3600 as well as the plain
    // CMPI_ARRAY.
    for (CMPIType type : {CMPIType(CMPI_ARRAY), CMPIType(0x3600), CMPIType(0x2090)}) {
        SCOPED_TRACE(type);
        CMPIValue value;
        value.array = CMNewArray(2, CMPI_null).release();
        CCIMData owned(value, type, true);
        CCIMData copy = owned.clone();
        // This also checks the round before: an array leaked there would make the count more than
        // 2.
        EXPECT_EQ(live(), 2);
    }
}

TEST_F(CIMHandleLifetimeTest, ArgumentListsShareOneNativeList)
{
    {
        CCIMArgument in;
        CCIMArgument copy(in);
        // Added through the copy and then read through the first handle, which shows that both use
        // one list.
        copy.addArg("Name", CCIMData::fromString("value"));
        EXPECT_EQ(live(), 2) << "the list and its own copy of the value; the given value is gone";
        EXPECT_EQ(in.getArgCount(), 1u);
        std::string name;
        CCIMPropertyValue arg = in.getArgAt(0, name);
        EXPECT_EQ(name, "Name");
        EXPECT_EQ(arg.data().toStringVector(), std::vector<std::string>{"value"});
        try {
            // With one argument in the list, index 1 is the first one past the end and must throw.
            in.getArgAt(1, name);
            FAIL() << "no exception";
        } catch (const ECIMError& error) {
            EXPECT_STREQ(error.what(), "CIM Error : No such Property");
        }
        CCIMArgument other(make_cmpi_args_ptr());
        EXPECT_EQ(other.getArgCount(), 0u);
    }
    EXPECT_EQ(live(), 0);
}

TEST_F(CIMHandleLifetimeTest, RefusedArgumentRaisesAndReleasesTheValueItWasGiven)
{
    CCIMArgument in;
    CCIMData value = CCIMData::fromString("value");
    // Armed only after the list and the value exist, so that the failure strikes inside addArg.
    CMPIObject::failAllocationsForTesting(1);
    try {
        // The value is moved in, so the call is responsible for it even when it fails: it must be
        // released and not added.
        in.addArg("Name", std::move(value));
        FAIL() << "added";
    } catch (const ECIMError& error) {
        EXPECT_EQ(error.statusCode(), 1);
    }
    EXPECT_EQ(in.getArgCount(), 0u);
    EXPECT_EQ(live(), 1) << "only the list is left";
}

TEST_F(CIMHandleLifetimeTest, ArrayHandlesReleaseOwnedArraysAtTheLastCopy)
{
    {
        CCIMArray a = newCMPIArray(CMPI_string, 3);
        CCIMArray b(a);
        CCIMArray c(b);
        // Lets go of b's share only. The array lives on until c, the last owner, leaves the block.
        releaseCMPIHandle(b);
        EXPECT_EQ(b.array(), nullptr);
        a = CCIMArray();
        EXPECT_EQ(live(), 1);
        EXPECT_EQ(c.array()->getSize(), 3u);
    }
    EXPECT_EQ(live(), 0);
    auto native = CMNewArray(1, CMPI_string);
    {
        // Wrapping does not take ownership, and a copy of the wrapper does not gain it.
        CCIMArray wrapped = wrapCMPIArray(native.get());
        CCIMArray copy(wrapped);
        EXPECT_FALSE(copy.owned());
    }
    EXPECT_EQ(live(), 1);
}

TEST_F(CIMHandleLifetimeTest, AllocationFailuresRaiseStatusOne)
{
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"string", [] { CCIMString s("x"); }},
        {"path", [] { CCIMObjectPath p("root", "CIM_X"); }},
        {"instance", [] {
             CCIMObjectPath p("root", "CIM_X");
             CMPIObject::failAllocationsForTesting(1);
             CCIMInstance i(p);
         }},
        {"argument list", [] { CCIMArgument a; }},
        {"array", [] { newCMPIArray(CMPI_string, 1); }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        CMPIObject::failAllocationsForTesting(1);
        try {
            row.make();
            ADD_FAILURE() << "made";
        } catch (const ECIMError& error) {
            EXPECT_EQ(error.statusCode(), 1);
            EXPECT_STREQ(error.what(), "CIM Error : Unknown Error");
        }
        // Disarmed after each row so that a failure still pending cannot reach the next one.
        CMPIObject::failAllocationsForTesting(0);
        // A constructor that fails part way has to release whatever it had already made.
        EXPECT_EQ(live(), 0);
    }
}

}  // namespace
