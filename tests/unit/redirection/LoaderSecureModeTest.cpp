// Whether a program's loader runs in secure mode, and whether the program
// runs with ids other than its starter's, by the kernel's rule for the
// program's set-id bits and who starts it; and the library search that
// follows it where no trial start shows what the loader maps. Set-id files of
// another user need root to make: the rows that need them skip otherwise.
#include "redirection/LoaderSecureMode.h"

#include "ElfFiles.h"
#include "redirection/ProgramLibraries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <sys/prctl.h>
#include <sys/xattr.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantrel {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

fs::path secureFolder(const std::string& name)
{
    const fs::path folder = fs::path(::testing::TempDir()) / ("secure-mode-" + std::to_string(::getpid())) / name;
    fs::create_directories(folder);
    return folder;
}

// Whether set-id files of another user can be made and would count here.
std::string whyNoSetIdFiles(const fs::path& folder)
{
    if (::geteuid() != 0) return "only root makes a file of another user";
    struct statvfs mount{};
    if (::statvfs(folder.c_str(), &mount) != 0 || (mount.f_flag & ST_NOSUID) != 0) {
        return "the temporary folder's mount ignores set-id bits";
    }
    return {};
}

// `bytes` as a program of `owner`:`group` with `mode` (chmod after chown,
// which clears set-id bits).
fs::path program(const fs::path& path, const std::string& bytes, uid_t owner, gid_t group, mode_t mode)
{
    elffiles::write(path, bytes);
    if (::chown(path.c_str(), owner, group) != 0 || ::chmod(path.c_str(), mode) != 0) ADD_FAILURE() << path;
    return path;
}

TEST(LoaderSecureModeTest, SetIdBitsThatChangeWhoRunsItMakeItSecure)
{
    const fs::path folder = secureFolder("modes");
    if (const std::string why = whyNoSetIdFiles(folder); !why.empty()) GTEST_SKIP() << why;
    const std::string bytes = elffiles::needing({"libc.so.6"});
    struct Row {
        const char* name;
        uid_t owner;
        gid_t group;
        mode_t mode;
        LoaderMode expected;
        IdChange ids;
    };
    const Row rows[] = {
        {"no set-id bit", kNobody, kNobody, 0755, LoaderMode::Normal, IdChange::None},
        {"set-user-ID of another user", kNobody, 0, 04755, LoaderMode::Secure, IdChange::Changes},
        {"set-user-ID of our own user", 0, 0, 04755, LoaderMode::Normal, IdChange::None},
        {"set-group-ID of another group", 0, kNobody, 02755, LoaderMode::Secure, IdChange::Changes},
        // Without group execute the bit marks mandatory locking, not an id.
        {"set-group-ID bit without group execute", 0, kNobody, 02745, LoaderMode::Normal, IdChange::None},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path file = program(folder / "program", bytes, row.owner, row.group, row.mode);
        EXPECT_EQ(loaderModeOf(file.string()), row.expected);
        EXPECT_EQ(idChangeOf(file.string()), row.ids);
    }
    EXPECT_EQ(loaderModeOf((folder / "missing").string()), LoaderMode::Unknown);
    EXPECT_EQ(idChangeOf((folder / "missing").string()), IdChange::Unknown);
    // A process that may gain no privileges starts a set-id program as itself.
    const fs::path setUser = program(folder / "set-user", bytes, kNobody, 0, 04755);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::_exit(::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && loaderModeOf(setUser.string()) == LoaderMode::Normal &&
                        idChangeOf(setUser.string()) == IdChange::None
                    ? 0
                    : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Run as an ordinary user (nobody), a program owned by root with its
// set-user-ID bit, or one with file capabilities, runs in secure mode; a
// plain one does not. Root's own capabilities are whole: a capability file
// changes nothing for root.
TEST(LoaderSecureModeTest, ForAnOrdinaryUserSetIdAndCapabilitiesMakeItSecure)
{
    const fs::path folder = secureFolder("ordinary");
    if (const std::string why = whyNoSetIdFiles(folder); !why.empty()) GTEST_SKIP() << why;
    const std::string bytes = elffiles::needing({"libc.so.6"});
    const fs::path plain = program(folder / "plain", bytes, 0, 0, 0755);
    const fs::path setUser = program(folder / "set-user", bytes, 0, 0, 04755);
    const fs::path capable = program(folder / "capable", bytes, 0, 0, 0755);
    // struct vfs_cap_data, revision 2, effective: CAP_NET_BIND_SERVICE permitted.
    const std::uint32_t capabilities[5] = {0x02000001, 1u << 10, 0, 0, 0};
    if (::setxattr(capable.c_str(), "security.capability", capabilities, sizeof capabilities, 0) != 0) {
        GTEST_SKIP() << "no file capabilities here: " << std::strerror(errno);
    }
    EXPECT_EQ(loaderModeOf(capable.string()), LoaderMode::Normal) << "as root";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool ordinary = ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
        // Capabilities change no id: the loader is secure, the ids stay.
        ::_exit(ordinary && loaderModeOf(plain.string()) == LoaderMode::Normal &&
                        loaderModeOf(setUser.string()) == LoaderMode::Secure &&
                        loaderModeOf(capable.string()) == LoaderMode::Secure &&
                        idChangeOf(setUser.string()) == IdChange::Changes &&
                        idChangeOf(capable.string()) == IdChange::None
                    ? 0
                    : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Sets one variable for a scope.
class LibraryPath {
public:
    explicit LibraryPath(const std::string& value)
    {
        const char* old = std::getenv("LD_LIBRARY_PATH");
        if (old != nullptr) saved_ = old;
        had_ = old != nullptr;
        ::setenv("LD_LIBRARY_PATH", value.c_str(), 1);
    }
    ~LibraryPath()
    {
        if (had_) {
            ::setenv("LD_LIBRARY_PATH", saved_.c_str(), 1);
        } else {
            ::unsetenv("LD_LIBRARY_PATH");
        }
    }
    LibraryPath(const LibraryPath&) = delete;
    LibraryPath& operator=(const LibraryPath&) = delete;

private:
    std::string saved_;
    bool had_ = false;
};

// A program whose RUNPATH is its own folder, where someone put a libX11.so.6,
// with another in LD_LIBRARY_PATH: run in secure mode its loader takes
// neither, and neither does the reading; a library's own leading $ORIGIN
// still counts there, as the loader's does.
TEST(LoaderSecureModeTest, ASecureProgramsLibrariesComeFromNoFolderOfItsOwnOrTheVariable)
{
    const fs::path folder = secureFolder("planted");
    if (const std::string why = whyNoSetIdFiles(folder); !why.empty()) GTEST_SKIP() << why;
    if (!fs::exists("/lib/x86_64-linux-gnu/libX11.so.6") && !fs::exists("/usr/lib/x86_64-linux-gnu/libX11.so.6")) {
        GTEST_SKIP() << "libX11 is not installed";
    }
    const fs::path variable = secureFolder("planted-variable");
    const fs::path bundle = secureFolder("bundle");
    const std::string planted = elffiles::needing({});
    elffiles::write(folder / "libX11.so.6", planted);
    elffiles::write(variable / "libX11.so.6", planted);
    // An absolute RUNPATH to a library whose own RUNPATH is $ORIGIN/sub.
    fs::create_directories(bundle / "sub");
    elffiles::write(bundle / "libbundle.so", elffiles::needing({"libinner.so"}, "$ORIGIN/sub"));
    elffiles::write(bundle / "sub" / "libinner.so", planted);
    const std::string bytes = elffiles::needing({"libX11.so.6", "libbundle.so"}, "$ORIGIN:" + bundle.string());
    struct Row {
        const char* name;
        mode_t mode;
        const char* variable;
        std::string x11;
    };
    const Row rows[] = {
        {"plain: its own folder", 0755, nullptr, (folder / "libX11.so.6").string()},
        {"plain: the variable first", 0755, "set", (variable / "libX11.so.6").string()},
        {"set-user-ID: the system's", 04755, "set", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path file = program(folder / "terminal", bytes, kNobody, kNobody, row.mode);
        const LibraryPath path(row.variable != nullptr ? variable.string() : "");
        const std::vector<std::string> libraries = readProgramLibraries(file.string()).libraries;
        ASSERT_GE(libraries.size(), 3u);
        if (row.x11.empty()) {
            EXPECT_TRUE(libraries[0].rfind("/lib", 0) == 0 || libraries[0].rfind("/usr/lib", 0) == 0) << libraries[0];
            EXPECT_EQ(fs::path(libraries[0]).filename(), "libX11.so.6");
        } else {
            EXPECT_EQ(libraries[0], row.x11);
        }
        EXPECT_EQ(libraries[1], (bundle / "libbundle.so").string());
        EXPECT_NE(std::find(libraries.begin(), libraries.end(), (bundle / "sub" / "libinner.so").string()),
                  libraries.end());
    }
}

}  // namespace
}  // namespace vantrel
