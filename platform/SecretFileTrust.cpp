#include "platform/SecretFileTrust.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {
namespace {

std::string octalMode(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

}  // namespace

FileWriteTrust judgeWhoMayWrite(mode_t mode, uid_t owner, uid_t processUser) {
    if (owner != 0 && owner != processUser) return FileWriteTrust::OtherOwner;
    if ((mode & (S_IWGRP | S_IWOTH)) != 0) return FileWriteTrust::WritableByOthers;
    return FileWriteTrust::Trusted;
}

SecretFileTrust judgeSecretFile(const std::string& path, mode_t mode, uid_t owner, uid_t processUser) {
    using Verdict = SecretFileTrust::Verdict;
    // A folder or a device where the key should be holds no key: refused
    // before its mode is judged, so the start goes no further.
    if (!S_ISREG(mode)) {
        return {Verdict::Refused, path + " should hold a private key but is not a regular file" +
                                      (S_ISDIR(mode) ? std::string(" (it is a folder)") : std::string()) +
                                      "; it is not used"};
    }
    const FileWriteTrust writers = judgeWhoMayWrite(mode, owner, processUser);
    if (writers == FileWriteTrust::OtherOwner) {
        return {Verdict::Refused, path + " holds a private key and is owned by another user (uid " +
                                      std::to_string(owner) + "); it is not used"};
    }
    if (writers == FileWriteTrust::WritableByOthers) {
        return {Verdict::Refused, path + " holds a private key and may be written by group or others (mode " +
                                      octalMode(mode) + "); it is not used: chmod 600 it"};
    }
    if ((mode & (S_IRGRP | S_IROTH)) != 0) {
        return {Verdict::ReadableByOthers, path + " holds a private key and may be read by group or others (mode " +
                                               octalMode(mode) + "): chmod 600 it"};
    }
    return {};
}

SecretFileTrust judgeSecretFile(const std::string& path) {
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0) {
        return {SecretFileTrust::Verdict::Refused, path + " cannot be examined: " + std::strerror(errno)};
    }
    SecretFileTrust trust = judgeSecretFile(path, info.st_mode, info.st_uid, ::geteuid());
    if (trust.verdict == SecretFileTrust::Verdict::Refused) return trust;
    // Whether it may be read is the system's to say (its mode alone does not
    // tell: root, access lists, a file that serves writes only); its reader
    // runs as we do.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return {SecretFileTrust::Verdict::Refused, path + " holds a private key but cannot be read: " + std::strerror(errno)};
    ::close(fd);
    return trust;
}

}  // namespace platform
