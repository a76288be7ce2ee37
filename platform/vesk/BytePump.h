// One direction of a relayed connection: what one stream reads is written to
// the other until either side ends or fails.
#pragma once

#include <utility>  // Boost 1.74's awaitable.hpp uses std::exchange without it

#include <boost/asio/awaitable.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/system/system_error.hpp>

#include <cstddef>
#include <vector>

namespace platform::vesk {

inline constexpr std::size_t kCopyBufferSize = 65536;

// Returns when `from` ends or either stream fails; the caller closes both.
template <class From, class To>
boost::asio::awaitable<void> copyBytes(From& from, To& to) {
    std::vector<char> data(kCopyBufferSize);
    try {
        for (;;) {
            std::size_t size = co_await from.async_read_some(boost::asio::buffer(data), boost::asio::use_awaitable);
            co_await boost::asio::async_write(to, boost::asio::buffer(data.data(), size), boost::asio::use_awaitable);
        }
    } catch (const boost::system::system_error&) {
    }
}

}  // namespace platform::vesk
