#include "platform/ipc/SharedTextBlock.h"

#include "platform/SecureMemory.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* kSharedMemoryFolder = "/dev/shm";

// The process id keeps two writers of one machine apart at once; the random
// part keeps a name from being guessed and taken before we create it.
std::string makeSharedBlockName()
{
    unsigned char random[8] = {};
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        return {};
    }
    char name[64];
    std::snprintf(name, sizeof name, "/vantrel-handover-%ld-", static_cast<long>(::getpid()));
    std::string text = name;
    for (unsigned char byte : random) {
        std::snprintf(name, sizeof name, "%02x", byte);
        text += name;
    }
    return text;
}

}  // namespace

SharedTextBlock::SharedTextBlock()
{
    // Where the C library keeps these objects: made, and removed, through
    // this folder's descriptor, as every secret name of ours is.
    folder_ = net::OwnedSocket(::open(kSharedMemoryFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int fd = -1;
    // A name already there belongs to someone else: never open it, take another.
    for (int attempt = 0; attempt < 8 && fd < 0 && folder_; ++attempt) {
        name_ = makeSharedBlockName();
        if (name_.empty()) {
            errno = EIO;
            break;
        }
        fd = ::openat(folder_.get(), name_.c_str() + 1, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      S_IRUSR | S_IWUSR);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        failure_ = Failure::create;
        errorCode_ = errno;
        name_.clear();
        folder_.reset();
        return;
    }
    const net::OwnedSocket block(fd);
    // The name is ours (O_EXCL); listed before the text is written, so that
    // a signal that ends us removes it.
    cleanup_ = EndingCleanup::removeFileIn(folder_.get(), name_.substr(1));
    if (!cleanup_.registered()) {
        fail(Failure::create, ENOSPC);
        return;
    }
    // The umask may have taken bits away; the mode must be exactly owner-only.
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0 || ::ftruncate(fd, kSize) != 0) {
        fail(Failure::create, errno);
        return;
    }
    void* view = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) {
        fail(Failure::map, errno);
        return;
    }
    bytes_ = static_cast<char*>(view);
}

SharedTextBlock::~SharedTextBlock()
{
    if (bytes_ == nullptr) {
        return;
    }
    secureZero(bytes_, kSize);
    ::munmap(bytes_, kSize);
    removeName();
}

void SharedTextBlock::fail(Failure failure, int errorCode)
{
    failure_ = failure;
    errorCode_ = errorCode;
    removeName();
}

void SharedTextBlock::removeName()
{
    ::unlinkat(folder_.get(), name_.c_str() + 1, 0);
    // Taken by a handler on another thread, which still unlinks through the
    // folder's descriptor and ends the process: that descriptor stays open.
    if (!cleanup_.release()) folder_.release();
    folder_.reset();
    name_.clear();
}

void SharedTextBlock::write(std::string_view text)
{
    if (bytes_ == nullptr) {
        return;
    }
    const std::size_t length = text.size() < kTextLimit ? text.size() : kTextLimit;
    std::memcpy(bytes_, text.data(), length);
    bytes_[length] = '\0';
}

std::optional<Secret> readSharedTextBlock(const std::string& name)
{
    if (name.size() < 2 || name[0] != '/' || name.find('/', 1) != std::string::npos) {
        return std::nullopt;
    }
    const int fd = ::shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat facts = {};
    if (::fstat(fd, &facts) != 0 || facts.st_size < static_cast<off_t>(SharedTextBlock::kSize)) {
        ::close(fd);
        return std::nullopt;
    }
    void* view = ::mmap(nullptr, SharedTextBlock::kSize, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (view == MAP_FAILED) {
        return std::nullopt;
    }
    const char* bytes = static_cast<const char*>(view);
    std::size_t length = 0;
    while (length < SharedTextBlock::kTextLimit && bytes[length] != '\0') {
        ++length;
    }
    std::optional<Secret> text(std::in_place, std::string_view(bytes, length));
    ::munmap(view, SharedTextBlock::kSize);
    return text;
}

}  // namespace platform
