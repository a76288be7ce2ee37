// The one-time password's file: readable by its owner only, holding exactly
// the password, gone with the object; a TMPDIR that cannot hold it named with
// why, before any password is known; and in a TMPDIR another user owns,
// where that user renames our folder and puts one of theirs in its place,
// neither the wipe nor a signal's removal reaches what they put there.
#include "redirection/PasswordFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantrel {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PasswordFileTest, OwnerOnlyAndRemovedAfterUse)
{
    fs::path file;
    fs::path folder;
    {
        PasswordFile password;
        file = password.path();
        ASSERT_FALSE(file.empty()) << password.refusal();
        ASSERT_TRUE(password.write(platform::Secret("otp-Zk4")));
        folder = file.parent_path();
        EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
        EXPECT_EQ(contents(file), "otp-Zk4");
    }
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(folder));
}

// TMPDIR set for the scope, as it was after.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& folder)
    {
        if (const char* value = std::getenv("TMPDIR")) saved_ = value;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TemporaryFolder() { saved_ ? ::setenv("TMPDIR", saved_->c_str(), 1) : ::unsetenv("TMPDIR"); }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

private:
    std::optional<std::string> saved_;
};

TEST(PasswordFileTest, ATemporaryFolderThatCannotHoldItIsNamedWithWhy)
{
    const fs::path base = ::testing::TempDir() + "password-file-places";
    fs::create_directories(base);
    const fs::path aFile = base / "a-file";
    std::ofstream(aFile) << "not a folder";
    struct Row {
        const char* name;
        const char* tmpdir;  // null: unset
        std::string refusal;
    };
    const Row rows[] = {
        {"missing", "/nonexistent/tmp",
         "TMPDIR /nonexistent/tmp cannot hold the password file: it cannot be opened as a folder: No such file or "
         "directory"},
        {"a file", aFile.c_str(),
         "TMPDIR " + aFile.string() + " cannot hold the password file: it cannot be opened as a folder: Not a "
         "directory"},
        {"unset", nullptr, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TemporaryFolder tmp(row.tmpdir != nullptr ? row.tmpdir : "");
        if (row.tmpdir == nullptr) ::unsetenv("TMPDIR");
        PasswordFile password;
        EXPECT_EQ(password.refusal(), row.refusal);
        EXPECT_EQ(password.path().empty(), !row.refusal.empty());
        if (row.tmpdir == nullptr) {
            EXPECT_EQ(password.path().parent_path().parent_path(), "/tmp");
        }
        // Nothing to write into: the password is refused, never written elsewhere.
        EXPECT_EQ(password.write(platform::Secret("otp-Qw2")), row.refusal.empty());
    }
    fs::remove_all(base);
}

// Another user's folder (not sticky, theirs to rename in) as TMPDIR, and a
// file of ours beside it that their link will name.
struct HostileTemporaryFolder {
    static constexpr uid_t kTheirs = 65534;
    fs::path base;
    fs::path theirs;
    fs::path ours;

    HostileTemporaryFolder()
    {
        std::string pattern = ::testing::TempDir() + "password-file-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) return;
        base = pattern;
        fs::permissions(base, fs::perms(0755));
        theirs = base / "theirs";
        ours = base / "ours.txt";
        std::ofstream(ours) << "a file of ours";
        fs::create_directory(theirs);
        if (::chown(theirs.c_str(), kTheirs, kTheirs) != 0) theirs.clear();
    }
    ~HostileTemporaryFolder()
    {
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }

    // As that user: our folder renamed away, and a folder of theirs under
    // its name whose `password` is a link to our file. True when done.
    bool swap(const fs::path& ourFolder) const
    {
        const pid_t helper = ::fork();
        if (helper == 0) {
            if (::setgid(kTheirs) != 0 || ::setuid(kTheirs) != 0) ::_exit(2);
            const fs::path moved = theirs / "moved";
            if (::rename(ourFolder.c_str(), moved.c_str()) != 0 || ::mkdir(ourFolder.c_str(), 0755) != 0 ||
                ::symlink(ours.c_str(), (ourFolder / "password").c_str()) != 0) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        int status = 0;
        return helper > 0 && ::waitpid(helper, &status, 0) == helper && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    }
};

TEST(PasswordFileTest, AnotherUsersRenameInTheirTemporaryFolderNeverRedirectsTheWipeOrTheRemoval)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    struct Row {
        const char* name;
        // Ended by this signal while the file is held, else by its owner.
        int signal;
    };
    const Row rows[] = {
        {"its owner removes it", 0},
        {"a signal ends the process first", SIGTERM},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const HostileTemporaryFolder folder;
        ASSERT_FALSE(folder.theirs.empty());
        // False when the other user's part could not be played.
        const auto session = [&folder, &row] {
            const TemporaryFolder tmp(folder.theirs.string());
            std::optional<PasswordFile> password(std::in_place);
            if (!password->write(platform::Secret("otp-Rn8")) || !folder.swap(password->path().parent_path())) {
                return false;
            }
            if (row.signal != 0) std::raise(row.signal);
            password.reset();
            return true;
        };
        if (row.signal == 0) {
            ASSERT_TRUE(session());
        } else {
            EXPECT_EXIT({ std::_Exit(session() ? 0 : 3); }, ::testing::KilledBySignal(row.signal), "");
        }
        EXPECT_EQ(contents(folder.ours), "a file of ours");
        // No password left in our renamed folder; their link left as it was.
        int links = 0;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder.theirs)) {
            if (entry.path().filename() != "password") continue;
            EXPECT_TRUE(entry.is_symlink()) << entry.path();
            ++links;
        }
        EXPECT_EQ(links, 1);
    }
}

}  // namespace
}  // namespace vantrel
