// Whether a file holding a secret (a private key) may be used, judged as
// OpenSSH judges its own key files: refused when it is not a regular file
// (a folder, say), when group or others may write it
// or when it belongs to a user other than root and the one running the
// program; usable with a warning when group or others may read it.
#pragma once

#include <sys/types.h>

#include <string>

namespace platform {

struct SecretFileTrust {
    enum class Verdict { Trusted, ReadableByOthers, Refused };
    Verdict verdict = Verdict::Trusted;
    // Why, naming the file; empty when Trusted.
    std::string reason;
};

// The part of the rule every file that decides whom we trust shares (key
// files, known-hosts files): who may change it. OtherOwner: owned by a user
// other than root and `processUser`; WritableByOthers: group or others may
// write it.
enum class FileWriteTrust { Trusted, OtherOwner, WritableByOthers };
FileWriteTrust judgeWhoMayWrite(mode_t mode, uid_t owner, uid_t processUser);

// The rule alone, for a file of `path` with `mode` owned by `owner`, read by
// the program running as `processUser`.
SecretFileTrust judgeSecretFile(const std::string& path, mode_t mode, uid_t owner, uid_t processUser);

// The rule applied to the file as it is now (the link's target for a
// symbolic link). A file that cannot be examined, or that this process
// cannot open for reading, is Refused.
SecretFileTrust judgeSecretFile(const std::string& path);

}  // namespace platform
