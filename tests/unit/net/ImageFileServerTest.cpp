// The folder redirection image server on loopback: the one path answered
// whole, in part and as a head, everything else refused; the local address
// towards a host; and the path encoding of its URL.
#include "net/ImageFileServer.h"
#include "net/LocalAddress.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace pelk::net {
namespace {

// One request on a fresh connection; the whole answer (the server closes).
std::string imageServerExchange(std::uint16_t port, const std::string& request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return {};
    }
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    char buffer[4096];
    for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return answer;
}

std::string bodyOf(const std::string& answer) { return answer.substr(answer.find("\r\n\r\n") + 4); }

TEST(ImageFileServerTest, ServesTheOneImageAndNothingElse)
{
    const auto path = std::filesystem::temp_directory_path() / ("image server " + std::to_string(::getpid()) + ".iso");
    std::string image(300000, '\0');
    for (std::size_t n = 0; n < image.size(); ++n) {
        image[n] = static_cast<char>('a' + n % 26);
    }
    std::ofstream(path, std::ios::binary) << image;
    const std::string urlPath = percentEncodePath(path.string());
    std::string error;
    auto server = ImageFileServer::start("127.0.0.1", 0, path.string(), urlPath, error);
    ASSERT_TRUE(server) << error;
    const std::uint16_t port = server->port();
    ASSERT_NE(port, 0);

    const std::string whole = imageServerExchange(port, "GET " + urlPath + " HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(whole.rfind("HTTP/1.1 200 OK\r\n", 0), 0U);
    EXPECT_EQ(bodyOf(whole), image);

    const std::string part =
        imageServerExchange(port, "GET " + urlPath + " HTTP/1.1\r\nRange: bytes=10-19\r\n\r\n");
    EXPECT_EQ(part.rfind("HTTP/1.1 206", 0), 0U);
    EXPECT_NE(part.find("Content-Range: bytes 10-19/300000"), std::string::npos);
    EXPECT_EQ(bodyOf(part), image.substr(10, 10));

    const std::string head = imageServerExchange(port, "HEAD " + urlPath + " HTTP/1.1\r\n\r\n");
    EXPECT_NE(head.find("Content-Length: 300000"), std::string::npos);
    EXPECT_EQ(bodyOf(head), "");

    struct ImageServerRefusal {
        std::string request;
        const char* status;
    };
    for (const ImageServerRefusal& c :
         {ImageServerRefusal{"GET /etc/passwd HTTP/1.1\r\n\r\n", "404"},
          {"GET " + path.string() + " HTTP/1.1\r\n\r\n", "404"},  // the unencoded blank is another path
          {"PUT " + urlPath + " HTTP/1.1\r\n\r\n", "405"},
          {"GET " + urlPath + " HTTP/1.1\r\nRange: bytes=400000-\r\n\r\n", "416"}}) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(imageServerExchange(port, c.request).substr(9, 3), c.status);
    }
    server.reset();
    EXPECT_EQ(imageServerExchange(port, "GET " + urlPath + " HTTP/1.1\r\n\r\n"), "") << "gone with its owner";
    std::filesystem::remove(path);
}

TEST(ImageFileServerTest, PathEncodingAndLocalAddress)
{
    EXPECT_EQ(percentEncodePath("/tmp/a b/c%d#e?.iso"), "/tmp/a%20b/c%25d%23e%3F.iso");
    EXPECT_EQ(percentEncodePath("C:/images/fedora8.iso"), "C%3A/images/fedora8.iso");
    EXPECT_EQ(localAddressTowards("127.0.0.1", "664"), "127.0.0.1");
    EXPECT_FALSE(localAddressTowards("", "664").has_value());
}

}  // namespace
}  // namespace pelk::net
