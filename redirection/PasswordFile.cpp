#include "redirection/PasswordFile.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

namespace {

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

PasswordFile::PasswordFile(const platform::Secret& password)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/vantrel-tcr-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        return;
    }
    folder_ = name.data();
    const std::filesystem::path file = folder_ / "password";
    // Registered before the file exists: the folder is ours alone, so the
    // name is too, and no signal finds the password where it is not listed.
    folderCleanup_ = platform::EndingCleanup::removeFolder(folder_.string());
    fileCleanup_ = platform::EndingCleanup::removeFile(file.string());
    if (!folderCleanup_.registered() || !fileCleanup_.registered()) {
        remove();
        return;
    }
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        remove();
        return;
    }
    const bool written = writeAll(fd, password.revealCString(), password.size());
    ::close(fd);
    file_ = file;
    if (!written) {
        remove();
    }
}

PasswordFile::~PasswordFile() { remove(); }

void PasswordFile::remove()
{
    if (!file_.empty()) {
        // Overwritten first, so the bytes do not linger in the freed blocks.
        std::error_code error;
        const auto size = std::filesystem::file_size(file_, error);
        if (const int fd = ::open(file_.c_str(), O_WRONLY | O_CLOEXEC); fd >= 0) {
            const std::string zeros(error ? 0 : static_cast<std::size_t>(size), '\0');
            writeAll(fd, zeros.data(), zeros.size());
            ::fsync(fd);
            ::close(fd);
        }
        ::unlink(file_.c_str());
        file_.clear();
    }
    fileCleanup_.release();
    if (!folder_.empty()) {
        ::rmdir(folder_.c_str());
        folder_.clear();
    }
    folderCleanup_.release();
}

}  // namespace vantrel
