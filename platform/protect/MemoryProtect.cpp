/*
 * Seals short secrets with AES-256-GCM under a random key kept in a file in the user's home
 * folder. protectMemory reads that key, creating it if the file is absent, and builds a block of
 * nonce, ciphertext and tag; unprotectMemory takes the same layout apart and returns text only
 * after the tag has been verified. protectPassword wraps the block in base64. Replacing or losing
 * the key file makes earlier blocks unreadable.
 */
#include "platform/protect/MemoryProtect.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include "platform/SecureMemory.h"

namespace platform {
namespace {

constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

struct Fd {
    int fd = -1;
    ~Fd() { if (fd >= 0) ::close(fd); }
};

std::string homeFolder()
{
    // An empty HOME counts as unset, and the password database is asked instead.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr)
        return pw->pw_dir;
    return {};
}

// A key file counts only when it is a regular file of the calling user that
// nobody else can read or write; otherwise another user could read or plant it.
bool isOwnPrivateFile(int fd)
{
    // Examines the open descriptor rather than the path, so the file checked is the very file that
    // is read.
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

bool readKey(const std::string& path, Secret& key, int& error)
{
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link, which is
    // then reported as a key file error.
    Fd file{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
    if (file.fd < 0) {
        error = errno == ENOENT ? kProtectErrorNoKey : kProtectErrorKeyFile;
        return false;
    }
    if (!isOwnPrivateFile(file.fd)) {
        error = kProtectErrorAccessDenied;
        return false;
    }
    // The spare byte exposes a file that is too long: 33 bytes read, like 31, is not a key.
    std::array<char, kKeySize + 1> bytes{};
    const ssize_t got = ::read(file.fd, bytes.data(), bytes.size());
    if (got == static_cast<ssize_t>(kKeySize))
        key = Secret(std::string_view(bytes.data(), kKeySize));
    secureZero(bytes.data(), bytes.size());
    if (got != static_cast<ssize_t>(kKeySize)) {
        error = kProtectErrorKeyFile;
        return false;
    }
    return true;
}

bool createKey(const std::string& path, int& error)
{
    // Creates the last two folder levels, .config and the one below it. An existing folder is
    // normal, so the mkdir results are ignored and a real problem shows when the file is opened.
    const std::string folder = path.substr(0, path.rfind('/'));
    const std::string parent = folder.substr(0, folder.rfind('/'));
    ::mkdir(parent.c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    Fd file{::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
    if (file.fd < 0)
        return errno == EEXIST;  // made by a concurrent caller: read it
    std::array<unsigned char, kKeySize> key{};
    const bool ok = RAND_bytes(key.data(), static_cast<int>(kKeySize)) == 1 &&
                    ::write(file.fd, key.data(), key.size()) == static_cast<ssize_t>(kKeySize);
    secureZero(key.data(), key.size());
    // A partly written key must not stay behind, as every later readKey would reject it and O_EXCL
    // would prevent a new one.
    if (!ok) {
        ::unlink(path.c_str());
        error = kProtectErrorKeyFile;
    }
    return ok;
}

const unsigned char* keyBytes(const Secret& key) { return reinterpret_cast<const unsigned char*>(key.reveal().data()); }

}  // namespace

std::string protectKeyPath() { return homeFolder() + "/.config/norvex/protect.key"; }

std::optional<std::vector<unsigned char>> protectMemory(std::string_view secret, int& error)
{
    const std::string path = protectKeyPath();
    Secret key;
    if (!readKey(path, key, error)) {
        // Only a missing file leads to a new key; one with the wrong owner, mode or size is never
        // replaced. The second readKey also picks up a key that another caller has just made.
        if (error != kProtectErrorNoKey || !createKey(path, error) || !readKey(path, key, error))
            return std::nullopt;
    }
    // GCM ciphertext is as long as its plaintext, so an 8-byte secret gives 12 + 8 + 1 + 16 = 37
    // bytes.
    std::vector<unsigned char> block(kNonceSize + secret.size() + 1 + kTagSize);
    unsigned char* nonce = block.data();
    unsigned char* sealed = nonce + kNonceSize;
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    int tail = 0;
    const unsigned char zero = 0;
    // The nonce is drawn afresh for each block, because GCM breaks down when a nonce is repeated
    // under one key.
    const bool ok = ctx && RAND_bytes(nonce, kNonceSize) == 1 &&
                    EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, keyBytes(key), nonce) == 1 &&
                    EVP_EncryptUpdate(ctx.get(), sealed, &len, reinterpret_cast<const unsigned char*>(secret.data()),
                                      static_cast<int>(secret.size())) == 1 &&
                    EVP_EncryptUpdate(ctx.get(), sealed + len, &tail, &zero, 1) == 1 &&
                    EVP_EncryptFinal_ex(ctx.get(), sealed + len + tail, &tail) == 1 &&
                    EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize,
                                        block.data() + block.size() - kTagSize) == 1;
    if (!ok) {
        error = kProtectErrorKeyFile;
        return std::nullopt;
    }
    error = 0;
    return block;
}

std::optional<Secret> unprotectMemory(std::span<const unsigned char> block, int& error)
{
    // The smallest valid block is 29 bytes: nonce, tag and the sealed zero byte of an empty
    // secret.
    if (block.size() < kNonceSize + kTagSize + 1) {
        error = kProtectErrorInvalidData;
        return std::nullopt;
    }
    Secret key;
    if (!readKey(protectKeyPath(), key, error))
        return std::nullopt;
    const std::size_t sealedSize = block.size() - kNonceSize - kTagSize;
    std::string plain(sealedSize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    std::vector<unsigned char> tag(block.end() - kTagSize, block.end());
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    int tail = 0;
    const bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, keyBytes(key), block.data()) == 1 &&
                    EVP_DecryptUpdate(ctx.get(), out, &len, block.data() + kNonceSize, static_cast<int>(sealedSize)) == 1 &&
                    EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
                    EVP_DecryptFinal_ex(ctx.get(), out + len, &tail) == 1;
    const Secret sealedText(std::move(plain));
    // Decryption writes its output before the tag is checked in EVP_DecryptFinal_ex, so the text
    // must not be used unless ok holds.
    if (!ok) {
        error = kProtectErrorInvalidData;
        return std::nullopt;
    }
    error = 0;
    const std::string_view text = sealedText.reveal();
    // Drops the appended zero byte; a secret that itself contains a zero byte comes back only up
    // to it.
    return Secret(text.substr(0, text.find('\0')));
}

std::string protectPassword(std::string_view password)
{
    int error = 0;
    const auto block = protectMemory(password, error);
    if (!block)
        throw std::runtime_error("Protecting the password failed. Error: " + std::to_string(error));
    // Base64 turns each started group of 3 bytes into 4 characters, so 37 bytes need 52.
    // EVP_EncodeBlock also writes a closing zero, which lands on the string's own terminator.
    std::string text(4 * ((block->size() + 2) / 3), '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), block->data(),
                                        static_cast<int>(block->size()));
    text.resize(static_cast<std::size_t>(written));
    return text;
}

}  // namespace platform
