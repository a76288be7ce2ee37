// Any bytes as an authority file (XAUTHORITY), after two bytes that choose
// the connection's address family and display number (first) and the size
// of the pieces it is read in (second, 0: whole). The entry found in pieces
// must be the one found in the whole bytes, and the one the file reader finds
// in the same bytes as a file (held in a memfd).
#include "redirection/X11Authority.h"

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

int authorityFile = -1;

bool sameCookie(const std::optional<vantrel::X11Cookie>& a, const std::optional<vantrel::X11Cookie>& b)
{
    return a.has_value() == b.has_value() && (!a || (a->name == b->name && a->data == b->data));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    authorityFile = ::memfd_create("Xauthority", 0);
    if (authorityFile < 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    constexpr std::array<std::uint16_t, 4> families{vantrel::kX11FamilyLocal, vantrel::kX11FamilyInternet,
                                                     vantrel::kX11FamilyInternet6, vantrel::kX11FamilyWild};
    const std::uint16_t family = families[data[0] % families.size()];
    const int number = data[0] / 4 % 16;
    const std::string address = family == vantrel::kX11FamilyLocal ? "box" : std::string(4, '\1');
    const std::string_view file(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::size_t piece = data[1] == 0 ? file.size() + 1 : data[1];

    const std::optional<vantrel::X11Cookie> whole = vantrel::findX11Cookie(file, family, address, number);
    vantrel::X11AuthorityScanner scanner(family, address, number);
    for (std::size_t at = 0; at < file.size() && !scanner.feed(file.substr(at, piece)); at += piece) {
    }
    if (!sameCookie(scanner.cookie(), whole)) std::abort();

    if (::ftruncate(authorityFile, 0) != 0 ||
        ::pwrite(authorityFile, file.data(), file.size(), 0) != static_cast<ssize_t>(file.size())) {
        std::abort();
    }
    const vantrel::X11AuthorityLookup read =
        vantrel::lookUpX11Cookie("/proc/self/fd/" + std::to_string(authorityFile), family, address, number,
                                 std::chrono::steady_clock::now() + std::chrono::seconds(5));
    if (!read.refusal.empty() || read.late || !sameCookie(read.cookie, whole)) std::abort();
    return 0;
}
