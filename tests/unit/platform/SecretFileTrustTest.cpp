// The rule for files that hold a private key: who may write, read and own them.
#include "platform/SecretFileTrust.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace platform {
namespace {

using Verdict = SecretFileTrust::Verdict;

// Checks judgeSecretFile in its two forms. The one with four arguments decides from a given mode,
// owner and user, so the table can cover owners and modes without creating files; the one that
// takes only a path looks at the real file, and the later tests use it on temporary files and
// folders. The answer is a verdict with a reason text, which is empty for a trusted file.
TEST(SecretFileTrustTest, JudgesModeAndOwner) {
    // A fixed user id, so the results do not depend on who runs the tests.
    constexpr uid_t me = 1000;
    struct Case {
        const char* name;
        mode_t mode;
        // The user and root are accepted as owners. Anyone else is refused even with mode 0600,
        // because an owner can change the file at will.
        uid_t owner;
        // Write access for others outweighs read access: 0666 allows both and is Refused with the
        // message about writing, while 0644 and 0640 allow only reading and get the milder
        // ReadableByOthers.
        Verdict verdict;
        const char* reason;
    };
    const Case cases[] = {
        {.name = "owner only", .mode = 0600, .owner = me, .verdict = Verdict::Trusted, .reason = ""},
        {.name = "read-only for the owner", .mode = 0400, .owner = me, .verdict = Verdict::Trusted, .reason = ""},
        {.name = "root's", .mode = 0600, .owner = 0, .verdict = Verdict::Trusted, .reason = ""},
        {.name = "readable by all", .mode = 0644, .owner = me, .verdict = Verdict::ReadableByOthers,
         .reason = "/c/cert.pem holds a private key and may be read by group or others (mode 0644): chmod 600 it"},
        {.name = "readable by the group", .mode = 0640, .owner = me, .verdict = Verdict::ReadableByOthers,
         .reason = "/c/cert.pem holds a private key and may be read by group or others (mode 0640): chmod 600 it"},
        {.name = "writable by all", .mode = 0666, .owner = me, .verdict = Verdict::Refused,
         .reason = "/c/cert.pem holds a private key and may be written by group or others (mode 0666); it is not "
                   "used: chmod 600 it"},
        {.name = "writable by the group only", .mode = 0620, .owner = me, .verdict = Verdict::Refused,
         .reason = "/c/cert.pem holds a private key and may be written by group or others (mode 0620); it is not "
                   "used: chmod 600 it"},
        {.name = "everything for everyone", .mode = 0777, .owner = me, .verdict = Verdict::Refused,
         .reason = "/c/cert.pem holds a private key and may be written by group or others (mode 0777); it is not "
                   "used: chmod 600 it"},
        {.name = "another user's", .mode = 0600, .owner = 1001, .verdict = Verdict::Refused,
         .reason = "/c/cert.pem holds a private key and is owned by another user (uid 1001); it is not used"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The table holds permission bits only; S_IFREG adds the file type, without which the mode
        // would not describe a regular file.
        const SecretFileTrust trust = judgeSecretFile("/c/cert.pem", S_IFREG | row.mode, row.owner, me);
        EXPECT_EQ(trust.verdict, row.verdict);
        EXPECT_EQ(trust.reason, row.reason);
    }
}

TEST(SecretFileTrustTest, ExaminesTheFileItself) {
    // Must be a writable array, because mkstemp replaces the X characters with the name it chose.
    char path[] = "/tmp/secret-trust-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_EQ(::chmod(path, 0600), 0);
    EXPECT_EQ(judgeSecretFile(path).verdict, Verdict::Trusted);
    // The same path is judged again after the change, so the verdict has to come from the file's
    // present state.
    ASSERT_EQ(::chmod(path, 0666), 0);
    EXPECT_EQ(judgeSecretFile(path).verdict, Verdict::Refused);
    std::remove(path);
    // The file is gone by now: a path that cannot be examined is refused, not trusted.
    EXPECT_EQ(judgeSecretFile(path).verdict, Verdict::Refused);
}

// A key its reader cannot read is refused before it is needed; only the
// system says so (root reads a file of mode 0200, but not a sysfs file that
// serves writes only).
TEST(SecretFileTrustTest, RefusesAFileThatCannotBeRead) {
    char made[] = "/tmp/secret-trust-XXXXXX";
    const int fd = ::mkstemp(made);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // Mode 0200 gives group and others nothing and the owner is right, so the mode and owner rules
    // find no fault; only the missing read access can cause the refusal.
    ASSERT_EQ(::chmod(made, 0200), 0);
    const std::string path = ::geteuid() == 0 ? "/sys/bus/pci/rescan" : made;
    struct stat info {};
    // Goes on only if the chosen file exists with exactly mode 0200. The sysfs file may be absent,
    // for example in a container, and then the test is skipped.
    if (::stat(path.c_str(), &info) != 0 || (info.st_mode & 07777) != 0200) {
        std::remove(made);
        GTEST_SKIP() << "no file this user may not read";
    }
    const SecretFileTrust trust = judgeSecretFile(path);
    // Removed before the checks, which need only the stored result, so the file is gone however
    // they turn out.
    std::remove(made);
    EXPECT_EQ(trust.verdict, Verdict::Refused);
    EXPECT_EQ(trust.reason, path + " holds a private key but cannot be read: Permission denied");
}

// Owner and permissions are fine in each case here, so the refusal can come only from the file
// type.
TEST(SecretFileTrustTest, RefusesWhatIsNoRegularFile) {
    constexpr uid_t me = 1000;
    const SecretFileTrust folder = judgeSecretFile("/c/KVMSSHKey", S_IFDIR | 0700, me, me);
    EXPECT_EQ(folder.verdict, Verdict::Refused);
    EXPECT_EQ(folder.reason, "/c/KVMSSHKey should hold a private key but is not a regular file (it is a folder); "
                             "it is not used");
    EXPECT_EQ(judgeSecretFile("/c/KVMSSHKey", S_IFIFO | 0600, me, me).verdict, Verdict::Refused);
    char path[] = "/tmp/secret-trust-XXXXXX";
    // mkdtemp creates the folder with mode 0700 for the calling user, the same situation as the
    // first case but read from the disk.
    ASSERT_NE(::mkdtemp(path), nullptr);
    EXPECT_EQ(judgeSecretFile(path).verdict, Verdict::Refused) << "a real folder, mode 0700";
    ::rmdir(path);
}

}  // namespace
}  // namespace platform
