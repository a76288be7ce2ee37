// Passwords and lock tokens masked in logged command words, and permission words of the role target.
#include "core/SecretWords.h"
#include "commands/system/RoleTarget.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// Two table-driven tests of helpers that work on single command words. maskSecretWords takes a
// command's words and gives them back with the secret ones replaced by kSecretMask, and
// parsePermissionWord splits an "activity,qualifier" word into a RolePrivilegeEntry. The rows run
// under SCOPED_TRACE, so a failed expectation names its row.
TEST(AccountWordsTest, PasswordsAreMaskedWherever)
{
    struct Row {
        const char* name;
        std::vector<std::string> words;
        std::vector<std::string> masked;
    };
    // Which word is secret depends on the command: "user add" hides the fourth word and keeps
    // "org" behind it, while "SetAttribute" hides all that follows the attribute's name.
    const std::vector<Row> rows = {
        {"changepassword", {"changepassword", "s3cret"}, {"changepassword", kSecretMask}},
        {"user add", {"user", "add", "bob", "s3cret", "org"}, {"user", "add", "bob", kSecretMask, "org"}},
        {"wipedisk in any case", {"WipeDisk", "enable", "s3cret"}, {"WipeDisk", "enable", kSecretMask}},
        {"every BIOS attribute value", {"SetAttribute", "AdminPassword", "a", "b"},
         {"SetAttribute", "AdminPassword", kSecretMask, kSecretMask}},
        {"opaque data unlock token", {"lock", "false", "0a1b"}, {"lock", "false", kSecretMask}},
        {"opaque data read token", {"read", "0", "5", "0a1b"}, {"read", "0", "5", kSecretMask}},
        {"opaque data write token", {"write", "0", "hello", "0a1b", "truncate"},
         {"write", "0", "hello", kSecretMask, "truncate"}},
        {"opaque data write without token", {"write", "0", "hello", "truncate"}, {"write", "0", "hello", "truncate"}},
        {"nothing secret", {"show"}, {"show"}},
        {"password word missing", {"changepassword"}, {"changepassword"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(maskSecretWords(row.words), row.masked);
    }
    // A space precedes each quoted word, the first one too.
    EXPECT_EQ(quotedWordsForLog({"changepassword", "s3cret"}), " 'changepassword' '********'");
}

TEST(AccountWordsTest, PermissionWords)
{
    struct Row {
        const char* word;
        PermissionWordError error;
        std::int32_t activity;
        const char* qualifier;
    };
    // Only the first comma splits, so "other,a,b" gives activity 1 and qualifier "a,b". Activity
    // names are case sensitive, and nothing behind the comma counts as a missing qualifier.
    const std::vector<Row> rows = {
        {"read,CIM_Account", PermissionWordError::none, 5, "CIM_Account"},
        {"other,a,b", PermissionWordError::none, 1, "a,b"},
        {"Read,CIM_Account", PermissionWordError::invalidActivity, 0, ""},
        {"read", PermissionWordError::qualifierMissing, 0, ""},
        {"read,", PermissionWordError::qualifierMissing, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.word);
        pelk::RolePrivilegeEntry entry;
        EXPECT_EQ(parsePermissionWord(row.word, entry), row.error);
        // What a failed parse leaves in the entry is not checked.
        if (row.error == PermissionWordError::none) {
            EXPECT_EQ(entry.activity, row.activity);
            EXPECT_EQ(entry.qualifier, row.qualifier);
            EXPECT_EQ(entry.qualifierFormat, 2);
        }
    }
}

}  // namespace
}  // namespace vantrel
