// The per-user protection of -encrypt passwords, the masking of dumps and base64.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/protect/MemoryProtect.h"
#include "wsman/transport/Base64.h"
#include "wsman/transport/ProtectedPassword.h"
#include "wsman/transport/RequestDump.h"

namespace pelk {
namespace {

// Each test runs with HOME pointed at a new temporary folder, so the key file it creates, loosens
// or deletes is not the one of the user running the tests. The variable belongs to the whole
// process, so the old value is put back for the tests that follow.
class ProtectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vantrel-protect-XXXXXX";
        // mkdtemp replaces the X characters in place, which is why the pattern is a writable array
        // and not a pointer to a literal.
        home_ = mkdtemp(pattern);
        // getenv returns null for an unset variable, and a std::string must not be built from
        // null.
        oldHome_ = std::getenv("HOME") ? std::getenv("HOME") : "";
        setenv("HOME", home_.c_str(), 1);
    }
    void TearDown() override
    {
        setenv("HOME", oldHome_.c_str(), 1);
        std::filesystem::remove_all(home_);
    }
    std::string home_;
    std::string oldHome_;
};

TEST_F(ProtectTest, RoundTripForTheSameUser)
{
    const std::string text = platform::protectPassword("s3cret pass");
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(decryptProtectedPassword(text).reveal(), "s3cret pass");
    struct stat st {};
    ASSERT_EQ(stat(platform::protectKeyPath().c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: 0600 is read and write for the
    // owner and nothing for anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ProtectTest, FailuresGiveAnEmptyPasswordAndSayWhy)
{
    const std::string text = platform::protectPassword("pw");
    std::string tampered = text;
    // Swapping one character for another base64 letter keeps the length and the alphabet valid, so
    // the refusal has to come from the content. Choosing between A and B makes sure that the
    // character really changes.
    tampered[5] = tampered[5] == 'A' ? 'B' : 'A';
    struct Row { const char* name; std::string text; };
    for (const Row& row : {Row{"tampered block", tampered}, Row{"not base64", "***"}, Row{"empty", ""}}) {
        SCOPED_TRACE(row.name);
        // Each capture has to be ended by GetCapturedStderr before the next one starts, because
        // googletest allows only one stderr capture at a time.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(decryptProtectedPassword(row.text).empty());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Decryption failed. Error: 13\n");
    }
    // A key file that others can read is not the user's own secret any more.
    chmod(platform::protectKeyPath().c_str(), 0644);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(decryptProtectedPassword(text).empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Decryption failed. Error: 5\n");
    // Another user's key (here: a new key) cannot unprotect the text.
    std::filesystem::remove(platform::protectKeyPath());
    // The result is dropped on purpose: the call is here to create a key file in place of the
    // removed one.
    platform::protectPassword("other");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(decryptProtectedPassword(text).empty());
    // Ends the capture without comparing the message; only the empty password matters for this
    // case.
    testing::internal::GetCapturedStderr();
}

TEST(RequestDump, MasksAuthorizationCredentialsOnly)
{
    const std::string request =
        "POST /wsman HTTP/1.1\r\nHost: h\r\nauthorization: Digest username=\"u\", response=\"abc\"\r\n"
        "Content-Length: 27\r\n\r\nAuthorization: Basic in-body";
    // The header name matches in any letter case and the scheme word stays readable. The same
    // words after the blank line belong to the body and are left alone.
    EXPECT_EQ(maskAuthorization(request),
              "POST /wsman HTTP/1.1\r\nHost: h\r\nauthorization: Digest ********\r\n"
              "Content-Length: 27\r\n\r\nAuthorization: Basic in-body");
    EXPECT_EQ(maskAuthorization("A: b\r\nAuthorization: token\r\n\r\n"), "A: b\r\nAuthorization: ********\r\n\r\n");
}

TEST(RequestDump, DumpedRequestHidesCredentialsAndPasswords)
{
    const std::string request = "POST /wsman HTTP/1.1\r\nAuthorization: Basic YWRtaW46cw==\r\n\r\n"
                                "<p:Put><p:UserID>bob</p:UserID><p:UserPassword>0x0000000E4E33</p:UserPassword></p:Put>";
    EXPECT_EQ(maskDumpedMessage(request), "POST /wsman HTTP/1.1\r\nAuthorization: Basic ********\r\n\r\n"
                                          "<p:Put><p:UserID>bob</p:UserID><p:UserPassword>********</p:UserPassword></p:Put>");
}

TEST(Base64, RoundTripsAndRejectsBadText)
{
    // Lengths 0 to 3 cover each kind of final group: one byte needs two padding characters, two
    // bytes need one, three need none. The last entry passes its length because its leading NUL
    // would otherwise end the string.
    for (const std::string& bytes : std::vector<std::string>{"", "a", "ab", "abc", std::string("\0\xff\x10", 3)}) {
        SCOPED_TRACE(bytes.size());
        const auto decoded = base64Decode(base64Encode(bytes));
        EXPECT_EQ(std::string(decoded.begin(), decoded.end()), bytes);
    }
    EXPECT_EQ(base64Encode("ab"), "YWI=");
    EXPECT_TRUE(base64Decode("YWI").empty());
    EXPECT_TRUE(base64Decode("Y!I=").empty());
}

// A -encrypt value is the user's text: padding beyond the two a block can
// carry, or inside the text, makes it invalid, never a negative length.
TEST(Base64, PaddingOnlyAtTheEndAndAtMostTwo)
{
    struct PaddingCase {
        const char* text;
        const char* bytes;  // nullptr: refused
    };
    // Length alone does not decide these cases: "YWJjZA======" has 12 characters, a multiple of
    // four, yet carries six padding characters.
    const PaddingCase cases[] = {
        {.text = "YWI=", .bytes = "ab"},
        {.text = "YQ==", .bytes = "a"},
        {.text = "====", .bytes = nullptr},
        {.text = "Y===", .bytes = nullptr},
        {.text = "@===============", .bytes = nullptr},
        {.text = "YWJjZA======", .bytes = nullptr},
        {.text = "YQ==YQ==", .bytes = nullptr},
        {.text = "YW=j", .bytes = nullptr},
    };
    for (const PaddingCase& row : cases) {
        SCOPED_TRACE(row.text);
        std::vector<unsigned char> decoded;
        // The vector is declared outside the macro because the macro runs its statement in a block
        // of its own.
        ASSERT_NO_THROW(decoded = base64Decode(row.text));
        if (row.bytes == nullptr) {
            EXPECT_TRUE(decoded.empty());
        } else {
            EXPECT_EQ(std::string(decoded.begin(), decoded.end()), row.bytes);
        }
    }
}

}  // namespace
}  // namespace pelk
