// The byte path under the RFB client: what the client writes goes out here, in
// call order. The tunnel (and, in tests, a plain TCP socket) implements it;
// received bytes come back through QRfbClient::processInput.
#pragma once

#include <cstddef>

namespace lumikon {

class RfbTransport {
public:
    virtual ~RfbTransport() = default;
    virtual bool isConnected() const = 0;
    // Sends the bytes, or drops them when there is no connection (no error).
    virtual void Write(const char* data, std::size_t size) = 0;
    // Ends the connection; the transport's owner then decides on a reconnect.
    virtual void close() = 0;
};

}  // namespace lumikon
