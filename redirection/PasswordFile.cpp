#include "redirection/PasswordFile.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

namespace {

constexpr const char* kFolderPrefix = "vantrel-tcr-";
constexpr const char* kFileName = "password";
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

std::string temporaryRoot()
{
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

}  // namespace

PasswordFile::PasswordFile(const platform::Secret& password)
{
    if (!makeFolder() || !writeFile(password)) remove();
}

PasswordFile::~PasswordFile() { remove(); }

bool PasswordFile::makeFolder()
{
    const std::string root = temporaryRoot();
    parent_ = platform::net::OwnedSocket(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent_) return false;
    std::string name;
    for (int attempt = 0; attempt < kNameAttempts && name.empty(); ++attempt) {
        name = folderName();
        if (name.empty()) return false;
        if (::mkdirat(parent_.get(), name.c_str(), S_IRWXU) == 0) break;
        if (errno != EEXIST) return false;
        name.clear();
    }
    if (name.empty()) return false;
    folder_ = platform::net::OwnedSocket(
        ::openat(parent_.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // Between the two calls the name may have been given to another
    // user's folder: the one opened must be ours, or nothing goes in it.
    struct stat facts {};
    if (!folder_ || ::fstat(folder_.get(), &facts) != 0 || facts.st_uid != ::geteuid()) {
        folder_.reset();
        return false;
    }
    folderName_ = name;
    folderCleanup_ = platform::EndingCleanup::removeFolderIn(parent_.get(), folderName_, folder_.get());
    path_ = std::filesystem::path(root) / folderName_ / kFileName;
    return folderCleanup_.registered();
}

bool PasswordFile::writeFile(const platform::Secret& password)
{
    // Registered before the file exists: the folder is ours alone, so the
    // name is too, and no signal finds the password where it is not listed.
    fileCleanup_ = platform::EndingCleanup::removeFileIn(folder_.get(), kFileName);
    if (!fileCleanup_.registered()) return false;
    file_ = platform::net::OwnedSocket(::openat(folder_.get(), kFileName,
                                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    return file_ && writeAll(file_.get(), password.revealCString(), password.size());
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
