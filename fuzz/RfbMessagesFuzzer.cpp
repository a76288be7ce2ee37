// Any bytes as what the KVM server sends the viewer: the RFB client's receive
// state machine from the version exchange on, fed in pieces whose sizes come
// from the first byte, every rectangle decoded as the client does.
#include <QByteArray>
#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

#include "viewer/rfb/QRfbClient.h"

namespace {

class FuzzRfbTransport : public lumikon::RfbTransport {
public:
    bool isConnected() const override { return true; }
    void Write(const char*, std::size_t size) override { written += size; }
    void close() override {}
    std::size_t written = 0;
};

void ensureFuzzRfbApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "fuzz_rfb_messages";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ensureFuzzRfbApplication();
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 64;
    lumikon::QRfbClient client;
    client.setConnection(std::make_shared<FuzzRfbTransport>());
    // The viewer makes a framebuffer image of the announced size; past a
    // screen of 4096 x 4096 that is the harness's memory, not the reader.
    bool tooLarge = false;
    QObject::connect(&client, &lumikon::QRfbClient::Initialization,
                     [&tooLarge](qint32 w, qint32 h, qint32, QString, QString, QString, QString, QString) {
                         tooLarge = static_cast<std::int64_t>(w) * h > 4096 * 4096;
                     });
    for (std::size_t at = 1; at < size && !tooLarge; at += piece) {
        const std::size_t n = std::min(piece, size - at);
        client.processInput(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(n));
    }
    QCoreApplication::removePostedEvents(nullptr);
    return 0;
}
