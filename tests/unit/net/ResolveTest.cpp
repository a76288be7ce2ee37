// Name resolution: IPv4 ahead of IPv6, literals as written, numeric ports only, in range.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <boost/asio/ip/address.hpp>

#include "net/Resolve.h"

namespace pelk::net {
namespace {

using boost::asio::ip::make_address;
using boost::asio::ip::tcp;

// A refusal is an empty list, compared whole, so a literal has to give exactly one endpoint. The
// bracketed and the bare form of ::1 must give the same one. Port 65535 is the last accepted: cut
// to 16 bits, 65536 would become 0 and 70000 would become 4464.
TEST(Resolve, TakesLiteralsAsWrittenAndRefusesWhatCannotBeResolved)
{
    boost::asio::io_context io;
    struct Row { const char* host; const char* port; Endpoints expected; };
    const Row rows[] = {
        {"127.0.0.1", "664", {tcp::endpoint(make_address("127.0.0.1"), 664)}},
        {"[::1]", "16993", {tcp::endpoint(make_address("::1"), 16993)}},
        {"::1", "16993", {tcp::endpoint(make_address("::1"), 16993)}},
        {"", "664", {}},
        {"127.0.0.1", "", {}},
        {"127.0.0.1", "http", {}},  // a service name is not a port
        {"127.0.0.1", "65535", {tcp::endpoint(make_address("127.0.0.1"), 65535)}},
        {"127.0.0.1", "65536", {}},  // not wrapped to port 0
        {"127.0.0.1", "70000", {}},
        {"127.0.0.1", "-1", {}},
        {"[::1", "664", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.host) + " port " + row.port);
        EXPECT_EQ(resolveHostByDns(io, row.host, row.port), row.expected);
    }
}

TEST(Resolve, NamesGiveEveryIpv4AddressBeforeAnyIpv6OneAndNoneTwice)
{
    boost::asio::io_context io;
    // The machine's own resolver answers for localhost, so the number and families of the
    // addresses are not fixed; the checks concern order, repetition and port.
    const Endpoints local = resolveHostByDns(io, "localhost", "664");
    ASSERT_FALSE(local.empty());
    // Also holds when just one family is present.
    EXPECT_TRUE(std::is_partitioned(local.begin(), local.end(), [](const auto& e) { return e.address().is_v4(); }));
    // A set drops repeats, so equal sizes mean that no endpoint came twice.
    EXPECT_EQ(std::set<tcp::endpoint>(local.begin(), local.end()).size(), local.size());
    for (const auto& endpoint : local)
        EXPECT_EQ(endpoint.port(), 664);
}

}  // namespace
}  // namespace pelk::net
