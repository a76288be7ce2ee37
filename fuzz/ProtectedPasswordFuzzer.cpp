// Any bytes as the -encrypt password text and as the user's protect.key,
// picked by the first byte: 0, the text against a good key; 1, a key file of
// the next byte's length (at most 40) and mode bits (third byte) from the
// bytes that follow, then the rest as the text; 2, the rest protected and
// unprotected again, which must give it back up to its first zero byte;
// 3, the rest as a protected block itself.
#include "platform/protect/MemoryProtect.h"
#include "wsman/transport/ProtectedPassword.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include <stdlib.h>

namespace {

namespace fs = std::filesystem;

fs::path home;

void removeHome() { fs::remove_all(home); }

void writeKey(std::string_view bytes, mode_t mode)
{
    const std::string path = platform::protectKeyPath();
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fchmod(fd, mode) != 0)
        std::abort();
    ::close(fd);
}

void goodKey() { writeKey("0123456789abcdef0123456789abcdef", 0600); }

void roundTrip(std::string_view text)
{
    goodKey();
    const std::string protectedText = platform::protectPassword(text);
    const platform::Secret password = pelk::decryptProtectedPassword(protectedText);
    if (password.reveal() != text.substr(0, text.find('\0'))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char folder[] = "/dev/shm/fuzz-protect-XXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    home = folder;
    fs::create_directories(home / ".config" / "norvex");
    ::setenv("HOME", folder, 1);
    std::atexit(removeHome);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 4) {
    case 0:
        goodKey();
        (void)pelk::decryptProtectedPassword(rest);
        break;
    case 1: {
        if (rest.size() < 2) return 0;
        const std::size_t length = std::min<std::size_t>(static_cast<std::uint8_t>(rest[0]) % 41, rest.size() - 2);
        const mode_t mode = static_cast<std::uint8_t>(rest[1]) & 0777;
        writeKey(rest.substr(2, length), mode);
        (void)pelk::decryptProtectedPassword(rest.substr(2 + length));
        break;
    }
    case 2:
        roundTrip(rest);
        break;
    default: {
        goodKey();
        int error = 0;
        const auto block = std::span(reinterpret_cast<const unsigned char*>(rest.data()), rest.size());
        if (!platform::unprotectMemory(block, error) && error == 0) std::abort();
        break;
    }
    }
    return 0;
}
