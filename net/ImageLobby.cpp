// The image server's lobby.
#include "net/ImageLobby.h"

#include <algorithm>
#include <cctype>
#include <cerrno>

#include <sys/socket.h>

namespace pelk::net {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The longest method taken (the ones HTTP defines are at most 7 letters).
constexpr std::size_t kMaxMethod = 16;
// "HTTP/1.x", the versions the server speaks.
constexpr std::string_view kVersionPrefix = "HTTP/1.";
constexpr std::size_t kVersionLength = 8;
// What a drained refused connection may still have sent us before it is closed.
constexpr std::size_t kMaxDrain = 65536;

constexpr std::string_view kNotFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

bool isMethodChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Whether `version` is, or still may become, "HTTP/1." and a digit.
bool versionFits(std::string_view version, bool complete)
{
    if (complete) {
        return version.size() == kVersionLength && version.starts_with(kVersionPrefix) &&
               std::isdigit(static_cast<unsigned char>(version.back())) != 0;
    }
    const std::string_view prefix = version.substr(0, std::min(version.size(), kVersionPrefix.size()));
    return version.size() <= kVersionLength && kVersionPrefix.starts_with(prefix) &&
           (version.size() < kVersionLength || std::isdigit(static_cast<unsigned char>(version.back())) != 0);
}

// Answers 404 and closes at once: our end is shut for writing, and what the
// client already sent is read away so that the close does not reset the
// connection before it reads the answer.
void refuse(platform::net::OwnedSocket& socket)
{
    (void)::send(socket.get(), kNotFound.data(), kNotFound.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(socket.get(), SHUT_WR);
    char buffer[4096];
    for (std::size_t drained = 0; drained < kMaxDrain;) {
        const ssize_t got = ::recv(socket.get(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (got <= 0) {
            break;
        }
        drained += static_cast<std::size_t>(got);
    }
    socket.reset();
}

}  // namespace

RequestLineVerdict judgeRequestLine(std::string_view received, std::string_view urlPath)
{
    const std::size_t end = received.find("\r\n");
    const bool complete = end != std::string_view::npos;
    std::string_view line = received.substr(0, end);
    if (!complete && line.ends_with('\r')) {
        line.remove_suffix(1);  // its LF may be on the way
    }
    const std::size_t methodEnd = line.find(' ');
    const std::string_view method = line.substr(0, methodEnd);
    if (method.size() > kMaxMethod || !std::all_of(method.begin(), method.end(), isMethodChar) ||
        (methodEnd == 0) || (complete && methodEnd == std::string_view::npos)) {
        return RequestLineVerdict::refused;
    }
    if (methodEnd == std::string_view::npos) {
        return RequestLineVerdict::incomplete;
    }
    const std::string_view rest = line.substr(methodEnd + 1);
    const std::size_t targetEnd = rest.find(' ');
    const std::string_view target = rest.substr(0, targetEnd);
    if (targetEnd == std::string_view::npos) {
        return !complete && urlPath.starts_with(target) ? RequestLineVerdict::incomplete
                                                        : RequestLineVerdict::refused;
    }
    if (target != urlPath || !versionFits(rest.substr(targetEnd + 1), complete)) {
        return RequestLineVerdict::refused;
    }
    return complete ? RequestLineVerdict::namesImage : RequestLineVerdict::incomplete;
}

ImageLobby::ImageLobby(std::string urlPath, const ImageServerLimits& limits)
    : urlPath_(std::move(urlPath)),
      // The longest line that can still name the image, its CRLF included:
      // a connection that sent that much has its verdict.
      lineLimit_(kMaxMethod + 1 + urlPath_.size() + 1 + kVersionLength + 2),
      limits_(limits)
{
}

void ImageLobby::enter(platform::net::OwnedSocket socket, std::string peer, SteadyClock::time_point now)
{
    const auto held = std::count_if(waiting_.begin(), waiting_.end(),
                                    [&](const LobbyGuest& guest) { return guest.peer == peer; });
    if (static_cast<std::size_t>(held) >= std::max<std::size_t>(limits_.maxWaitingPerAddress, 1)) {
        evictOldestOf(&peer);
    }
    if (waiting_.size() >= std::max<std::size_t>(limits_.maxWaiting, 1)) {
        evictOldestOf(nullptr);
    }
    waiting_.push_back(LobbyGuest{.socket = std::move(socket), .peer = std::move(peer), .received = {}, .arrived = now});
}

void ImageLobby::evictOldestOf(const std::string* peer)
{
    const auto oldest = std::find_if(waiting_.begin(), waiting_.end(),
                                     [&](const LobbyGuest& guest) { return peer == nullptr || guest.peer == *peer; });
    if (oldest != waiting_.end()) {
        waiting_.erase(oldest);
    }
}

std::vector<pollfd> ImageLobby::pollEntries() const
{
    std::vector<pollfd> entries;
    entries.reserve(waiting_.size());
    for (const LobbyGuest& guest : waiting_) {
        entries.push_back(pollfd{guest.socket.get(), POLLIN, 0});
    }
    return entries;
}

std::optional<SteadyClock::time_point> ImageLobby::nextDeadline() const
{
    if (waiting_.empty()) {
        return std::nullopt;
    }
    return waiting_.front().arrived + limits_.requestLineDeadline;
}

std::vector<LobbyGuest> ImageLobby::serve(std::span<const pollfd> polled, SteadyClock::time_point now)
{
    std::vector<LobbyGuest> named;
    auto entry = polled.begin();
    for (auto guest = waiting_.begin(); guest != waiting_.end();) {
        const bool ready = entry != polled.end() && entry->fd == guest->socket.get() && entry->revents != 0;
        if (entry != polled.end()) {
            ++entry;
        }
        Outcome outcome = ready ? readFrom(*guest) : Outcome::waiting;
        if (outcome == Outcome::waiting && now >= guest->arrived + limits_.requestLineDeadline) {
            outcome = Outcome::closed;
        }
        if (outcome == Outcome::named) {
            named.push_back(std::move(*guest));
        }
        guest = outcome == Outcome::waiting ? std::next(guest) : waiting_.erase(guest);
    }
    return named;
}

ImageLobby::Outcome ImageLobby::readFrom(LobbyGuest& guest)
{
    // Never more than the longest line naming the image: the rest of the
    // head stays in the socket for the connection's own thread.
    char buffer[1024];
    const std::size_t want = std::min(sizeof buffer, lineLimit_ - std::min(lineLimit_, guest.received.size()));
    const ssize_t got = want == 0 ? 0 : ::recv(guest.socket.get(), buffer, want, MSG_DONTWAIT);
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
        return Outcome::waiting;
    }
    if (got <= 0) {
        return Outcome::closed;
    }
    guest.received.append(buffer, static_cast<std::size_t>(got));
    switch (judgeRequestLine(guest.received, urlPath_)) {
    case RequestLineVerdict::incomplete:
        return Outcome::waiting;
    case RequestLineVerdict::namesImage:
        return Outcome::named;
    case RequestLineVerdict::refused:
        refuse(guest.socket);
        return Outcome::closed;
    }
    return Outcome::closed;
}

}  // namespace pelk::net
