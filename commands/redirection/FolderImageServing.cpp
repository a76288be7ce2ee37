// Folder redirection's image serving.
#include "commands/redirection/FolderImageServing.h"

#include "commands/redirection/FileServerConfig.h"
#include "core/CommandContext.h"
#include "core/InstallationPaths.h"
#include "core/OutputResult.h"
#include "net/LocalAddress.h"
#include "platform/PortText.h"

#include <iostream>
#include <optional>

namespace vantrel {

bool readHttpPort(std::string& port)
{
    return readHttpPortFrom(getFileServerConfigPath(), port);
}

std::string folderImageName(const std::string& imagePath)
{
    std::string path = imagePath;
    // An absolute path is the URL's path already; a drive path gets its slash.
    if (path.empty() || path.front() != '/') {
        path.insert(path.begin(), '/');
    }
    return pelk::net::percentEncodePath(path);
}

std::string folderImageUrl(const std::string& address, std::uint16_t port, const std::string& urlPath)
{
    const std::string host = address.find(':') != std::string::npos ? "[" + address + "]" : address;
    return "http://" + host + ":" + std::to_string(port) + urlPath;
}

FolderImageServing::FolderImageServing(pelk::IClient& connection) : connection_(connection) {}

pelk::FolderImageServer FolderImageServing::server()
{
    return [this](const std::string& imagePath, const std::string& port) { return start(imagePath, port); };
}

std::optional<std::string> FolderImageServing::start(const std::string& imagePath, const std::string& port)
{
    const std::optional<std::string> address = pelk::net::localAddressTowards(connection_.getHostName(), std::to_string(connection_.getPort()));
    if (!address) {
        return refuse("No local address reaches " + connection_.getHostName());
    }
    // 0: the server takes any free port, and the URL names the one taken.
    const std::optional<std::uint16_t> number = platform::portFromText(port, platform::PortZero::AnyFreePort);
    if (!number) {
        return refuse("Invalid web server port " + port);
    }
    // The path in the URL is the one the server answers to, byte for byte;
    // the server puts its random segment in front of the image's name.
    std::string error;
    server_ = pelk::net::ImageFileServer::start(*address, *number, imagePath, folderImageName(imagePath), error);
    if (!server_) {
        return refuse("Could not serve " + imagePath + ": " + error);
    }
    url_ = folderImageUrl(*address, server_->port(), server_->urlPath());
    return url_;
}

std::optional<std::string> FolderImageServing::refuse(const std::string& reason)
{
    failure_ = reason;
    std::cerr << "Error: " << reason << "\n";
    return std::nullopt;
}

void FolderImageServing::serveUntilInputEnds()
{
    if (!server_) {
        return;
    }
    commentaryStream(CommandContext::current().getOptions()) << "Serving " << url_ << " until the input ends (press Enter to stop)." << std::endl;
    std::string line;
    std::getline(std::cin, line);
    server_.reset();
}

}  // namespace vantrel
