#include "redirection/PasswordFile.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

namespace {

constexpr const char* kFolderPrefix = "vantrel-tcr-";
constexpr const char* kFileName = "password";
// A block of the common file systems, which the password is written into.
constexpr std::size_t kProbeSize = 4096;
// As mkdtemp's: six letters or digits.
constexpr std::string_view kNameLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kNameAttempts = 100;

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// A fresh folder name; empty when the system gives no random bytes.
std::string folderName()
{
    std::array<unsigned char, 6> random{};
    if (::getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) return {};
    std::string name = kFolderPrefix;
    for (const unsigned char byte : random) name += kNameLetters[byte % kNameLetters.size()];
    return name;
}

// The folder named by TMPDIR, else /tmp; `named` tells which.
std::string temporaryRoot(bool& named)
{
    const char* tmp = std::getenv("TMPDIR");
    named = tmp != nullptr && *tmp != '\0';
    return named ? tmp : "/tmp";
}

}  // namespace

PasswordFile::PasswordFile()
{
    if (!makeFolder() || !makeFile()) remove();
}

PasswordFile::~PasswordFile() { remove(); }

bool PasswordFile::refuse(const char* step, int error)
{
    refusal_ = root_ + " cannot hold the password file: " + step;
    if (error != 0) refusal_ += ": " + std::generic_category().message(error);
    return false;
}

bool PasswordFile::makeFolder()
{
    bool named = false;
    const std::string root = temporaryRoot(named);
    root_ = named ? "TMPDIR " + root : root + " (TMPDIR is not set)";
    parent_ = platform::net::OwnedSocket(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent_) return refuse("it cannot be opened as a folder", errno);
    std::string name;
    for (int attempt = 0; attempt < kNameAttempts && name.empty(); ++attempt) {
        name = folderName();
        if (name.empty()) return refuse("no random name for a folder", errno);
        if (::mkdirat(parent_.get(), name.c_str(), S_IRWXU) == 0) break;
        if (errno != EEXIST) return refuse("no folder can be made in it", errno);
        name.clear();
    }
    if (name.empty()) return refuse("no free name for a folder in it", 0);
    folder_ = platform::net::OwnedSocket(
        ::openat(parent_.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // Between the two calls the name may have been given to another
    // user's folder: the one opened must be ours, or nothing goes in it.
    struct stat facts {};
    if (!folder_ || ::fstat(folder_.get(), &facts) != 0 || facts.st_uid != ::geteuid()) {
        folder_.reset();
        return refuse("the folder made in it cannot be opened as ours", 0);
    }
    folderName_ = name;
    folderCleanup_ = platform::EndingCleanup::removeFolderIn(parent_.get(), folderName_, folder_.get());
    path_ = std::filesystem::path(root) / folderName_ / kFileName;
    return folderCleanup_.registered() || refuse("no room to list its folder for removal at an ending", 0);
}

bool PasswordFile::makeFile()
{
    // Registered before the file exists: the folder is ours alone, so the
    // name is too, and no signal finds the password where it is not listed.
    fileCleanup_ = platform::EndingCleanup::removeFileIn(folder_.get(), kFileName);
    if (!fileCleanup_.registered()) return refuse("no room to list its file for removal at an ending", 0);
    file_ = platform::net::OwnedSocket(::openat(folder_.get(), kFileName,
                                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!file_) return refuse("no file can be made in it", errno);
    // The blocks the password will be written into are taken now: a full
    // file system says so before the start has changed anything.
    const std::string probe(kProbeSize, '\0');
    if (!writeAll(file_.get(), probe.data(), probe.size()) || ::fsync(file_.get()) != 0) {
        return refuse("no file can be written in it", errno);
    }
    return true;
}

bool PasswordFile::write(const platform::Secret& password)
{
    if (!file_) return false;
    // Written over the probe, in blocks already the file's.
    const bool written = ::lseek(file_.get(), 0, SEEK_SET) == 0 &&
                         writeAll(file_.get(), password.revealCString(), password.size()) &&
                         ::ftruncate(file_.get(), static_cast<off_t>(password.size())) == 0;
    if (written) return true;
    refuse("the password cannot be written to its file", errno);
    remove();
    return false;
}

void PasswordFile::remove()
{
    if (file_) {
        // Overwritten first, so the bytes do not linger in the freed blocks.
        struct stat facts {};
        const std::size_t size = ::fstat(file_.get(), &facts) == 0 ? static_cast<std::size_t>(facts.st_size) : 0;
        if (::lseek(file_.get(), 0, SEEK_SET) == 0) {
            const std::string zeros(size, '\0');
            writeAll(file_.get(), zeros.data(), zeros.size());
            ::fsync(file_.get());
        }
        ::unlinkat(folder_.get(), kFileName, 0);
    }
    // An entry a handler on another thread has taken keeps its descriptors
    // open: that handler still removes through them, and ends the process.
    const bool fileReleased = fileCleanup_.release();
    file_.reset();
    if (folder_ && !folderName_.empty()) platform::removeFolderIfStill(parent_.get(), folderName_.c_str(), folder_.get());
    if (!folderCleanup_.release() || !fileReleased) {
        folder_.release();
        parent_.release();
    }
    folder_.reset();
    parent_.reset();
    folderName_.clear();
    path_.clear();
}

}  // namespace vantrel
