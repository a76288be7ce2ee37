// Serving a local image for folder redirection: the HTTP port from the file
// server's configuration, and our own image server, bound to the local
// address that reaches the managed system and kept for as long as the
// command runs (until its input ends).
#pragma once

#include "cim/services/FolderRedirection.h"
#include "net/ImageFileServer.h"

#include <memory>
#include <string>

namespace vantrel {

// "http_port" of the file server's configuration as text; false after its message.
bool readHttpPort(std::string& port);

class FolderImageServing {
public:
    explicit FolderImageServing(pelk::IClient& connection);

    // Starts the image server when folder redirection asks for it.
    pelk::FolderImageServer server();
    // With an image being served: waits until a line or the end of the input arrives.
    void serveUntilInputEnds();
    // Why serving could not start (said on standard error as it happened), or empty.
    const std::string& failure() const { return failure_; }

private:
    std::optional<std::string> start(const std::string& imagePath, const std::string& port);
    std::optional<std::string> refuse(const std::string& reason);

    pelk::IClient& connection_;
    std::unique_ptr<pelk::net::ImageFileServer> server_;
    std::string url_;
    std::string failure_;
};

// The image's path as the end of its URL: percent-encoded, starting with "/".
std::string folderImageName(const std::string& imagePath);
// "http://address:port" and the server's `urlPath` (its random segment and the image's name).
std::string folderImageUrl(const std::string& address, std::uint16_t port, const std::string& urlPath);

}  // namespace vantrel
