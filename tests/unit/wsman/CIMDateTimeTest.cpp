/*
 * Tests the date and time handle: which texts it accepts, what CIM text it makes of XML Schema
 * forms, how it displays them, and how copies share the native object. The 25-character CIM text
 * is the common form on which most checks are made. Only the test of the local epoch depends on
 * the time zone, so the fixture can switch TZ for the process and put it back in TearDown.
 */
#include "wsman/CIMData.h"
#include "wsman/CIMDateTime.h"
#include "wsman/PelkError.h"

#include "LiveObjectsTest.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

using namespace pelk;

namespace {

// Runs the test in a fixed time zone and restores the one it found.
class CIMDateTimeTest : public LiveObjectsTest {
protected:
    // The zone is saved on the first call only. A test that calls this in a loop would otherwise
    // save its own previous zone and restore that one.
    void useZone(const char* zone)
    {
        const char* old = std::getenv("TZ");
        if (!saved_) {
            // Copied into a string, because the pointer from getenv may become invalid once setenv
            // changes the variable.
            saved_ = old == nullptr ? std::string() : std::string(old);
            hadZone_ = old != nullptr;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    void TearDown() override
    {
        if (saved_) {
            // A variable that was not set is removed again instead of being left as an empty one,
            // which is a different state.
            hadZone_ ? setenv("TZ", saved_->c_str(), 1) : unsetenv("TZ");
            tzset();
        }
        LiveObjectsTest::TearDown();
    }

private:
    std::optional<std::string> saved_;
    bool hadZone_ = false;
};

struct TextCase {
    const char* name;
    std::string text;
    bool valid;
};

TEST_F(CIMDateTimeTest, TextIsKeptWhenItHasTheCIMShape)
{
    // The valid texts have 25 characters: 14 digits, a dot, 6 digits, a separator and a 3-digit
    // offset in minutes. The row with the separator one place off also has 25 characters, so the
    // length alone does not reject it; the position of the separator does.
    const TextCase cases[] = {
        {"timestamp east", "20240131235959.123456+060", true},
        {"timestamp west", "20240131235959.123456-300", true},
        {"interval", "00000001020304.000000:000", true},
        {"24 characters", "20240131235959.123456+06", false},
        {"26 characters", "20240131235959.123456+0600", false},
        {"bad separator", "20240131235959.123456*060", false},
        {"separator one place off", "20240131235959.12345+0600", false},
        {"plain text", "yesterday", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        if (row.valid) {
            EXPECT_EQ(CCIMDateTime(row.text).toString(), row.text);
            continue;
        }
        try {
            CCIMDateTime bad(row.text);
            ADD_FAILURE() << "accepted";
        } catch (const ECIMError& error) {
            EXPECT_EQ(error.statusCode(), 4);
            EXPECT_STREQ(error.what(), "CIM Error : Invalid parameter");
        }
    }
}

TEST_F(CIMDateTimeTest, XmlSchemaFormsBecomeTheCIMText)
{
    const TextCase cases[] = {
        {"UTC", "2026-12-14T19:56:02Z", true},
        {"no zone", "2026-12-14T19:56:02", true},
        {"fraction and east offset", "2024-01-31T23:59:59.1234567+01:30", true},
        {"west offset", "2024-01-31T23:59:59-05:00", true},
        {"duration", "P1DT2H3M4.5S", true},
        {"duration carries over", "PT90M", true},
        {"month 13", "2026-13-14T19:56:02Z", false},
        {"date only", "2026-12-14", false},
        {"empty duration", "P", false},
        {"duration ending in T", "P1DT", false},
        {"designators out of order", "PT3M2H", false},
        {"fraction of minutes", "PT1.5M", false},
        {"ten-digit days", "P1234567890D", false},
        {"one-digit zone hour", "2026-12-14T19:56:02+1:00", false},
        {"trailing text", "2026-12-14T19:56:02Zx", false},
    };
    // The zone offset becomes minutes, so +01:30 is +090 and -05:00 is -300, and a missing zone
    // reads like Z. A seventh fraction digit is cut off, not rounded: .1234567 gives 123456.
    // Minutes carry into hours, so PT90M is 01:30:00.
    const char* expected[] = {"20261214195602.000000+000", "20261214195602.000000+000",
                              "20240131235959.123456+090", "20240131235959.000000-300",
                              "00000001020304.500000:000", "00000000013000.000000:000"};
    // Moves on only for valid rows, so the expected texts must stand in the order of the valid
    // rows above.
    std::size_t next = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        if (row.valid) {
            EXPECT_EQ(CCIMDateTime(row.text).toString(), expected[next++]);
            continue;
        }
        EXPECT_THROW(CCIMDateTime bad(row.text), ECIMError);
    }
}

TEST_F(CIMDateTimeTest, EmptyTextIsTheEpochInLocalTime)
{
    // POSIX zone strings count hours west of Greenwich as positive. EST5 is thus 300 minutes
    // behind UTC and its epoch falls at 19:00 on the day before, while IST-5:30 is 330 minutes
    // ahead.
    const std::pair<const char*, const char*> zones[] = {
        {"UTC0", "19700101000000.000000+000"},
        {"EST5", "19691231190000.000000-300"},
        {"IST-5:30", "19700101053000.000000+330"},
    };
    for (const auto& [zone, text] : zones) {
        SCOPED_TRACE(zone);
        useZone(zone);
        EXPECT_EQ(CCIMDateTime("").toString(), text);
    }
}

TEST_F(CIMDateTimeTest, DisplayFormDropsFractionAndOffset)
{
    // The digits are shown as they stand, with no shift by the offset: +060 and -720 give the same
    // display. A colon as separator marks an interval, whose first eight digits are a day count
    // and are not split into a date.
    const std::pair<std::string, std::string> cases[] = {
        {"20240131235959.123456+060", "2024/01/31 23:59:59"},
        {"20240131235959.123456-720", "2024/01/31 23:59:59"},
        {"00000001020304.000000:000", "00000001 02:03:04"},
        {"12345678020304.000000:000", "12345678 02:03:04"},
    };
    for (const auto& [text, display] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(CCIMDateTime(text).toDisplayString(), display);
    }
    // A default-made value is an interval of zero length, not a point in time.
    EXPECT_EQ(CCIMDateTime().toString(), "00000000000000.000000:000");
    EXPECT_EQ(CCIMDateTime().toDisplayString(), "00000000 00:00:00");
}

TEST_F(CIMDateTimeTest, CopiesShareOneNativeDateTime)
{
    {
        CCIMDateTime a("20240131235959.123456+060");
        CCIMDateTime b(a);
        CCIMDateTime c;
        // a and b share one native object and c has its own; assigning b to c then releases c's.
        EXPECT_EQ(live(), 2);
        c = b;
        EXPECT_EQ(live(), 1);
        // Self-assignment must not release the object before taking it back, or the next two
        // checks would read freed memory.
        c = c;
        EXPECT_EQ(c.toString(), "20240131235959.123456+060");
        EXPECT_EQ(c.native(), a.native());
    }
    EXPECT_EQ(live(), 0);
}

TEST_F(CIMDateTimeTest, AllocationFailureIsStatusOne)
{
    // With the failure armed, the constructor has to throw; a handle without a native object must
    // not come out of it.
    CMPIObject::failAllocationsForTesting(1);
    try {
        CCIMDateTime failed;
        ADD_FAILURE() << "made";
    } catch (const ECIMError& error) {
        EXPECT_EQ(error.statusCode(), 1);
        EXPECT_STREQ(error.what(), "CIM Error : Unknown Error");
    }
}

}  // namespace
