// What the folder redirection image server answers to one request head, apart
// from the socket: the reply head and which bytes of the image follow it.
// Kept free of I/O so that any head a client on the network sends can be
// tried against it directly.
#pragma once

#include <cstdint>
#include <string>

namespace pelk::net {

struct ImageReply {
    // The whole reply head, its blank line included.
    std::string head;
    // The image bytes [first, first + count) follow the head when `body` is
    // set; `count` is also what the head gives as Content-Length.
    std::uint64_t first = 0;
    std::uint64_t count = 0;
    bool body = false;
};

// The answer to `requestHead` (the bytes read up to and including the blank
// line, and whatever came behind it) for an image of `imageSize` bytes served
// under `urlPath`: 405 for a method other than GET and HEAD, 404 for another
// path, 416 for a Range header that RFC 9110's grammar does not allow, that
// asks for several ranges or for none the image holds, else 200 (no Range
// header, or one of a unit other than bytes) or 206 with the image (GET) or
// without it (HEAD).
ImageReply answerImageRequest(const std::string& requestHead, const std::string& urlPath, std::uint64_t imageSize);

}  // namespace pelk::net
