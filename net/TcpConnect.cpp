/*
 * Runs one connect over the resolved endpoints between boundNextStep and endBound, both given the
 * same limit; redirect_error stores a failure in the returned code instead of throwing it.
 */
#include "net/TcpConnect.h"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "net/IoDeadline.h"

namespace pelk::net {

boost::asio::awaitable<boost::system::error_code> connectTcp(TcpStream& tcp, Endpoints endpoints,
                                                             std::optional<std::chrono::seconds> limit)
{
    boost::system::error_code ec;
    boundNextStep(tcp, limit);
    co_await tcp.async_connect(endpoints, boost::asio::redirect_error(boost::asio::use_awaitable, ec));
    endBound(tcp, limit);
    co_return ec;
}

}  // namespace pelk::net
