// The one secret type: what it leaves behind in memory, how it is copied,
// compared and kept out of output and core dumps.
#include "platform/Secret.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <ostream>
#include <string>
#include <type_traits>

#include <sys/prctl.h>
#include <unistd.h>

namespace platform {
namespace {

// Pins down how Secret treats the text it holds, partly at compile time and partly by looking at
// raw memory. The concept and the assertions after it make printing, silent copying and implicit
// conversion from a string compile errors. The tests then read the bytes left after destruction,
// assignment and moves, compare values, and check in child processes that holding a secret turns
// core dumps off.
template <class T>
concept Printable = requires(std::ostream& out, const T& value) { out << value; };
static_assert(!Printable<Secret>, "a secret must not reach a stream");
static_assert(!std::is_copy_constructible_v<Secret> && !std::is_copy_assignable_v<Secret>,
              "copies are made with copy()");
// Only implicit conversion is ruled out; building a Secret from a string by naming the type still
// works, as the tests do.
static_assert(!std::is_convertible_v<std::string, Secret>, "a text becomes a secret only when said so");

// std::search returns the end of the range when nothing is found, so any other result means the
// text is there. Taking plain bytes lets it inspect memory whose object is already destroyed.
bool rawHolds(const unsigned char* raw, std::size_t size, std::string_view needle) {
    return std::search(raw, raw + size, needle.begin(), needle.end()) != raw + size;
}

TEST(Secret, DestructionWipesAShortSecretHeldInPlace) {
    // The buffer belongs to the test and outlives the object built in it, so its bytes can still
    // be read after the destructor has run.
    alignas(Secret) unsigned char raw[sizeof(Secret)];
    auto* secret = new (raw) Secret("pw12345");
    // Without this the last check would prove nothing: a text stored elsewhere would be missing
    // from the buffer before the wipe as well.
    ASSERT_TRUE(rawHolds(raw, sizeof raw, "pw12345")) << "a short text lives inside the object";
    secret->~Secret();
    EXPECT_FALSE(rawHolds(raw, sizeof raw, "pw12345"));
}

TEST(Secret, AssignmentWipesTheOldValueInTheStorageItReuses) {
    Secret secret("a-rather-long-old-password-on-the-heap");
    const char* storage = secret.reveal().data();
    const std::size_t oldLength = secret.size();
    secret = Secret("short");
    // Fatal because the loop below reads through the old pointer, which is valid only while the
    // storage is still in use.
    ASSERT_EQ(secret.reveal().data(), storage) << "the storage is reused";
    EXPECT_EQ(secret.reveal(), "short");
    // The old text has 38 characters and the new one 5, so this covers indexes 5 to 37, where the
    // tail of the old password would otherwise remain.
    for (std::size_t i = secret.size(); i < oldLength; ++i) EXPECT_EQ(storage[i], 0) << i;

    // This value does not fit the old storage, so the saved pointer may no longer be valid and is
    // not read again.
    secret = Secret("a longer value than the old one, too long for the storage it had before");
    EXPECT_EQ(secret.reveal(), "a longer value than the old one, too long for the storage it had before");
}

TEST(Secret, MovesAndTakeOversLeaveNothingBehind) {
    struct Row {
        const char* name;
        std::string text;
    };
    // One text for each way of storing, since moving a short text copies bytes while moving a long
    // one can hand over the heap block.
    const Row rows[] = {{"short, kept in place", "pw12345"},
                        {"long, kept on the heap", "a-rather-long-password-on-the-heap"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Secret from(row.text);
        Secret moved(std::move(from));
        EXPECT_EQ(moved.reveal(), row.text);
        EXPECT_TRUE(from.empty());

        std::string word = row.text;
        // Address and capacity are noted before the move, because afterwards the word may point to
        // other storage.
        const char* wordBytes = word.data();
        const std::size_t wordCapacity = word.capacity();
        const Secret taken(std::move(word));
        EXPECT_EQ(taken.reveal(), row.text);
        EXPECT_TRUE(word.empty());
        if (word.data() == wordBytes) {  // the bytes were copied, the word keeps its storage
            // Checks the full capacity, not just the length of the text, so nothing may remain
            // behind the terminator either.
            EXPECT_TRUE(std::all_of(wordBytes, wordBytes + wordCapacity, [](char c) { return c == 0; }));
        }
    }
}

TEST(Secret, CopyIsExplicitAndIndependent) {
    Secret original("token");
    Secret copy = original.copy();
    // Clearing the original first would spoil the copy too if both shared storage.
    original.clear();
    EXPECT_TRUE(original.empty());
    EXPECT_EQ(copy.reveal(), "token");
    EXPECT_STREQ(copy.revealCString(), "token");
    // The cast picks the constructor that takes a C string; a null pointer there must give an
    // empty secret instead of being read.
    EXPECT_STREQ(Secret(static_cast<const char*>(nullptr)).revealCString(), "") << "no text is the empty secret";
}

TEST(Secret, Comparisons) {
    struct Row {
        const char* a;
        const char* b;
        bool equal;
    };
    // The pair "secret" and "secret2" agrees over the whole shorter text, so the length has to
    // count in the comparison.
    const Row rows[] = {
        {"secret", "secret", true}, {"secret", "secreT", false}, {"secret", "secret2", false},
        {"", "", true},             {"", "x", false},            {"Secret", "secret", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.a) + " / " + row.b);
        EXPECT_EQ(Secret(row.a) == Secret(row.b), row.equal);
        EXPECT_EQ(Secret(row.a).equals(row.b), row.equal);
    }
}

// Each row in a process of its own, which starts dumpable.
TEST(Secret, AProcessThatHasHeldOneMakesNoCoreDump) {
    struct Row {
        const char* name;
        void (*hold)();
        // The flag read back with PR_GET_DUMPABLE, which the child process passes on as its exit
        // code.
        int dumpable;
    };
    const Row rows[] = {
        {"an empty one holds nothing", [] { const Secret none(""); }, 1},
        {"a password", [] { const Secret held("pw-core"); }, 0},
        {"a text taken over", [] { const Secret held(std::string("pw-core-taken-over-and-long")); }, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The child sets the flag to 1 first, because it may inherit 0 from a parent that has
        // already held secrets. The Secret is gone again when the flag is read, so a 0 shows that
        // the protection outlasts the object.
        EXPECT_EXIT(
            {
                ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
                row.hold();
                ::_exit(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0));
            },
            ::testing::ExitedWithCode(row.dumpable), "");
    }
}

}  // namespace
}  // namespace platform
