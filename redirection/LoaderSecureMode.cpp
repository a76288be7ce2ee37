#include "redirection/LoaderSecureMode.h"

#include <cerrno>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace vantrel {

namespace {

// 1 when the file holds capabilities, 0 when not, -1 when that cannot be read.
int holdsCapabilities(const std::string& image)
{
    const ssize_t size = ::getxattr(image.c_str(), "security.capability", nullptr, 0);
    if (size > 0) return 1;
    if (size == 0 || errno == ENODATA || errno == ENOTSUP) return 0;
    return -1;
}

// 1 when the file is on a nosuid mount, 0 when not, -1 when that cannot be read.
int nosuidMount(const std::string& image)
{
    struct statvfs mount{};
    if (::statvfs(image.c_str(), &mount) != 0) return -1;
    return (mount.f_flag & ST_NOSUID) != 0 ? 1 : 0;
}

}  // namespace

IdChange idChangeOf(const std::string& image)
{
    if (::geteuid() != ::getuid() || ::getegid() != ::getgid()) return IdChange::Changes;
    struct stat info{};
    if (::stat(image.c_str(), &info) != 0) return IdChange::Unknown;
    const bool setUser = (info.st_mode & S_ISUID) != 0 && info.st_uid != ::getuid();
    const bool setGroup = (info.st_mode & S_ISGID) != 0 && (info.st_mode & S_IXGRP) != 0 && info.st_gid != ::getgid();
    if (!setUser && !setGroup) return IdChange::None;
    // The kernel applies no set-id bits from a nosuid mount.
    if (const int nosuid = nosuidMount(image); nosuid != 0) return nosuid > 0 ? IdChange::None : IdChange::Unknown;
    // A process that may gain no privileges starts a set-id program as itself.
    const int noNewPrivileges = ::prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0);
    if (noNewPrivileges < 0) return IdChange::Unknown;
    return noNewPrivileges == 1 ? IdChange::None : IdChange::Changes;
}

LoaderMode loaderModeOf(const std::string& image)
{
    const IdChange ids = idChangeOf(image);
    if (ids == IdChange::Changes) return LoaderMode::Secure;
    const int capabilities = ::getuid() == 0 ? 0 : holdsCapabilities(image);
    if (capabilities == 0) return ids == IdChange::None ? LoaderMode::Normal : LoaderMode::Unknown;
    // The kernel applies no file capabilities from a nosuid mount either.
    const int nosuid = nosuidMount(image);
    if (nosuid > 0) return LoaderMode::Normal;
    if (nosuid < 0 || capabilities < 0) return LoaderMode::Unknown;
    return LoaderMode::Secure;
}

const std::vector<std::string>& loaderUnsecureVariables()
{
    static const std::vector<std::string> names{
        "GCONV_PATH",      "GETCONF_DIR", "GLIBC_TUNABLES", "HOSTALIASES", "LD_AUDIT",         "LD_DEBUG_OUTPUT",
        "LD_DYNAMIC_WEAK", "LD_HWCAP_MASK", "LD_LIBRARY_PATH", "LD_ORIGIN_PATH", "LD_PRELOAD", "LD_PROFILE",
        "LD_SHOW_AUXV",    "LOCALDOMAIN", "LOCPATH",        "MALLOC_TRACE", "NIS_PATH",         "NLSPATH",
        "RESOLV_HOST_CONF", "RES_OPTIONS", "TMPDIR",        "TZDIR",
    };
    return names;
}

}  // namespace vantrel
