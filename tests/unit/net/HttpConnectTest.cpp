// The HTTP CONNECT request text and the reading of the answer's head.
#include <gtest/gtest.h>

#include "net/HttpConnect.h"

namespace pelk::net {
namespace {

TEST(HttpConnect, ReadsConnectAnswersAndBracketsIpv6Targets)
{
    EXPECT_EQ(connectResponseStatus("HTTP/1.1 200 Connection established\r\n\r\n"), 200);
    EXPECT_EQ(connectResponseStatus("HTTP/1.0 403\r\n\r\n"), 403);
    EXPECT_EQ(connectResponseStatus("HTTP/2 200 OK\r\n"), -1);
    EXPECT_EQ(connectResponseStatus("HTTP/1.1 20x OK\r\n"), -1);
    EXPECT_EQ(buildConnectRequest("fe80::1", "664"), "CONNECT [fe80::1]:664 HTTP/1.1\r\nHost: [fe80::1]:664\r\n\r\n");
}

}  // namespace
}  // namespace pelk::net
