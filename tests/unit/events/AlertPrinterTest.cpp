// The alert printer and the platform message registry behind it: which
// records are printed, how, and what the registry answers.
#include "events/AlertOutputBatch.h"
#include "events/AlertPrinter.h"
#include "events/PlatformMessageRegistry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <vector>

namespace vantrel::events {
namespace {

// A printed block closes with this line, 80 dashes and a line end, so the expected texts below add
// it after the last property.
const std::string kRule = std::string(80, '-') + "\n";

TEST(PlatformMessageRegistryTest, AnswersBothKeyFormsExactly) {
    struct RegistryCase {
        const char* key;
        const char* text;
    };
    // An id is found with its number padded to four digits or not padded at all: PLAT0127 and
    // PLAT127 give the same text, but PLAT00127, lower case letters or a trailing blank give an
    // empty one. Texts are compared with their own leading and trailing blanks, as for PLAT45 and
    // PLAT0388.
    const RegistryCase cases[] = {
        {"PLAT0001", "Memory Init Exit."},
        {"PLAT0127", "Memory DIMM Configuration error for on Memory Subsystem has deasserted."},
        {"PLAT127", "Memory DIMM Configuration error for on Memory Subsystem has deasserted."},
        {"PLAT45", "The Processor has Recovered from FRB1/BIST "},
        {"PLAT0388", " has been removed from."},
        {"PLAT0202", "The Log is full."},
        {"PLAT0498", "Numeric sensor going high (upper non-recoverable) "},
        {"PLAT0772", "The System was updating multiple firmware images and encountered at least one firmware image "
                     "update succeeded and at least one firmware image update failed."},
        {"PLAT906", "Platform Watchdog Timer used by an OEM has expired."},
        {"PLAT00127", ""},
        {"plat0127", ""},
        {"PLAT0127 ", ""},
        {"PLAT0023", ""},
        {"PLAT0041", ""},
        {"PLAT0907", ""},
        {"", ""},
    };
    for (const RegistryCase& row : cases) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(platformMessageText(row.key), row.text);
    }
    // Several ids may share one text, so the count in the next test is a count of ids, not of
    // different texts.
    EXPECT_EQ(platformMessageText("PLAT0040"), platformMessageText("PLAT0048"));
    EXPECT_EQ(platformMessageText("PLAT0478"), platformMessageText("PLAT0479"));
}

TEST(PlatformMessageRegistryTest, HoldsEveryIdOnceWithAText) {
    int known = 0;
    for (int id = 1; id <= 906; ++id) {
        char longKey[16];
        char shortKey[16];
        std::snprintf(longKey, sizeof longKey, "PLAT%04d", id);
        std::snprintf(shortKey, sizeof shortKey, "PLAT%d", id);
        // An id the registry lacks gives an empty text for both keys, so this comparison holds for
        // the gaps as well.
        EXPECT_EQ(platformMessageText(longKey), platformMessageText(shortKey)) << id;
        if (!platformMessageText(longKey).empty()) ++known;
    }
    // 640 of the 906 ids have a text, which leaves 266 gaps, PLAT0023 and PLAT0041 among them.
    // Adding or removing an entry means changing this number.
    EXPECT_EQ(known, 640);
}

// Gives back exactly what one record prints; an empty string means that the record was passed
// over.
std::string printed(AlertRecord record, bool heartbeatMode = false) {
    std::ostringstream out;
    writeAlert(std::move(record), heartbeatMode, out);
    return out.str();
}

TEST(AlertPrinterTest, PrintsTheRecordCompletedFromTheRegistry) {
    struct PrintCase {
        const char* name;
        AlertRecord record;
        bool heartbeatMode;
        // Lines come out in the order of the property names, not in the order given: the row "own
        // message kept" names MessageID first, yet Message is printed first. Properties with an
        // empty value are left out, as AlertType is in the first row.
        std::string expected;
    };
    // A record is printed if it has a message or an id; a heartbeat needs neither, but needs
    // heartbeat mode and the exact spelling "HeartBeat". A name too long for its column is not
    // cut, it only pushes its own dash to the right. Control characters come out as visible text:
    // ESC as \x1b, a tab as \x09 and the two bytes C2 9B as \x9b, while the letter C3 A9 passes
    // unchanged.
    const PrintCase cases[] = {
        {"message from the registry",
         {{"MessageID", "PLAT0002"}, {"SystemName", "desk"}, {"AlertType", ""}},
         false,
         "Message                   - The Package was opened.\n"
         "MessageID                 - PLAT0002\n"
         "SystemName                - desk\n" + kRule},
        {"own message kept", {{"MessageID", "PLAT0002"}, {"Message", "Mine"}}, false,
         "Message                   - Mine\nMessageID                 - PLAT0002\n" + kRule},
        {"unknown id", {{"MessageID", "PLAT9999"}}, false, "MessageID                 - PLAT9999\n" + kRule},
        {"neither message nor id", {{"SystemName", "desk"}, {"Message", ""}}, false, ""},
        {"heartbeat outside heartbeat mode", {{"AlertType", "HeartBeat"}, {"SystemName", "10.0.0.5"}}, false, ""},
        {"heartbeat in heartbeat mode", {{"AlertType", "HeartBeat"}, {"SystemName", "10.0.0.5"}}, true,
         "AlertType                 - HeartBeat\nSystemName                - 10.0.0.5\n" + kRule},
        {"not a heartbeat", {{"AlertType", "heartbeat"}}, true, ""},
        {"long name", {{"AVeryLongPropertyNameOfThirty", "x"}, {"Message", "m"}}, false,
         "AVeryLongPropertyNameOfThirty - x\nMessage                   - m\n" + kRule},
        {"control characters", {{"Message", "a\x1b[2Jb\tc\xc2\x9b" "d\xc3\xa9"}, {"Sys\ntem", "x"}}, false,
         "Message                   - a\\x1b[2Jb\\x09c\\x9bd\xc3\xa9\nSys\\x0atem                - x\n" + kRule},
    };
    for (const PrintCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(printed(row.record, row.heartbeatMode), row.expected);
    }
}

TEST(AlertPrinterTest, TheContextIsTheHeartbeatFlag) {
    const unsigned char on = 1;
    testing::internal::CaptureStdout();
    // A null context means heartbeat mode is off, so this call succeeds without printing. Both
    // calls write into the one capture, and the single block expected below comes from the second.
    EXPECT_EQ(printAlert({{"AlertType", "HeartBeat"}, {"SystemName", "h"}}, nullptr), 0);
    EXPECT_EQ(printAlert({{"AlertType", "HeartBeat"}, {"SystemName", "h"}}, &on), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "AlertType                 - HeartBeat\nSystemName                - h\n" + kRule);
}

// Blocks a thread holds come out whole, once, in the order made: at a flush,
// before a block for another stream, past the bound and when the batch ends.
TEST(AlertOutputBatchTest, HeldBlocksComeOutWholeOnceAndInOrder) {
    const std::string first = "A - 1\n" + kRule;
    const std::string second = "B - 2\n" + kRule;
    std::ostringstream out;
    std::ostringstream other;
    {
        AlertOutputBatch batch;
        writeAlertBlock(out, first);
        writeAlertBlock(out, second);
        EXPECT_EQ(out.str(), "");
        batch.flush();
        EXPECT_EQ(out.str(), first + second);
        writeAlertBlock(out, first);
        // The block for the other stream first pushes out what is held for this one, which keeps
        // the order across streams. The new block is then held in its turn, so the other stream is
        // still empty.
        writeAlertBlock(other, second);
        EXPECT_EQ(out.str(), first + second + first);
        EXPECT_EQ(other.str(), "");
        {
            // A batch nested in another one releases nothing when it ends; the held block comes
            // out only when the outer batch ends.
            AlertOutputBatch inner;
        }
        EXPECT_EQ(other.str(), "");
    }
    EXPECT_EQ(other.str(), second);

    std::ostringstream large;
    {
        AlertOutputBatch batch;
        std::string expected;
        // The loop runs until the held text passes the bound and is written without a flush. The
        // block that crosses the bound goes out with the others, so the stream then equals
        // everything made so far. The ASSERT ends the loop at 1 MiB if nothing is ever written.
        while (large.str().empty()) {
            writeAlertBlock(large, first);
            expected += first;
            ASSERT_LT(expected.size(), std::size_t{1} << 20) << "held without bound";
        }
        EXPECT_EQ(large.str(), expected);
    }
    std::ostringstream unbatched;
    writeAlertBlock(unbatched, first);
    EXPECT_EQ(unbatched.str(), first);
}

// A step that waits for the held blocks runs once they are written, and at
// once when nothing is held.
TEST(AlertOutputBatchTest, AStepWaitsForTheHeldBlocksOnly) {
    const std::string block = "A - 1\n" + kRule;
    std::ostringstream out;
    std::vector<std::string> seen;
    // Declared after the stream and the list, so it is destroyed before them and whatever it does
    // at its end still finds them alive.
    AlertOutputBatch batch;
    afterHeldAlerts([&] { seen.push_back("at once: " + out.str()); });
    writeAlertBlock(out, block);
    afterHeldAlerts([&] { seen.push_back("after: " + out.str()); });
    // The second step is missing here because a block was held when it was handed over; the first
    // one had already run inside its call.
    EXPECT_EQ(seen, std::vector<std::string>{"at once: "});
    batch.flush();
    // The step sees the block in the stream, which shows that the flush writes first and runs the
    // waiting steps afterwards.
    EXPECT_EQ(seen, (std::vector<std::string>{"at once: ", "after: " + block}));
}

}  // namespace
}  // namespace vantrel::events
