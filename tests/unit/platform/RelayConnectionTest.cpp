// The connection to the relay server ends when its caller closes it, whatever
// step it is at: the alert server's stop and every deadline rely on that.
#include "platform/vesk/RelayConnection.h"

#include "LoopbackPeers.h"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/system/system_error.hpp>

#include <optional>
#include <string>

namespace {
namespace asio = boost::asio;
using platform::vesk::RelayStep;

// A close queued just before the attempt runs when the attempt first waits:
// on the relay server's name. The resolver's cancel reaches only a resolve
// that has not begun; one under way (a slow name server, a loaded machine)
// ignores it, so the close here leaves the resolver alone.
TEST(RelayConnection, ACloseWhileTheRelayNameIsResolvedEndsTheAttempt) {
    asio::io_context io;
    auto context = pelk::net::makeTlsContext(pelk::net::TlsRole::Client, false);
    auto stream = platform::vesk::makeRelayStream(io, *context, "127.0.0.1");
    asio::ip::tcp::resolver resolver(io);
    platform::vesk::RelaySettings settings;
    settings.relayHost = "127.0.0.1";
    // Nothing listens there: an attempt that went on would fail otherwise.
    settings.relayPort = std::to_string(platformtest::freeLoopbackPort());
    RelayStep reached = RelayStep::Handshake;
    std::optional<boost::system::error_code> ended;

    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
            asio::post(io, [&] {
                boost::system::error_code ignored;
                stream->next_layer().socket().close(ignored);
            });
            try {
                co_await platform::vesk::openRelayConnection(*stream, resolver, settings, reached);
                ended = boost::system::error_code();
            } catch (const boost::system::system_error& failure) {
                ended = failure.code();
            }
        },
        asio::detached);
    io.run();

    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(*ended, asio::error::operation_aborted) << ended->message();
    EXPECT_EQ(reached, RelayStep::Connect);
    EXPECT_FALSE(stream->next_layer().socket().is_open());
}

}  // namespace
