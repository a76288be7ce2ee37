/*
 * Finds one display's cookie in an authority file. lookUpX11Cookie opens the path, checks what
 * kind of file it got and feeds it block by block to an X11AuthorityScanner, which cuts the bytes
 * into entries and stops at the first that matches; findX11Cookie runs the same scanner over bytes
 * already in memory. Entries are views into the bytes being scanned, and just the matching one is
 * copied out as an X11Cookie. An entry cut off by the end of a block stays in the scanner until
 * the next feed completes it.
 */
#include "redirection/X11Authority.h"

#include "platform/Interruption.h"
#include "platform/net/OwnedSocket.h"

#include <array>
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

namespace {

constexpr std::string_view kX11AuthCookieName = "MIT-MAGIC-COOKIE-1";
// The piece read at a time.
constexpr std::size_t kX11AuthBlock = 64 * 1024;

// The views point into the bytes given to x11AuthTakeEntry, so an entry must not outlive them or
// be used after they change.
struct X11AuthEntry {
    std::uint16_t family = 0;
    std::string_view address;
    std::string_view number;
    std::string_view name;
    std::string_view data;
};

// One counted field of an entry (a big-endian length, then bytes) at `at`,
// which moves past it; nothing when the bytes end inside it.
std::optional<std::string_view> x11AuthField(std::string_view bytes, std::size_t& at)
{
    // `at` never passes the end, so the subtraction cannot wrap; the same holds below once two
    // bytes are known to be there.
    if (bytes.size() - at < 2) return std::nullopt;
    // The casts keep a byte above 127 from turning negative: 0x01 0x02 gives 258, and the largest
    // field is 65535 bytes.
    const std::size_t size = (static_cast<unsigned char>(bytes[at]) << 8) | static_cast<unsigned char>(bytes[at + 1]);
    if (bytes.size() - at - 2 < size) return std::nullopt;
    const std::string_view field = bytes.substr(at + 2, size);
    at += 2 + size;
    return field;
}

// The first whole entry of `rest`, which then starts past it; nothing (and
// `rest` as it was) when the bytes end inside it.
std::optional<X11AuthEntry> x11AuthTakeEntry(std::string_view& rest)
{
    if (rest.size() < 2) return std::nullopt;
    X11AuthEntry entry;
    entry.family = static_cast<std::uint16_t>((static_cast<unsigned char>(rest[0]) << 8) |
                                              static_cast<unsigned char>(rest[1]));
    std::size_t at = 2;
    const auto address = x11AuthField(rest, at);
    const auto number = address ? x11AuthField(rest, at) : std::nullopt;
    const auto name = number ? x11AuthField(rest, at) : std::nullopt;
    const auto data = name ? x11AuthField(rest, at) : std::nullopt;
    // Each field is read only if the one before it was whole, so a missing last field stands for a
    // cut anywhere in the entry.
    if (!data) return std::nullopt;
    entry.address = *address;
    entry.number = *number;
    entry.name = *name;
    entry.data = *data;
    // `rest` moves only here, after the whole entry was read, which lets feed keep an incomplete
    // one from its first byte.
    rest.remove_prefix(at);
    return entry;
}

}  // namespace

X11AuthorityScanner::X11AuthorityScanner(std::uint16_t family, std::string address, int number)
    : family_(family), address_(std::move(address)), display_(std::to_string(number))
{
}

bool X11AuthorityScanner::feed(std::string_view bytes)
{
    if (cookie_) return true;
    // Whole entries are read from the new bytes where none is pending.
    if (!pending_.empty()) pending_.append(bytes);
    std::string_view rest = pending_.empty() ? bytes : std::string_view(pending_);
    while (const std::optional<X11AuthEntry> entry = x11AuthTakeEntry(rest)) {
        const bool forAddress =
            entry->family == kX11FamilyWild || (entry->family == family_ && entry->address == address_);
        // The number is compared as text, so display 0 matches an entry holding "0" or one with an
        // empty number.
        const bool forDisplay = entry->number.empty() || entry->number == display_;
        if (forAddress && forDisplay && entry->name == kX11AuthCookieName) {
            cookie_ = X11Cookie{std::string(entry->name), std::string(entry->data)};
            // Comes after the copy into cookie_, since the entry's views may point into pending_.
            pending_.clear();
            return true;
        }
    }
    // The temporary string is needed because `rest` may be a view of pending_ itself; what remains
    // is the start of one cut entry, or nothing.
    pending_ = std::string(rest);
    return false;
}

std::optional<X11Cookie> findX11Cookie(std::string_view authority, std::uint16_t family, std::string_view address,
                                       int number)
{
    X11AuthorityScanner scanner(family, std::string(address), number);
    scanner.feed(authority);
    return scanner.cookie();
}

std::string x11AuthorityPath()
{
    // A variable set to an empty string counts as unset, here and for HOME.
    if (const char* named = std::getenv("XAUTHORITY"); named != nullptr && *named != '\0') return named;
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::string(home) + "/.Xauthority";
    }
    return {};
}

X11AuthorityLookup lookUpX11Cookie(const std::string& path, std::uint16_t family, const std::string& address,
                                   int number, std::chrono::steady_clock::time_point deadline)
{
    if (path.empty()) return {};
    // Without waiting: opening a FIFO to read waits for a writer.
    const platform::net::OwnedSocket file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat info{};
    // The open descriptor is examined, not the path, so the kind checked is that of the very file
    // read below.
    if (!file || ::fstat(file.get(), &info) != 0) return {};
    if (S_ISFIFO(info.st_mode)) {
        return {std::nullopt, "its authority file " + path +
                                  " is a FIFO, on which a window program's X library would wait without end"};
    }
    if (!S_ISREG(info.st_mode)) return {};
    X11AuthorityScanner scanner(family, address, number);
    std::array<char, kX11AuthBlock> block{};
    for (std::size_t read = 0; read < kX11AuthorityReadLimit;) {
        platform::throwIfInterrupted();
        if (std::chrono::steady_clock::now() >= deadline) return {std::nullopt, {}, true};
        // The last block is shortened so that the total never goes over the limit.
        const ssize_t got = ::read(file.get(), block.data(), std::min(block.size(), kX11AuthorityReadLimit - read));
        // Goes back to the loop's top, where the interruption and the deadline are checked again
        // before the next read.
        if (got < 0 && errno == EINTR) continue;
        // A read error ends the loop just as the end of the file does, and the lookup then reports
        // no cookie.
        if (got <= 0) break;
        read += static_cast<std::size_t>(got);
        if (scanner.feed(std::string_view(block.data(), static_cast<std::size_t>(got)))) break;
    }
    return {scanner.cookie(), {}};
}

}  // namespace vantrel
