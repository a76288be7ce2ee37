// The image server's lobby.
#include "net/ImageLobby.h"

#include "platform/ConstantTimeEquals.h"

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

// Whether `version` is "HTTP/1." and a digit.
bool versionFits(std::string_view version)
{
    return version.size() == kVersionLength && version.starts_with(kVersionPrefix) &&
           std::isdigit(static_cast<unsigned char>(version.back())) != 0;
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

std::size_t requestLineLimit(std::string_view urlPath)
{
    return kMaxMethod + 1 + urlPath.size() + 1 + kVersionLength + 2;
}

RequestLineVerdict judgeRequestLine(std::string_view received, std::string_view urlPath)
{
    // Nothing is judged before the line ends: a verdict on a part of it
    // would tell a prober how much of the secret that part matched.
    const std::size_t limit = requestLineLimit(urlPath);
    const std::size_t end = received.find("\r\n");
    if (end == std::string_view::npos) {
        return received.size() < limit ? RequestLineVerdict::incomplete : RequestLineVerdict::refused;
    }
    if (end + 2 > limit) {
        return RequestLineVerdict::refused;
    }
    const std::string_view line = received.substr(0, end);
    const std::size_t methodEnd = line.find(' ');
    const std::string_view method = line.substr(0, methodEnd);
    if (methodEnd == std::string_view::npos || methodEnd == 0 || method.size() > kMaxMethod ||
        !std::all_of(method.begin(), method.end(), isMethodChar)) {
        return RequestLineVerdict::refused;
    }
    const std::string_view rest = line.substr(methodEnd + 1);
    const std::size_t targetEnd = rest.find(' ');
    if (targetEnd == std::string_view::npos) {
        return RequestLineVerdict::refused;
    }
    // The whole target, however early it differs; then the version.
    const bool namesPath = platform::equalsInConstantTime(rest.substr(0, targetEnd), urlPath);
    return namesPath && versionFits(rest.substr(targetEnd + 1)) ? RequestLineVerdict::namesImage
                                                                : RequestLineVerdict::refused;
}

ImageLobby::ImageLobby(std::string urlPath, const ImageServerLimits& limits)
    : urlPath_(std::move(urlPath)),
      lineLimit_(requestLineLimit(urlPath_)),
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
