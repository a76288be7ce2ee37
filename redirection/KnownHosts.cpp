/*
 * Decides whether the key an SSH server offered is listed for it in the known-hosts files, and
 * words the refusal when it is not. checkHostKey drives this: it takes the key from the session,
 * reads the files into one libssh2 collection and turns the outcome of matchKnownHost into an
 * acceptance or a message. knownHostsFilesRefusal applies the same file rules without a session,
 * and both go through unsafeFileReason, so a rule changed there changes both. In either walk the
 * first file refused ends the check, even if another file lists the key.
 */
#include "redirection/KnownHosts.h"

#include "platform/SecretFileTrust.h"

#include "core/InstallationPaths.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

namespace vantrel {

namespace {

// libssh2 frees the collection through the session it was made from, so a handle must go before
// that session does; checkHostKey keeps its own as a local.
struct KnownHostsDeleter {
    void operator()(LIBSSH2_KNOWNHOSTS* hosts) const { libssh2_knownhost_free(hosts); }
};
using KnownHostsHandle = std::unique_ptr<LIBSSH2_KNOWNHOSTS, KnownHostsDeleter>;

// libssh2 numbers the key types of a session and those of a known-hosts entry differently, so the
// session's value cannot go into the lookup mask as it is.
int knownHostKeyType(int hostKeyType)
{
    switch (hostKeyType) {
    case LIBSSH2_HOSTKEY_TYPE_RSA: return LIBSSH2_KNOWNHOST_KEY_SSHRSA;
    case LIBSSH2_HOSTKEY_TYPE_DSS: return LIBSSH2_KNOWNHOST_KEY_SSHDSS;
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_256: return LIBSSH2_KNOWNHOST_KEY_ECDSA_256;
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_384: return LIBSSH2_KNOWNHOST_KEY_ECDSA_384;
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_521: return LIBSSH2_KNOWNHOST_KEY_ECDSA_521;
    case LIBSSH2_HOSTKEY_TYPE_ED25519: return LIBSSH2_KNOWNHOST_KEY_ED25519;
    default: return LIBSSH2_KNOWNHOST_KEY_UNKNOWN;
    }
}

// Used for messages only; the names are those that stand before the key in a known-hosts line, so
// a user can compare the two.
const char* hostKeyTypeName(int hostKeyType)
{
    switch (hostKeyType) {
    case LIBSSH2_HOSTKEY_TYPE_RSA: return "ssh-rsa";
    case LIBSSH2_HOSTKEY_TYPE_DSS: return "ssh-dss";
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_256: return "ecdsa-sha2-nistp256";
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_384: return "ecdsa-sha2-nistp384";
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_521: return "ecdsa-sha2-nistp521";
    case LIBSSH2_HOSTKEY_TYPE_ED25519: return "ssh-ed25519";
    default: return "unknown";
    }
}

// "SHA256:" and the unpadded base64 of the key's hash, as ssh-keygen -l shows it.
std::string fingerprint(LIBSSH2_SESSION* session)
{
    // The hash is 32 raw bytes that belong to the session, with no terminator, hence the fixed
    // length below.
    const char* hash = libssh2_hostkey_hash(session, LIBSSH2_HOSTKEY_HASH_SHA256);
    if (hash == nullptr) {
        return "fingerprint unknown";
    }
    unsigned char text[64] = {};
    // Base64 makes 4 characters of each 3 bytes begun: 32 bytes give 44, and the terminating null
    // makes 45, which fits the 64.
    const int length = EVP_EncodeBlock(text, reinterpret_cast<const unsigned char*>(hash), 32);
    std::string encoded(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
    // 32 bytes are ten groups of 3 and 2 bytes over, so one "=" ends the text and 43 characters
    // stay.
    while (!encoded.empty() && encoded.back() == '=') {
        encoded.pop_back();
    }
    return "SHA256:" + encoded;
}

// fclose also closes the descriptor that fdopen took over, so code holding a FileHandle must not
// close it again.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Why a known-hosts file may not be trusted, as OpenSSH's StrictModes judges
// its own files: anyone who can write it can make an impostor's key known.
// Empty when it may be read.
std::string unsafeFileReason(const std::filesystem::path& file, const struct stat& info)
{
    const std::string name = "known-hosts file " + file.string();
    // The mode comes from the opened file, so a link to a regular file passes, while a directory
    // or a FIFO, which open read-only without error, stops here.
    if (!S_ISREG(info.st_mode)) {
        return name + " is not a regular file";
    }
    switch (platform::judgeWhoMayWrite(info.st_mode, info.st_uid, ::geteuid())) {
    case platform::FileWriteTrust::OtherOwner:
        return name + " is owned by another user (uid " + std::to_string(info.st_uid) +
               "); only root or the user running this program may own it";
    case platform::FileWriteTrust::WritableByOthers:
        return name + " is writable by group or others; make it writable by its owner only (chmod go-w)";
    case platform::FileWriteTrust::Trusted:
        break;
    }
    return {};
}

// Adds the lines of one file to `hosts`. Empty when it was read or does not
// exist (it then lists nothing); otherwise why it is refused. The checks and
// the read go through one open file, so the file checked is the file read.
std::string readKnownHostsFile(LIBSSH2_KNOWNHOSTS* hosts, const std::filesystem::path& file)
{
    // Non-blocking: a FIFO planted under the name must not stall the open.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // Whatever made the open fail, the file then lists nothing, so no key is accepted on its
    // account.
    if (fd < 0) {
        return {};
    }
    // On success the stream owns the descriptor and every return below closes it; when fdopen
    // fails the descriptor is still ours to close.
    FileHandle handle(::fdopen(fd, "r"));
    if (!handle) {
        ::close(fd);
        return {};
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return "known-hosts file " + file.string() + " cannot be checked";
    }
    if (std::string reason = unsafeFileReason(file, info); !reason.empty()) {
        return reason;
    }
    // getline allocates this buffer and enlarges it for longer lines, so one buffer serves the
    // whole file. It is freed once after the loop; a return added inside the loop would have to
    // free it too.
    char* line = nullptr;
    std::size_t capacity = 0;
    for (ssize_t length = ::getline(&line, &capacity, handle.get()); length > 0;
         length = ::getline(&line, &capacity, handle.get())) {
        // A line libssh2 cannot read lists nothing, as OpenSSH skips it.
        libssh2_knownhost_readline(hosts, line, static_cast<std::size_t>(length), LIBSSH2_KNOWNHOST_FILE_OPENSSH);
    }
    std::free(line);
    return {};
}

// Two files read as "A or B"; an empty list still gives words that fit the end of the refusal
// sentences.
std::string fileList(const std::vector<std::filesystem::path>& files)
{
    std::string list;
    for (const auto& file : files) {
        list += (list.empty() ? "" : " or ") + file.string();
    }
    return list.empty() ? std::string("a known-hosts file") : list;
}

}  // namespace

std::vector<std::filesystem::path> knownHostsFiles() { return knownHostsFilesOf(getExecutableFolder()); }

std::vector<std::filesystem::path> knownHostsFilesOf(const std::filesystem::path& programFolder)
{
    std::vector<std::filesystem::path> files;
    // With HOME unset or empty the user's file is left out: an empty home would give the relative
    // path ".ssh/known_hosts", looked up in whatever folder the program was started from.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        files.push_back(std::filesystem::path(home) / ".ssh" / "known_hosts");
    }
    // "/opt/app/bin" gives "/opt/app/config/known_hosts". The folder must come without a trailing
    // slash, since the parent of "/opt/app/bin/" is "/opt/app/bin".
    files.push_back(programFolder.parent_path() / "config" / "known_hosts");
    return files;
}

std::string knownHostsFilesRefusal(const std::string& host, std::uint16_t port,
                                   const std::vector<std::filesystem::path>& files)
{
    bool anyFile = false;
    for (const auto& file : files) {
        // Opened as the session reads it, so that both judge the same file.
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) {
            continue;
        }
        struct stat info {};
        // The result is kept and the descriptor closed before anything is judged, so none of the
        // returns below leaves it open.
        const bool examined = ::fstat(fd, &info) == 0;
        ::close(fd);
        if (!examined) {
            return "known-hosts file " + file.string() + " cannot be checked";
        }
        if (std::string reason = unsafeFileReason(file, info); !reason.empty()) {
            return reason;
        }
        // One file that passed is enough, even an empty one: whether it lists the server can only
        // be told once a key has been offered. The loop goes on, because a later file may still be
        // refused.
        anyFile = true;
    }
    if (anyFile) {
        return {};
    }
    return "host key of " + shownHostName(host, port) + " cannot be verified: no known-hosts file exists; after " +
           "checking the server's fingerprint, add its key for " + knownHostName(host, port) + " to " +
           fileList(files);
}

// The lookup and the messages both take the name from here, so the name a user is told to add is
// the one searched for: "vm1" on port 22, "[vm1]:2222" on port 2222.
std::string knownHostName(const std::string& host, std::uint16_t port)
{
    return port == 22 ? host : "[" + host + "]:" + std::to_string(port);
}

std::string shownHostName(const std::string& host, std::uint16_t port)
{
    // A colon in the host marks an IPv6 address: "::1" and 22 give "[::1]:22". The host must come
    // without brackets, or they would be doubled.
    const bool ipv6 = host.find(':') != std::string::npos;
    return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

HostKeyCheck checkHostKey(LIBSSH2_SESSION* session, const std::string& host, std::uint16_t port,
                          const std::vector<std::filesystem::path>& files)
{
    std::size_t keyLength = 0;
    int keyType = LIBSSH2_HOSTKEY_TYPE_UNKNOWN;
    // The key stays the session's memory and is there only after the key exchange, so the
    // handshake must come first.
    const char* key = libssh2_session_hostkey(session, &keyLength, &keyType);
    const std::string name = "host key of " + shownHostName(host, port);
    if (key == nullptr) {
        return {false, name + " is not known: the server offered none"};
    }
    KnownHostsHandle hosts(libssh2_knownhost_init(session));
    if (!hosts) {
        return {false, name + " cannot be checked: the known hosts cannot be read"};
    }
    // All files go into one collection, so it does not matter which of them lists the key.
    for (const auto& file : files) {
        if (std::string refused = readKnownHostsFile(hosts.get(), file); !refused.empty()) {
            return {false, refused};
        }
    }
    const std::string shown = std::string(hostKeyTypeName(keyType)) + " " + fingerprint(session);
    // Only a listed key is accepted; every other outcome, a failed lookup included, ends in a
    // refusal.
    switch (matchKnownHost(hosts.get(), host, port, key, keyLength, keyType)) {
    case KnownHostMatch::listed:
        return {true, {}};
    case KnownHostMatch::changed:
        return {false, name + " has changed: the server offered " + shown + ", not the key listed for " +
                           knownHostName(host, port) + " in " + fileList(files) +
                           "; the server may be an impostor, or its key was changed"};
    case KnownHostMatch::notListed:
        return {false, name + " is not known: the server offered " + shown + "; after checking this fingerprint, add " +
                           "the key for " + knownHostName(host, port) + " to " + fileList(files)};
    case KnownHostMatch::unreadable:
        break;
    }
    return {false, name + " cannot be checked against the known hosts"};
}

KnownHostMatch matchKnownHost(LIBSSH2_KNOWNHOSTS* hosts, const std::string& host, std::uint16_t port,
                              const char* key, std::size_t keyLength, int keyType)
{
    // The name is passed as plain text and the key as the raw bytes the session holds, not as
    // base64. The key type in the mask keeps a line for an RSA key from making an Ed25519 key look
    // changed.
    const int typeMask = LIBSSH2_KNOWNHOST_TYPE_PLAIN | LIBSSH2_KNOWNHOST_KEYENC_RAW | knownHostKeyType(keyType);
    // No port for libssh2: given one, it tries "[host]:port" and then falls
    // back to the bare name, which lists the server on port 22.
    const std::string name = knownHostName(host, port);
    libssh2_knownhost* entry = nullptr;
    // A mismatch is reported only when no entry fits: with an old and a new key of one type listed
    // for the same name, the new one still matches. The -1 tells libssh2 that no port is given.
    switch (libssh2_knownhost_checkp(hosts, name.c_str(), -1, key, keyLength, typeMask, &entry)) {
    case LIBSSH2_KNOWNHOST_CHECK_MATCH: return KnownHostMatch::listed;
    case LIBSSH2_KNOWNHOST_CHECK_MISMATCH: return KnownHostMatch::changed;
    case LIBSSH2_KNOWNHOST_CHECK_NOTFOUND: return KnownHostMatch::notListed;
    default: return KnownHostMatch::unreadable;
    }
}

}  // namespace vantrel
