// The authority file a window program's X library reads (XAUTHORITY, else
// ~/.Xauthority) and the MIT-MAGIC-COOKIE-1 it would send a display, read as
// the other secret files are read: opened without waiting, a regular file
// only, its bytes taken in pieces up to the first entry that serves, so that
// neither a FIFO nor a file of any size holds the display check.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// The authorization the set-up carries: empty name and data for none.
struct X11Cookie {
    std::string name;
    std::string data;
};

// Authority file families (the address an entry holds).
inline constexpr std::uint16_t kX11FamilyInternet = 0;
inline constexpr std::uint16_t kX11FamilyInternet6 = 6;
inline constexpr std::uint16_t kX11FamilyLocal = 256;
inline constexpr std::uint16_t kX11FamilyWild = 65535;

// The most of an authority file read: a real one with many entries is a few
// KiB. Past it the file is taken to hold no cookie for the display.
inline constexpr std::size_t kX11AuthorityReadLimit = std::size_t{64} << 20;

// The entry an authority file holds for a connection whose address is
// `family` and `address` (the host name for a local one) to display
// `number`, read from the file's bytes in pieces of any size: the first
// MIT-MAGIC-COOKIE-1 entry of that family and address or of any (FamilyWild)
// whose display number is that one or none. Keeps at most one entry's bytes
// (256 KiB) between pieces.
class X11AuthorityScanner {
public:
    X11AuthorityScanner(std::uint16_t family, std::string address, int number);
    // Takes the next bytes; true once the entry is found (cookie()), after
    // which further bytes are not looked at.
    bool feed(std::string_view bytes);
    const std::optional<X11Cookie>& cookie() const { return cookie_; }

private:
    std::uint16_t family_;
    std::string address_;
    std::string display_;
    std::string pending_;
    std::optional<X11Cookie> cookie_;
};

// The same over a whole file's bytes. Nothing when there is none or the
// bytes end inside an entry before it.
std::optional<X11Cookie> findX11Cookie(std::string_view authority, std::uint16_t family, std::string_view address,
                                       int number);

// The file a window program's X library reads: XAUTHORITY's, else
// ~/.Xauthority; empty when neither is named.
std::string x11AuthorityPath();

// What the authority file gave for a display.
struct X11AuthorityLookup {
    std::optional<X11Cookie> cookie;
    // Why the display cannot open for the file, as the end of a sentence (a
    // FIFO, on which the X library would wait without end); empty otherwise.
    std::string refusal;
    // The deadline came before the file was read to its entry or its end.
    bool late = false;
};

// The cookie the file at `path` holds for the display (as X11AuthorityScanner).
// A file that is missing, unreadable or not a regular file (but a FIFO)
// holds none, as the X library finds none there. Never waits on the file's
// kind; reads at most kX11AuthorityReadLimit bytes, until `deadline`. On an
// interruptible thread (platform/Interruption.h) a signal that has arrived
// throws platform::EInterrupted.
X11AuthorityLookup lookUpX11Cookie(const std::string& path, std::uint16_t family, const std::string& address,
                                   int number, std::chrono::steady_clock::time_point deadline);

}  // namespace vantrel
