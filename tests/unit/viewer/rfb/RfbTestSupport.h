// What the RFB client tests share: a headless Qt application, a transport
// that keeps what the client writes, one over loopback TCP, and a recorder of
// the client's signals.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QTcpSocket>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "viewer/rfb/QRfbClient.h"
#include "viewer/rfb/QRfbEncodedRectangle.h"

namespace lumikon::test {

// A true-colour pixel format of `bpp` bits (depth the same), its maxima and shifts.
inline RfbPixelFormat conversionFormat(int bpp, bool big, int rmax, int gmax, int bmax, int rs, int gs, int bs) {
    RfbPixelFormat f;
    f.bitsPerPixel = static_cast<quint8>(bpp);
    f.depth = static_cast<quint8>(bpp);
    f.bigEndian = big;
    f.trueColour = true;
    f.redMax = rmax;
    f.greenMax = gmax;
    f.blueMax = bmax;
    f.redShift = rs;
    f.greenShift = gs;
    f.blueShift = bs;
    return f;
}

// One offscreen QGuiApplication for the whole test program.
inline void ensureRfbTestApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "lumikon_rfb_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

// Runs the event loop until `done` holds or a generous deadline passes (the
// deadline only keeps a broken test from hanging; nothing asserts on time).
inline bool waitFor(const std::function<bool()>& done, int deadlineMs = 20000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > deadlineMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class RecordingTransport : public RfbTransport {
public:
    bool isConnected() const override { return connected; }
    void Write(const char* data, std::size_t size) override {
        written.append(data, static_cast<qsizetype>(size));
    }
    void close() override {
        closed = true;
        connected = false;
    }
    // Takes what was written since the last call.
    QByteArray take() {
        QByteArray out = written;
        written.clear();
        return out;
    }

    QByteArray written;
    bool connected = true;
    bool closed = false;
};

// The client over a plain loopback socket, as the tunnel will carry it.
class TcpTransport : public RfbTransport {
public:
    TcpTransport(QRfbClient& client, int port) {
        QObject::connect(&socket_, &QTcpSocket::readyRead, [this, &client] {
            const QByteArray bytes = socket_.readAll();
            if (tap_ != nullptr) tap_->append(bytes);
            client.processInput(bytes.constData(), bytes.size());
        });
        socket_.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    }
    bool isConnected() const override { return socket_.state() == QAbstractSocket::ConnectedState; }
    void Write(const char* data, std::size_t size) override {
        socket_.write(data, static_cast<qint64>(size));
        socket_.flush();
    }
    void close() override { socket_.disconnectFromHost(); }
    bool waitConnected() { return socket_.waitForConnected(10000); }
    // Every byte received from now on is also appended to `tap`.
    void setTap(QByteArray* tap) { tap_ = tap; }

private:
    QTcpSocket socket_;
    QByteArray* tap_ = nullptr;
};

struct InitializationSeen {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    QString desktopName;
    QString ipAddress;
    QString colours;
    QString compression;
    QString protocol;
};

// Everything the client signals, with a copy of each drawn rectangle.
class ClientSignals {
public:
    explicit ClientSignals(QRfbClient& client) {
        QObject::connect(&client, &QRfbClient::vncUpdate, [this](QRfbEncodedRectangle* rect) {
            rects.push_back({rect->rectangle(), rect->encoding(), rect->image().copy()});
            if (!framebuffer.isNull()) rect->draw(&framebuffer);
        });
        QObject::connect(&client, &QRfbClient::Initialization,
                         [this](qint32 w, qint32 h, qint32 bpp, QString name, QString ip, QString colours,
                                QString compression, QString protocol) {
                             inits.push_back({w, h, bpp, name, ip, colours, compression, protocol});
                             framebuffer = QImage(w, h, QImage::Format_RGB32);
                             framebuffer.fill(Qt::magenta);
                         });
        QObject::connect(&client, &QRfbClient::sendShowOrHideControl,
                         [this](qint8 value) { showOrHide.push_back(value); });
        QObject::connect(&client, &QRfbClient::cursorVisibilityChanged,
                         [this](bool visible) { cursor.push_back(visible); });
        QObject::connect(&client, &QRfbClient::userTerminationCompleted, [this] { ++terminations; });
        QObject::connect(&client, &QRfbClient::protocolFailed, [this] { ++failures; });
    }

    struct Rect {
        QRect rect;
        qint32 encoding;
        QImage image;
    };
    std::vector<Rect> rects;
    std::vector<InitializationSeen> inits;
    std::vector<int> showOrHide;
    std::vector<bool> cursor;
    QImage framebuffer;
    int terminations = 0;
    int failures = 0;
};

}  // namespace lumikon::test
