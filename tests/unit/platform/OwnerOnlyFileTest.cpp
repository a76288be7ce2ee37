// Result, dump and log files: created and narrowed to their owner, never
// another user's node in a folder others may add to, and never reached through
// a link someone planted in their place.
#include "platform/OwnerOnlyFile.h"

#include "platform/SharedStreams.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

namespace platform {
namespace {

enum class Kind { none, file, pipe, linkToFile, linkToNothing, linkToPipe };

constexpr const char* kVictimText = "a file of the user's that nobody asked us to touch";

std::string contentOf(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class OwnerOnlyFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/owner-only-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        path = folder + "/out.json";
        victim = folder + "/victim.txt";
        fifo = folder + "/fifo";
        oldMask = ::umask(022);
    }
    void TearDown() override {
        ::umask(oldMask);
        closeReader();
        std::filesystem::remove_all(folder);
    }

    // Makes `path` what `kind` says; a pipe (or a link's pipe) gets a reader
    // so that opening it to write does not wait.
    void make(Kind kind, mode_t mode) {
        switch (kind) {
        case Kind::none: return;
        case Kind::file:
            std::ofstream(path) << "an older and longer text";
            ASSERT_EQ(::chmod(path.c_str(), mode), 0);
            return;
        case Kind::pipe: makePipe(path, mode); return;
        case Kind::linkToFile:
            std::ofstream(victim) << kVictimText;
            ASSERT_EQ(::chmod(victim.c_str(), mode), 0);
            ASSERT_EQ(::symlink(victim.c_str(), path.c_str()), 0);
            return;
        case Kind::linkToNothing: ASSERT_EQ(::symlink(victim.c_str(), path.c_str()), 0); return;
        case Kind::linkToPipe:
            makePipe(fifo, mode);
            ASSERT_EQ(::symlink(fifo.c_str(), path.c_str()), 0);
            return;
        }
    }
    void makePipe(const std::string& name, mode_t mode) {
        ASSERT_EQ(::mkfifo(name.c_str(), mode), 0);
        ASSERT_EQ(::chmod(name.c_str(), mode), 0);
        reader = ::open(name.c_str(), O_RDONLY | O_NONBLOCK);
    }
    std::string fromPipe() {
        char buffer[256];
        const ssize_t got = ::read(reader, buffer, sizeof buffer);
        return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
    }
    void closeReader() {
        if (reader >= 0) ::close(reader);
        reader = -1;
    }
    void clear() {
        closeReader();
        for (const std::string& name : {path, victim, fifo}) std::remove(name.c_str());
    }

    static mode_t modeOf(const std::string& name) {
        struct stat status {};
        EXPECT_EQ(::stat(name.c_str(), &status), 0) << name;
        return status.st_mode & 07777;
    }

    std::string folder;
    std::string path;
    std::string victim;
    std::string fifo;
    mode_t oldMask = 0;
    int reader = -1;
};

struct Row {
    const char* name;
    Kind kind;
    mode_t before;
    // The mode of what the name leads to afterwards; for appending, 0 when
    // the name was refused.
    mode_t after;
};

bool piped(Kind kind) { return kind == Kind::pipe; }
bool planted(Kind kind) { return kind == Kind::linkToFile || kind == Kind::linkToNothing || kind == Kind::linkToPipe; }

// What both writers do with each kind of name.
const Row kRows[] = {
    {.name = "created", .kind = Kind::none, .before = 0, .after = 0600},
    {.name = "readable by all", .kind = Kind::file, .before = 0644, .after = 0600},
    {.name = "owner bits stay", .kind = Kind::file, .before = 0750, .after = 0700},
    {.name = "already owner-only", .kind = Kind::file, .before = 0600, .after = 0600},
    {.name = "a pipe is shared on purpose", .kind = Kind::pipe, .before = 0644, .after = 0644},
    {.name = "a link to a pipe is not followed", .kind = Kind::linkToPipe, .before = 0644, .after = 0},
    {.name = "a link to a file", .kind = Kind::linkToFile, .before = 0644, .after = 0},
    {.name = "a link to nothing", .kind = Kind::linkToNothing, .before = 0, .after = 0},
};

// The file a planted link led to (or the lack of one) is as it was; a pipe it
// led to got nothing.
void expectVictimUntouched(const Row& row, const std::string& victim, const std::function<std::string()>& fromPipe) {
    if (row.kind == Kind::linkToPipe) {
        EXPECT_EQ(fromPipe(), "");
    }
    if (row.kind == Kind::linkToFile) {
        EXPECT_EQ(contentOf(victim), kVictimText);
        struct stat status {};
        EXPECT_EQ(::stat(victim.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, row.before);
    }
    struct stat status {};
    EXPECT_FALSE(row.kind == Kind::linkToNothing && ::lstat(victim.c_str(), &status) == 0)
        << "nothing made where the link points";
}

TEST_F(OwnerOnlyFileTest, WritingReplacesTheFileOrALinkAndFeedsAPipe) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        make(row.kind, row.before);
        EXPECT_EQ(writeOwnerOnlyFile(path.c_str(), "{}"), 0);
        EXPECT_EQ(piped(row.kind) ? fromPipe() : contentOf(path), "{}");
        if (planted(row.kind)) {
            struct stat status {};
            ASSERT_EQ(::lstat(path.c_str(), &status), 0);
            EXPECT_TRUE(S_ISREG(status.st_mode)) << "the link itself was replaced";
            EXPECT_EQ(status.st_mode & 07777, 0600u);
            expectVictimUntouched(row, victim, [this] { return fromPipe(); });
        } else {
            EXPECT_EQ(modeOf(path), row.after);
        }
        clear();
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 0) << "no temporary file left";
}

TEST_F(OwnerOnlyFileTest, AppendingExtendsTheFileOrFeedsAPipeAndRefusesALink) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        make(row.kind, row.before);
        const std::string before = row.kind == Kind::file ? contentOf(path) : "";
        errno = 0;
        {
            const OwnedFile file(openOwnerOnlyForAppend(path.c_str()));
            EXPECT_EQ(static_cast<bool>(file), row.after != 0);
            if (file) {
                std::fputs("{}", file.get());
            } else {
                EXPECT_NE(errno, 0) << "a refusal says why";
            }
        }
        if (row.after == 0) {
            expectVictimUntouched(row, victim, [this] { return fromPipe(); });
        } else {
            EXPECT_EQ(modeOf(path), row.after);
            EXPECT_EQ(piped(row.kind) ? fromPipe() : contentOf(path), before + "{}");
        }
        clear();
    }
}

// Names that are not a plain file of ours. A device is used as it is, a pipe
// without a reader is refused at once (nothing waits for one), and a folder,
// another user's file or a second name of a file is refused and left as it
// was: a run never removes or writes into what it did not make.
TEST_F(OwnerOnlyFileTest, OtherNamesAreUsedAsTheyAreOrRefusedAndLeftInPlace) {
    struct Case {
        const char* name;
        std::function<bool()> make;  // false: cannot be made here
        int appended;
        int written;
        int cleared;
        bool shared;
    };
    const auto file = [](const std::string& name, mode_t mode) {
        std::ofstream(name) << kVictimText;
        return ::chmod(name.c_str(), mode) == 0;
    };
    const bool root = ::geteuid() == 0;
    const Case cases[] = {
        {"a folder", [&] { return ::mkdir(path.c_str(), 0700) == 0; }, EISDIR, EISDIR, EISDIR, false},
        // A link is never followed: a whole text replaces it.
        {"a link to a folder",
         [&] { return ::mkdir(victim.c_str(), 0700) == 0 && ::symlink(victim.c_str(), path.c_str()) == 0; }, ELOOP,
         0, ELOOP, false},
        {"a pipe without a reader", [&] { return ::mkfifo(path.c_str(), 0600) == 0; }, ENXIO, ENXIO, 0, true},
        {"a character device",
         [&] { return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }, 0, 0, 0, true},
        // Replaced as a whole: the other name keeps what it held.
        {"a second name of a file of ours",
         [&] { return file(victim, 0600) && ::link(victim.c_str(), path.c_str()) == 0; }, EMLINK, 0, 0, false},
        // As root a whole text still replaces it by a file of our own.
        {"another user's file",
         [&] { return root && file(path, 0666) && ::chown(path.c_str(), 65534, 65534) == 0; }, EPERM, 0, 0, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        if (!row.make()) {
            std::cout << "skipped: " << row.name << " cannot be made here (mknod and chown need root)\n";
            clear();
            std::filesystem::remove_all(path);
            std::filesystem::remove_all(victim);
            continue;
        }
        clear();
        std::filesystem::remove_all(victim);
        const auto remake = [&] {
            std::filesystem::remove_all(path);
            std::filesystem::remove_all(victim);
            ASSERT_TRUE(row.make());
        };
        const auto expectLeftInPlace = [&](mode_t type) {
            struct stat status {};
            ASSERT_EQ(::lstat(path.c_str(), &status), 0) << "the name is still there";
            EXPECT_EQ(status.st_mode & S_IFMT, type);
            if (std::filesystem::is_regular_file(victim)) {
                EXPECT_EQ(contentOf(victim), kVictimText);
            }
        };
        remake();
        struct stat before {};
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);
        const mode_t type = before.st_mode & S_IFMT;
        errno = 0;
        {
            const OwnedFile appended(openOwnerOnlyForAppend(path.c_str()));
            EXPECT_EQ(appended ? 0 : errno, row.appended);
        }
        expectLeftInPlace(type);
        remake();
        EXPECT_EQ(writeOwnerOnlyFile(path.c_str(), "{}"), row.written);
        if (row.written != 0 || row.shared) expectLeftInPlace(type);
        remake();
        bool shared = false;
        EXPECT_EQ(clearForFreshRecords(path.c_str(), shared), row.cleared);
        EXPECT_EQ(shared, row.shared);
        if (row.cleared != 0 || row.shared) expectLeftInPlace(type);
        std::filesystem::remove_all(path);
        std::filesystem::remove_all(victim);
    }
}

// /dev/stdout, /dev/fd/N and /proc/self/fd/N name the descriptors the process
// was started with (the integration tests write through them, as a shell
// opened them). One the process opened itself (its log, its dump) is no
// caller's to name: every writer refuses it, and nothing reaches it.
TEST_F(OwnerOnlyFileTest, NamesOfDescriptorsWeOpenedOurselvesAreRefused) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
    reader = ends[0];
    std::ofstream(victim) << "first line\n";
    const int appending = ::open(victim.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(appending, 0);
    for (const int fd : {ends[1], appending}) {
        const std::string number = std::to_string(fd);
        for (const std::string& name : {"/dev/fd/" + number, "/proc/self/fd/" + number,
                                        "/proc/" + std::to_string(::getpid()) + "/fd/" + number}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(writeOwnerOnlyFile(name.c_str(), "{}"), EBADF);
            errno = 0;
            EXPECT_EQ(openOwnerOnlyForAppend(name.c_str()), nullptr);
            EXPECT_EQ(errno, EBADF);
            bool shared = false;
            EXPECT_EQ(clearForFreshRecords(name.c_str(), shared), 0);
            EXPECT_TRUE(shared) << "opened as it is, which then fails";
            EXPECT_TRUE(takesTextOnce(name.c_str()));
        }
    }
    EXPECT_EQ(fromPipe(), "");
    EXPECT_EQ(contentOf(victim), "first line\n");
    EXPECT_EQ(writeOwnerOnlyFile("/dev/fd/987", "{}"), EBADF) << "a descriptor we do not hold";
    // A descriptor we were given, its number taken over since by one of ours.
    const int given = ::dup(STDIN_FILENO);
    ASSERT_GE(given, 0);
    ASSERT_EQ(::dup2(ends[1], STDIN_FILENO), STDIN_FILENO);
    EXPECT_EQ(writeOwnerOnlyFile("/dev/stdin", "{}"), EBADF);
    EXPECT_EQ(writeOwnerOnlyFile("/dev/fd/0", "{}"), EBADF);
    ASSERT_EQ(::dup2(given, STDIN_FILENO), STDIN_FILENO);
    ::close(given);
    EXPECT_EQ(fromPipe(), "");
    // A link planted to a descriptor's name is no name of it: never followed.
    const std::string file = "/proc/self/fd/" + std::to_string(appending);
    ASSERT_EQ(::symlink(file.c_str(), path.c_str()), 0);
    EXPECT_EQ(openOwnerOnlyForAppend(path.c_str()), nullptr);
    EXPECT_EQ(writeOwnerOnlyFile(path.c_str(), "{}"), 0);
    EXPECT_EQ(contentOf(path), "{}");
    EXPECT_EQ(contentOf(victim), "first line\n");
    ::close(appending);
    ::close(ends[1]);
}

// A FIFO or a device another user put in a folder others may add to (its
// group or everyone may write to it, sticky or not): not written, not even
// opened, and left in place; the same node of our own there, or another
// user's in a folder only its owner may add to, is fed as it is.
TEST_F(OwnerOnlyFileTest, AnotherUsersNodeInAFolderOthersAddToIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a node to another user needs root";
    const uid_t other = 65534;
    struct Case {
        const char* name;
        mode_t folderMode;
        bool theirs;
        bool device;
        int expected;
    };
    const Case cases[] = {
        {"their FIFO, shared folder", 01777, true, false, EPERM},
        {"their device, shared folder", 01777, true, true, EPERM},
        {"their FIFO, team folder", 01770, true, false, EPERM},
        {"their FIFO, team folder without the sticky bit", 0770, true, false, EPERM},
        {"their device, team folder", 0770, true, true, EPERM},
        {"their FIFO, folder only its group may add to", 0730, true, false, EPERM},
        {"our FIFO, shared folder", 01777, false, false, 0},
        {"our FIFO, team folder", 0770, false, false, 0},
        {"their FIFO, our folder", 0755, true, false, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(::chmod(folder.c_str(), row.folderMode), 0);
        const auto make = [&] {
            std::filesystem::remove(path);
            const int made = row.device ? ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) : ::mkfifo(path.c_str(), 0666);
            ASSERT_EQ(made, 0);
            ASSERT_EQ(::chown(path.c_str(), row.theirs ? other : 0, 0), 0);
            closeReader();
            if (!row.device) reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
        };
        make();
        errno = 0;
        {
            const OwnedFile appended(openOwnerOnlyForAppend(path.c_str()));
            EXPECT_EQ(appended ? 0 : errno, row.expected);
            if (appended) std::fputs("{}", appended.get());
        }
        if (!row.device) {
            EXPECT_EQ(fromPipe(), row.expected == 0 ? "{}" : "");
        }
        make();
        EXPECT_EQ(writeOwnerOnlyFile(path.c_str(), "{}"), row.expected);
        if (!row.device) {
            EXPECT_EQ(fromPipe(), row.expected == 0 ? "{}" : "");
        }
        bool shared = false;
        EXPECT_EQ(clearForFreshRecords(path.c_str(), shared), row.expected);
        EXPECT_EQ(shared, row.expected == 0);
        struct stat status {};
        ASSERT_EQ(::lstat(path.c_str(), &status), 0) << "the node is still there";
        EXPECT_EQ(status.st_uid, row.theirs ? other : 0u);
        EXPECT_EQ(status.st_mode & S_IFMT, static_cast<mode_t>(row.device ? S_IFCHR : S_IFIFO));
    }
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
}

// A regular file a stream of ours already writes to (the shell's `> FILE`, a
// log named FILE) is added to through that stream: replaced or removed, it
// would take that stream's text with it. Only a file we may write at all:
// another user's stays refused, whoever writes to it.
TEST_F(OwnerOnlyFileTest, AFileAStreamOfOursWritesToIsAddedToThroughIt) {
    std::ofstream(path) << "a record\n";
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    std::FILE* log = std::fopen(path.c_str(), "a");
    ASSERT_NE(log, nullptr);
    noteStream(log);  // kept: noted streams live as long as the process
    std::fputs("a buffered record\n", log);
    EXPECT_EQ(streamAlreadyWritingTo(path.c_str()), log);
    EXPECT_TRUE(takesTextOnce(path.c_str()));
    bool shared = false;
    EXPECT_EQ(clearForFreshRecords(path.c_str(), shared), 0);
    EXPECT_TRUE(shared);
    EXPECT_EQ(writeOwnerOnlyFile(path.c_str(), "{}\n"), 0);
    std::fputs("a later record\n", log);
    std::fflush(log);
    EXPECT_EQ(contentOf(path), "a record\na buffered record\n{}\na later record\n");
    EXPECT_EQ(modeOf(path), 0644u) << "not narrowed: the other writer's file as it was";
    // Judged as any other name from here on (the integration tests show
    // another user's file refused, as a user other than root).
    const std::string other = folder + "/other-name";
    ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
    EXPECT_EQ(streamAlreadyWritingTo(path.c_str()), nullptr) << "a file with two names";
    ASSERT_EQ(::unlink(other.c_str()), 0);
    if (::geteuid() != 0) return;
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    EXPECT_EQ(streamAlreadyWritingTo(path.c_str()), nullptr) << "another user's file";
    EXPECT_FALSE(takesTextOnce(path.c_str()));
}

// Another user swaps their FIFO in for a file of ours while we open the name
// (in a folder others may add to): the FIFO is never opened, not even for
// the moment it takes to see whose it is; its reader would see a writer come
// and go. Every open either gets our file or is refused.
TEST_F(OwnerOnlyFileTest, AFifoSwappedInWhileTheNameIsOpenedIsNeverOpened) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a node to another user needs root";
    ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
    std::ofstream(path) << "";
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(fifo.c_str(), 0666), 0);
    ASSERT_EQ(::chown(fifo.c_str(), 65534, 65534), 0);
    reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::atomic<bool> done{false};
    std::thread swapper([&] {
        while (!done) ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, fifo.c_str(), RENAME_EXCHANGE);
    });
    int opened = 0;
    int refused = 0;
    for (int attempt = 0; attempt < 20000; ++attempt) {
        const OwnedFile file(openOwnerOnlyForAppend(path.c_str()));
        ++(file ? opened : refused);
        if (file) {
            struct stat status {};
            EXPECT_TRUE(::fstat(::fileno(file.get()), &status) == 0 && S_ISREG(status.st_mode));
        }
    }
    done = true;
    swapper.join();
    // A writer that came and went leaves the reader a hang-up.
    pollfd watched{reader, POLLIN, 0};
    ASSERT_GE(::poll(&watched, 1, 0), 0);
    EXPECT_EQ(watched.revents & POLLHUP, 0) << "the FIFO was opened to write";
    EXPECT_GT(opened, 0);
    EXPECT_GT(refused, 0) << "the swap never met an open";
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
}

}  // namespace
}  // namespace platform
