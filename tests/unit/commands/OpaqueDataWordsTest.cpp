// The opaque data command words: counts and offsets at full width and never
// negative, lock tokens in hexadecimal, truncation only when asked.
#include "commands/profiles/OpaqueDataRequest.h"
#include "commands/profiles/OpaqueDataWords.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using TokenBytes = std::vector<std::uint8_t>;

// Counts are plain decimal digits up to the largest 64-bit value; one more is refused instead of
// wrapping round to 0. Signs, spaces and hexadecimal are refused too.
TEST(OpaqueDataWordsTest, CountsAndTokens)
{
    EXPECT_EQ(parseByteCount("0"), 0u);
    EXPECT_EQ(parseByteCount("4294967296"), 4294967296ULL);
    EXPECT_EQ(parseByteCount("18446744073709551615"), 18446744073709551615ULL);
    for (const char* bad : {"", "-1", "+1", " 1", "0x10", "12x", "18446744073709551616"}) {
        EXPECT_FALSE(parseByteCount(bad).has_value()) << bad;
    }
    EXPECT_EQ(parseLockToken("1F"), (TokenBytes{0x1f}));
    EXPECT_EQ(parseLockToken("7"), (TokenBytes{0x07}));
    // Digits are paired from the right, so an odd number of them gets a leading zero: 1FF becomes
    // 01 and ff.
    EXPECT_EQ(parseLockToken("0x1FF"), (TokenBytes{0x01, 0xff}));
    EXPECT_EQ(parseLockToken("00ff10"), (TokenBytes{0x00, 0xff, 0x10}));
    for (const char* bad : {"", "0x", "zz", "1 2"}) {
        EXPECT_FALSE(parseLockToken(bad).has_value()) << bad;
    }
    // Two digits are written for every byte, zeros included, which lets the text be parsed back
    // into the same bytes.
    EXPECT_EQ(lockTokenText({0x00, 0xab, 0x07}), "00ab07");
    EXPECT_EQ(parseLockToken(lockTokenText({0x00, 0xab})), (TokenBytes{0x00, 0xab}));
}

// Words are checked from left to right and the first bad one is reported with its kind. With "x"
// as length and "zz" as token, only the length is named.
TEST(OpaqueDataWordsTest, RequestsStopAtTheFirstBadWord)
{
    struct RequestCase {
        const char* name;
        std::vector<std::string> words;
        const char* badKind;  // null: accepted
        std::string badWord;
    };
    const RequestCase cases[] = {
        {"read with token", {"read", "0", "5", "1F"}, nullptr, ""},
        {"negative offset", {"read", "-1", "5"}, "offset", "-1"},
        {"length beyond 32 bits is fine", {"read", "0", "99999999999"}, nullptr, ""},
        {"bad token", {"read", "0", "5", "zz"}, "data", "zz"},
        {"bad length first", {"read", "0", "x", "zz"}, "length", "x"},
        {"write ignores words after the token", {"write", "0", "hello", "7", "extra"}, nullptr, ""},
        {"import option", {"importfromuri", "0", "4", "http://h/x", "keep"}, "option", "keep"},
    };
    for (const RequestCase& row : cases) {
        SCOPED_TRACE(row.name);
        // The first word picks the reader; any row that is neither read nor write goes through the
        // transfer reader with its import flag set.
        const OpaqueDataWordsRead read = row.words[0] == "read"    ? readReadWords(row.words)
                                         : row.words[0] == "write" ? readWriteWords(row.words)
                                                                   : readTransferWords(row.words, true);
        EXPECT_EQ(read.request.has_value(), row.badKind == nullptr);
        if (row.badKind != nullptr) {
            // The kind is a C string, so the text is compared rather than the pointer.
            EXPECT_STREQ(read.badKind, row.badKind);
            EXPECT_EQ(read.badWord, row.badWord);
        }
    }
    // The word after the data can be a lock token or "truncate". Given a token, truncation stays
    // off; given "truncate", the token stays empty.
    const auto write = readWriteWords({"write", "3", "hi", "7"}).request;
    ASSERT_TRUE(write.has_value());
    EXPECT_EQ(write->lockToken, (TokenBytes{0x07}));
    EXPECT_FALSE(write->truncate);
    const auto truncating = readWriteWords({"write", "3", "hi", "truncate"}).request;
    ASSERT_TRUE(truncating.has_value());
    EXPECT_TRUE(truncating->truncate);
    EXPECT_TRUE(truncating->lockToken.empty());
    EXPECT_TRUE(readTransferWords({"importfromuri", "0", "4", "u", "truncate"}, true).request->truncate);
    // The lock word is read without regard to case.
    EXPECT_FALSE(readLockWords({"lock", "FaLsE"}).request->lock);
    EXPECT_TRUE(readLockWords({"lock", "True"}).request->lock);
    // A read takes three or four words, the command included, so 2 and 5 lie just outside. Five
    // words do fit an import with "truncate", but not a transfer with the flag off.
    EXPECT_FALSE(readWordCountFits(2));
    EXPECT_FALSE(readWordCountFits(5));
    EXPECT_FALSE(transferWordCountFits(5, false));
    EXPECT_FALSE(lockWordCountFits(1));
}

}  // namespace
}  // namespace vantrel
