// The indication command's words: delivery modes and the
// optional settings words of the subscribe forms; and the subscription
// record's texts and full-width counts.
#include "commands/indications/IndicationCommand.h"
#include "commands/indications/IndicationRecords.h"

#include "PrintedRecord.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// Checks how command words and subscription data are turned into other forms. A delivery mode word
// becomes a number; the settings words after a subscribe command are applied to a request, whose
// argument list is then compared; and a subscription's data becomes a record that is read back as
// JSON and as printed text. No client or connection takes part, so each test builds its input and
// looks at the result directly.
TEST(IndicationCommandTest, DeliveryModesOutsideTheTableArePush)
{
    EXPECT_EQ(lookupDeliveryMode("pushack"), 1);
    EXPECT_EQ(lookupDeliveryMode("pull"), 3);
    // The lookup is case-sensitive: "pull" gives 3, but "PULL" gives 0 like an unknown word.
    EXPECT_EQ(lookupDeliveryMode("PULL"), 0);
    EXPECT_EQ(lookupDeliveryMode("other"), 0);
}

struct IndicationSettingsCase {
    const char* name;
    IndicationWords settings;
    // One entry more than the six settings words: the expiry is not among them, so it stays "NULL"
    // in each row.
    std::vector<std::string> arguments;  // EndTo, expiry, encoding, locale, bookmarks, heartbeat, retries
};

TEST(IndicationCommandTest, SettingsWordsFillOnlyWhatTheyGive)
{
    // "Y" comes out as "TRUE". An encoding in lower case and the retry counts 0, -2 and 3x are not
    // taken over, so their places keep "NULL".
    const std::vector<IndicationSettingsCase> cases = {
        {"the usual six", {"NULL", "UTF-8", "NULL", "Y", "PT30S", "3"},
         {"NULL", "NULL", "UTF-8", "NULL", "TRUE", "PT30S", "3"}},
        {"encoding in lower case, retry count 0", {"http://end", "utf-8", "en", "NULL", "NULL", "0"},
         {"http://end", "NULL", "NULL", "en", "NULL", "NULL", "NULL"}},
        {"negative and trailing-letter retry counts", {"NULL", "UTF-16", "NULL", "NULL", "NULL", "-2"},
         {"NULL", "NULL", "UTF-16", "NULL", "NULL", "NULL", "NULL"}},
        {"3x is no count", {"NULL", "NULL", "NULL", "NULL", "NULL", "3x"},
         {"NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"}},
        {"a list that stops early", {"http://end"}, {"http://end", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"}},
    };
    for (const IndicationSettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Six fixed words, so the settings start at index 6, the position handed to
        // applySubscriptionSettings below.
        IndicationWords words{"indication", "staticsubscribe", "http://sink", "push", "NULL", "0"};
        words.insert(words.end(), c.settings.begin(), c.settings.end());
        pelk::SubscriptionRequest request("http://sink", 0);
        applySubscriptionSettings(request, words, 6);
        const std::vector<std::string> all = request.toArguments();
        // The first two arguments are left out, as the settings words do not concern them.
        EXPECT_EQ((std::vector<std::string>{all[2], all[3], all[4], all[5], all[6], all[7], all[8]}), c.arguments);
    }
}

TEST(IndicationCommandTest, SubscriptionRecordKeepsOtherTextsAndFullCounts)
{
    pelk::IndicationSubscriptionInfo info;
    info.OnFatalErrorPolicy = 1;
    info.OnFatalErrorPolicyText = "Give up";
    info.OtherOnFatalErrorPolicy = "Give up";
    info.SubscriptionState = 7;
    // A state whose text is empty is left out of the JSON, while values never set, such as
    // FilterName, are written there as "N/A".
    info.SubscriptionStateText = "";
    info.RepeatNotificationCount = 3;
    // Above 4294967295, the largest 32-bit value; cut to 32 bits it would read 1705032704.
    info.RepeatNotificationInterval = 6000000000u;
    const IndicationSubscription_Dispatcher record = makeIndicationSubscriptionDispatcher(info, 0);
    Json::Value out;
    record.toJson(out);
    EXPECT_EQ(out["OnFatalErrorPolicy"], "Give up");
    EXPECT_EQ(out["OtherOnFatalErrorPolicy"], "Give up");
    EXPECT_FALSE(out.isMember("SubscriptionState"));
    EXPECT_EQ(out["FilterName"], "N/A");
    EXPECT_EQ(out["FailureTriggerTimeInterval"], "N/A");
    EXPECT_EQ(out["RepeatNotificationCount"].asUInt64(), 3u);
    EXPECT_EQ(out["RepeatNotificationInterval"].asUInt64(), 6000000000u);
    const std::string shown = printed(record, false);
    EXPECT_NE(shown.find("Repeat Notification Interval    : 6000000000\n"), std::string::npos);
    // The quiet form drops the line of a missing value; the verbose form prints it with N/A.
    EXPECT_EQ(shown.find("Failure Trigger Time Interval"), std::string::npos);
    EXPECT_NE(printed(record, true).find("Failure Trigger Time Interval   : N/A\n"), std::string::npos);
}

}  // namespace
}  // namespace vantrel
