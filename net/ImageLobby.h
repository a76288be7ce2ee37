// The image server's lobby: connections that have not yet said what they
// want. The server's URL carries an unguessable path, so a client that does
// not name it is no client of ours: it must not take one of the slots, nor
// a thread, nor hold the lobby shut for the managed system.
//
// The lobby is run by the server's acceptor thread alone: it polls its
// connections with the listener, reads each one's request line (up to a
// short limit, by a short deadline), answers 404 and closes a connection
// whose line names anything else, closes one that is late or ends its
// stream, and hands on the ones that name the image. No answer, and no
// moment of one, depends on how much of the secret a line matched: every
// line is judged whole once it ends or reaches the limit, never a part of it.
#pragma once

#include "net/ImageFileServer.h"
#include "platform/net/OwnedSocket.h"

#include <chrono>
#include <cstddef>
#include <list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <poll.h>

namespace pelk::net {

// What a request line received so far says: not ended yet, naming the
// image, or refused (another target, a malformed line, or one that reached
// the limit without naming the image).
enum class RequestLineVerdict { incomplete, namesImage, refused };

// The longest request line, its CRLF included, that can name `urlPath`:
// bytes that reach it without a line end are refused.
std::size_t requestLineLimit(std::string_view urlPath);

// The verdict on `received` (the bytes from the start of the connection;
// whatever follows the line's CRLF is ignored) for the image's `urlPath`.
// Incomplete until the line ends or the bytes reach requestLineLimit(),
// whatever they hold; the target is then compared with the path in constant
// time. Fed the bytes one at a time, it gives the verdict it gives on them whole.
RequestLineVerdict judgeRequestLine(std::string_view received, std::string_view urlPath);

// A connection whose request line named the image, with the bytes read so
// far (the line and whatever came with it) and when it was accepted.
struct LobbyGuest {
    platform::net::OwnedSocket socket;
    std::string peer;
    std::string received;
    std::chrono::steady_clock::time_point arrived;
};

class ImageLobby {
public:
    // Admits the connections of the image served under `urlPath` with the
    // lobby limits of `limits`. Every connection still in it is closed with it.
    ImageLobby(std::string urlPath, const ImageServerLimits& limits);

    // Takes in a connection just accepted from `peer` (its address as bytes).
    // Past either limit of the lobby, the oldest connection of that address,
    // or else the oldest of all, is closed to make room.
    void enter(platform::net::OwnedSocket socket, std::string peer, std::chrono::steady_clock::time_point now);

    // One entry per connection, in the order serve() expects them back.
    std::vector<pollfd> pollEntries() const;
    // When the earliest deadline of a connection in the lobby passes; empty
    // when the lobby is empty.
    std::optional<std::chrono::steady_clock::time_point> nextDeadline() const;
    // Reads what the connections of `polled` (the entries of pollEntries()
    // after poll()) sent, closes the refused and the late ones, and hands
    // over those that named the image.
    std::vector<LobbyGuest> serve(std::span<const pollfd> polled, std::chrono::steady_clock::time_point now);

    std::size_t size() const { return waiting_.size(); }

private:
    enum class Outcome { waiting, named, closed };
    Outcome readFrom(LobbyGuest& guest);
    void evictOldestOf(const std::string* peer);

    std::string urlPath_;
    std::size_t lineLimit_;
    ImageServerLimits limits_;
    // Oldest first.
    std::list<LobbyGuest> waiting_;
};

}  // namespace pelk::net
