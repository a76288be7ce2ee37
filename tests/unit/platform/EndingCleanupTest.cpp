// A signal that ends the process at once: a second Ctrl+C, SIGINT then
// SIGTERM, a hang-up and then a Ctrl+C, and any other signal that ends a
// process by default, inside an interruption scope or outside one. Every
// secret file and folder registered goes and every registered program is
// ended first; entries released, or registered by another process, are left.
#include "platform/EndingCleanup.h"

#include "platform/Interruption.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

bool exists(const std::string& path)
{
    struct stat facts {};
    return ::lstat(path.c_str(), &facts) == 0;
}

// A folder of the test's own with a "secret" file in it, open as its owner
// keeps it: the folder above it, the folder, by descriptor.
struct SecretFolder {
    std::string folder;
    std::string file;
    int parentFd = -1;
    int folderFd = -1;

    SecretFolder()
    {
        std::string pattern = ::testing::TempDir() + "ending-cleanup-XXXXXX";
        folder = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
        file = folder + "/password";
        std::ofstream(file) << "secret";
        parentFd = ::open(::testing::TempDir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    ~SecretFolder()
    {
        ::unlink(file.c_str());
        ::rmdir(folder.c_str());
        ::close(folderFd);
        ::close(parentFd);
    }
    std::string folderName() const { return folder.substr(folder.rfind('/') + 1); }
    EndingCleanup registerFolder() const { return EndingCleanup::removeFolderIn(parentFd, folderName(), folderFd); }
    EndingCleanup registerFile() const { return EndingCleanup::removeFileIn(folderFd, "password"); }
};

// A program that runs on when asked to end (SIGTERM, SIGINT and SIGHUP
// ignored) unless `endsOnTerm`; ours to reap.
pid_t startProgram(bool endsOnTerm)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!endsOnTerm) ::signal(SIGTERM, SIG_IGN);
        ::signal(SIGINT, SIG_IGN);
        ::signal(SIGHUP, SIG_IGN);
        for (;;) ::pause();
    }
    return pid;
}

// The signal that ended the program, or 0 when it still runs (it is then
// ended here) or was not ours.
int endOf(pid_t pid)
{
    int status = 0;
    for (int tries = 0; tries < 200; ++tries) {
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        if (ended < 0) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return 0;
}

TEST(EndingCleanupTest, ASignalThatEndsTheProcessRemovesTheSecretAndEndsTheProgramFirst)
{
    struct Row {
        const char* name;
        bool scope;
        std::vector<int> signals;
        int endingSignal = SIGKILL;
    };
    const Row rows[] = {
        {.name = "a second Ctrl+C", .scope = true, .signals = {SIGINT, SIGINT}},
        {.name = "Ctrl+C, then a kill", .scope = true, .signals = {SIGINT, SIGTERM}},
        {.name = "a kill, then Ctrl+C", .scope = true, .signals = {SIGTERM, SIGINT}},
        {.name = "a hang-up, another, then a kill", .scope = true, .signals = {SIGHUP, SIGHUP, SIGTERM}},
        // A program of ours is asked to end: it removes its own secrets.
        {.name = "Ctrl+C, then a kill; our own program", .scope = true, .signals = {SIGINT, SIGTERM},
         .endingSignal = SIGTERM},
        {.name = "a signal the scope does not watch", .scope = true, .signals = {SIGUSR1}},
        {.name = "Ctrl+C outside a scope", .scope = false, .signals = {SIGINT}},
        {.name = "a write to a gone reader outside a scope", .scope = false, .signals = {SIGPIPE}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const SecretFolder secret;
        ASSERT_FALSE(secret.folder.empty());
        const pid_t program = startProgram(row.endingSignal != SIGKILL);
        ASSERT_GT(program, 0);
        EXPECT_EXIT(
            {
                const EndingCleanup folder = secret.registerFolder();
                const EndingCleanup file = secret.registerFile();
                const EndingCleanup started = EndingCleanup::endProgram(program, row.endingSignal);
                if (!folder.registered() || !file.registered() || !started.registered()) std::_Exit(2);
                std::optional<InterruptScope> scope;
                if (row.scope) scope.emplace();
                for (const int signal : row.signals) std::raise(signal);
                std::_Exit(0);
            },
            ::testing::KilledBySignal(row.signals.back()), "");
        EXPECT_FALSE(exists(secret.file));
        EXPECT_FALSE(exists(secret.folder));
        EXPECT_EQ(endOf(program), row.endingSignal);
    }
}

TEST(EndingCleanupTest, OnlyTheEndingProcesssOwnLiveEntriesAreActedOn)
{
    const SecretFolder parents;
    const SecretFolder released;
    const SecretFolder kept;
    // Registered here, in the process that forks the one that ends.
    const EndingCleanup parentsFile = parents.registerFile();
    ASSERT_TRUE(parentsFile.registered());
    EXPECT_EXIT(
        {
            EndingCleanup releasedFile = released.registerFile();
            releasedFile.release();
            const EndingCleanup keptFile = kept.registerFile();
            std::raise(SIGTERM);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_TRUE(exists(parents.file)) << "the ending process did not register it";
    EXPECT_TRUE(exists(released.file)) << "its owner let it go";
    EXPECT_FALSE(exists(kept.file));
}

TEST(EndingCleanupTest, TheHandlersStandOnlyWhileSomethingIsRegisteredAndOnlyInPlaceOfTheDefault)
{
    const auto disposition = [](int signal) {
        struct sigaction current {};
        ::sigaction(signal, nullptr, &current);
        return current.sa_handler;
    };
    std::signal(SIGUSR2, SIG_IGN);
    std::signal(SIGALRM, [](int) {});
    const auto alarmHandler = disposition(SIGALRM);
    {
        const SecretFolder secret;
        EndingCleanup first = secret.registerFile();
        const EndingCleanup second = secret.registerFolder();
        EXPECT_NE(disposition(SIGUSR1), SIG_DFL);
        EXPECT_NE(disposition(SIGTERM), SIG_DFL);
        EXPECT_EQ(disposition(SIGUSR2), SIG_IGN) << "an ignored signal stays ignored";
        EXPECT_EQ(disposition(SIGALRM), alarmHandler) << "a handler of another stays";
        EXPECT_EQ(disposition(SIGCHLD), SIG_DFL) << "not a signal that ends the process";
        first.release();
        EXPECT_NE(disposition(SIGUSR1), SIG_DFL) << "the folder is still registered";
    }
    EXPECT_EQ(disposition(SIGUSR1), SIG_DFL);
    EXPECT_EQ(disposition(SIGTERM), SIG_DFL);
    std::signal(SIGUSR2, SIG_DFL);
    std::signal(SIGALRM, SIG_DFL);
}

TEST(EndingCleanupTest, ANameThatIsNotOnePathElementIsRefused)
{
    const SecretFolder secret;
    for (const std::string& name : {std::string(NAME_MAX + 1, 'x'), std::string("a/password"), std::string(".."),
                                    std::string()}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(EndingCleanup::removeFileIn(secret.folderFd, name).registered());
        EXPECT_FALSE(EndingCleanup::removeFolderIn(secret.parentFd, name, secret.folderFd).registered());
    }
    EXPECT_FALSE(EndingCleanup::removeFileIn(-1, "password").registered());
    EXPECT_FALSE(EndingCleanup::endProgram(0).registered());
}

}  // namespace
}  // namespace platform
