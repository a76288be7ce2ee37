// What the viewer application's tests share: one offscreen QApplication, a
// desktop widget whose client writes into a recording transport and has been
// through the RFB handshake, and an answerer for the next modal box.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>

#include "tests/unit/viewer/rfb/RfbServerBytes.h"
#include "tests/unit/viewer/rfb/RfbTestSupport.h"
#include "viewer/app/RfbServerDesktop.h"
#include "viewer/rfb/QRfbClient.h"

namespace lumikon::test {

inline void ensureWidgetApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "lumikon_app_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's input devices outlive a static application badly.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    // A window closed by one test must not end the loop another test runs.
    QApplication::setQuitOnLastWindowClosed(false);
}

// The first member of a fixture whose widgets are members.
struct WidgetApplication {
    WidgetApplication() { ensureWidgetApplication(); }
};

// Gives `desktop` a client over a recording transport and runs the server's
// side of the handshake, so the desktop is initialised; returns the transport
// with the handshake's writes already taken.
inline std::shared_ptr<RecordingTransport> connectDesktop(RfbServerDesktop& desktop, quint16 width = 1920,
                                                          quint16 height = 1080,
                                                          const QString& name = QStringLiteral("LZ4#desk 10.1.2.3")) {
    auto transport = std::make_shared<RecordingTransport>();
    auto client = std::make_unique<QRfbClient>();
    client->setConnection(transport);
    QRfbClient* raw = client.get();
    desktop.attachClient(std::move(client));
    const QByteArray server = handshake38(width, height, name);
    raw->processInput(server.constData(), server.size());
    transport->take();
    return transport;
}

// The KeyEvents in `bytes` as (down, keysym) pairs; other messages are skipped.
struct SeenKey {
    bool down;
    quint32 keysym;
    bool operator==(const SeenKey&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const SeenKey& key) {
        return out << (key.down ? "press 0x" : "release 0x") << std::hex << key.keysym << std::dec;
    }
};

// Walks the client messages in `bytes` (key 8 bytes, pointer 6, update
// request 10, termination 2) and hands each to `visit`.
template <typename Visit>
void walkClientMessages(const QByteArray& bytes, Visit visit) {
    qsizetype at = 0;
    while (at < bytes.size()) {
        const auto type = static_cast<quint8>(bytes[at]);
        const qsizetype length = type == 4 ? 8 : type == 5 ? 6 : type == 3 ? 10 : 2;
        visit(type, bytes.mid(at, length));
        at += length;
    }
}

inline quint32 bigEndianAt(const QByteArray& bytes, int at, int width) {
    quint32 value = 0;
    for (int n = 0; n < width; ++n) value = (value << 8) | static_cast<quint8>(bytes[at + n]);
    return value;
}

inline std::vector<SeenKey> keyEvents(const QByteArray& bytes) {
    std::vector<SeenKey> keys;
    walkClientMessages(bytes, [&](quint8 type, const QByteArray& message) {
        if (type == 4) keys.push_back({message[1] != 0, bigEndianAt(message, 4, 4)});
    });
    return keys;
}

struct SeenPointer {
    quint8 mask;
    quint16 x;
    quint16 y;
    bool operator==(const SeenPointer&) const = default;
};
inline std::vector<SeenPointer> pointerEvents(const QByteArray& bytes) {
    std::vector<SeenPointer> pointers;
    walkClientMessages(bytes, [&](quint8 type, const QByteArray& message) {
        if (type == 5)
            pointers.push_back({static_cast<quint8>(message[1]), static_cast<quint16>(bigEndianAt(message, 2, 2)),
                                static_cast<quint16>(bigEndianAt(message, 4, 2))});
    });
    return pointers;
}

// What the next modal message box showed, answered with `answer`; `meanwhile`
// runs while the box is up, before the answer. A box without that button is
// dismissed, so the test fails instead of waiting for good.
struct SeenBox {
    QString title;
    QString text;
    QString informative;
    QMessageBox::StandardButtons buttons;
    bool shown = false;
};
inline std::shared_ptr<SeenBox> answerNextBox(QMessageBox::StandardButton answer,
                                              std::function<void()> meanwhile = {}) {
    auto seen = std::make_shared<SeenBox>();
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, seen, answer, meanwhile] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->informative = box->informativeText();
        seen->buttons = box->standardButtons();
        seen->shown = true;
        poll->stop();
        poll->deleteLater();
        if (meanwhile) meanwhile();
        if (QAbstractButton* button = box->button(answer)) {
            button->click();
        } else {
            box->reject();
        }
    });
    poll->start();
    return seen;
}

}  // namespace lumikon::test
