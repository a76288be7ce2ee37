/*
 * Drives QRfbClient through RFB sessions by feeding it the bytes a server would send and checking
 * its state, the bytes it writes and the signals it emits. Input goes in through processInput, or
 * through OnRead where a second thread delivers it; RecordingTransport collects the writes until
 * take() fetches them, and ClientSignals records the signals. A session must pass the handshake
 * before messages are read, so most tests start with connect38 or feed handshake38. The clock and
 * compressionType are shared beyond a single client, so the fixture restores them after each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "tests/unit/viewer/rfb/RfbServerBytes.h"
#include "tests/unit/viewer/rfb/RfbTestSupport.h"
#include "viewer/rfb/CompressionType.h"
#include "viewer/rfb/RfbClientMessages.h"

namespace lumikon {
namespace {

using namespace lumikon::test;

class RfbClientStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureRfbTestApplication();
        transport = std::make_shared<RecordingTransport>();
        client.setConnection(transport);
        // The global clock now points into this fixture, so TearDown has to clear it before the
        // members are destroyed.
        platform::setClockForTesting(&clock);
    }
    // Runs while client and clock still exist. compressionType is reset because a handshake
    // overwrites it with what the desktop name says, which would otherwise carry over into later
    // tests.
    void TearDown() override {
        platform::setClockForTesting(nullptr);
        compressionType() = QStringLiteral("LZ0");
    }

    void feed(const QByteArray& bytes) { client.processInput(bytes.constData(), bytes.size()); }
    void feedByteByByte(const QByteArray& bytes) {
        for (char byte : bytes) client.processInput(&byte, 1);
    }
    // Handshake done and the writes of it dropped.
    void connect38(quint16 w = 8, quint16 h = 4) {
        // The tests go on to feed messages, so the handshake has to end exactly where a message
        // type byte is expected.
        feed(handshake38(w, h));
        ASSERT_EQ(client.protocolState(), RfbState::MessageType);
        transport->take();
    }

    platform::FakeClock clock;
    QRfbClient client;
    std::shared_ptr<RecordingTransport> transport;
    // Takes the client by reference, so it is declared after it: built later and destroyed
    // earlier.
    ClientSignals seen{client};
};

// One server version and its security exchange. expectedWrites ends with ClientInit; what follows
// ServerInit is the same for all rows and is added by the test.
struct HandshakeCase {
    const char* name;
    QByteArray serverBytes;  // up to ServerInit
    QByteArray expectedWrites;
    QString protocolText;
};

// The reply differs by version: 3.3 is told the security type and answers only with ClientInit,
// while 3.7 and 3.8 first write the chosen type, hence two 0x01 bytes. Version 3.8 also reads a
// result before ClientInit. The reported text is not always the version answered: for 4.1 the
// reply is 003.003 but the text is 004.003.
TEST_F(RfbClientStateTest, HandshakeOfEachVersion) {
    const QByteArray init = serverInitBytes(8, 4, xrgbFormatBytes(), QStringLiteral("desk"));
    // What must follow ServerInit: SetEncodings, then SetPixelFormat (type 0, three padding bytes
    // and the 16-byte format), then an incremental request for the whole 8 x 4 framebuffer.
    const QByteArray after = setEncodingsMessage() + QByteArray(4, '\0') + xrgbFormatBytes() +
                             framebufferUpdateRequestMessage(true, 8, 4);
    // In 3.3 the server names the type as a 32-bit number, here 1 for None; later versions send a
    // count and one byte per type.
    const QByteArray none32("\0\0\0\x01", 4);
    const QByteArray ok32("\0\0\0\0", 4);
    const std::vector<HandshakeCase> cases = {
        {"3.3", "RFB 003.003\n" + none32, "RFB 003.003\n\x01", "RFB 003.003"},
        {"3.7 picks None among two", "RFB 003.007\n" + QByteArray("\x02\x02\x01", 3), "RFB 003.007\n\x01\x01",
         "RFB 003.007"},
        {"3.8 waits for the result", "RFB 003.008\n" + QByteArray("\x02\x02\x01", 3) + ok32,
         "RFB 003.008\n\x01\x01", "RFB 003.008"},
        {"minor 889 is 8", "RFB 003.889\n" + QByteArray("\x01\x01", 2) + ok32, "RFB 003.008\n\x01\x01",
         "RFB 003.008"},
        {"4.1 answers as 3.3", "RFB 004.001\n" + none32, "RFB 003.003\n\x01", "RFB 004.003"},
        {"no version text", "XYZ 003.008\n" + none32, "RFB 003.003\n\x01", "RFB 003.003"},
        {"control characters are removed first", "RFB 003.0\r08" + QByteArray("\x01\x01", 2) + ok32,
         "RFB 003.008\n\x01\x01", "RFB 003.008"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        QRfbClient c;
        auto t = std::make_shared<RecordingTransport>();
        c.setConnection(t);
        ClientSignals s(c);
        const QByteArray all = row.serverBytes + init;
        // The whole server side arrives in one delivery, so the client has to go on from step to
        // step in its buffer without waiting for more input.
        c.processInput(all.constData(), all.size());
        // One exact comparison of the joined bytes also fixes the order of the writes and rules
        // out extra ones.
        EXPECT_EQ(t->take(), row.expectedWrites + after);
        ASSERT_EQ(s.inits.size(), 1u);
        EXPECT_EQ(s.inits[0].protocol, row.protocolText);
        EXPECT_EQ(s.inits[0].width, 8);
        EXPECT_EQ(s.inits[0].height, 4);
        EXPECT_EQ(s.inits[0].bitsPerPixel, 32);
        EXPECT_EQ(s.inits[0].colours,
                  QStringLiteral("MAX Red: 255, Green: 255, Blue: 255 \nAND Shift Red: 16, Green: 8, Blue: 0"));
    }
}

// A refusal during security leaves the client in the step that failed rather than in Failed.
// ClientInit must not be sent, since that would carry on a session the server has turned down.
TEST_F(RfbClientStateTest, SecurityFailuresWaitWithoutWritingInit) {
    struct Row {
        const char* name;
        QByteArray bytes;
        QByteArray writes;
        RfbState state;
    };
    QByteArray reason;
    // A reason as the server sends it: a 32-bit length of 6, then the text.
    putU32(reason, 6);
    reason.append("denied");
    // The explicit sizes keep the zero bytes inside the literals: 12 bytes of version plus the
    // security bytes, such as 12 + 1 + 1 + 4 = 18 in the last row. There the single 0x01 written
    // is the chosen type, not ClientInit.
    const std::vector<Row> rows = {
        {"3.3 type 2", QByteArray("RFB 003.003\n\0\0\0\x02", 16), "RFB 003.003\n", RfbState::Security},
        {"3.8 without None", QByteArray("RFB 003.008\n\x01\x02", 14), "RFB 003.008\n", RfbState::Security},
        {"3.8 no types", QByteArray("RFB 003.008\n\0", 13) + reason, "RFB 003.008\n", RfbState::Security},
        {"3.8 result failed", QByteArray("RFB 003.008\n\x01\x01\0\0\0\x01", 18) + reason,
         "RFB 003.008\n\x01", RfbState::SecurityResult},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QRfbClient c;
        auto t = std::make_shared<RecordingTransport>();
        c.setConnection(t);
        c.processInput(row.bytes.constData(), row.bytes.size());
        EXPECT_EQ(c.protocolState(), row.state);
        EXPECT_EQ(t->take(), row.writes);
        // Whatever the refusing server sends next is not kept delivery after
        // delivery (each one is read as one more unit of the failed step).
        const QByteArray more(64 * 1024, '\x02');
        for (int n = 0; n < 8; ++n) c.processInput(more.constData(), more.size());
        // Eight deliveries bring 512 KiB in all, but at most 64 KiB may be held, so a buffer that
        // grows with each delivery fails here.
        EXPECT_LE(c.bufferedByteCountForTesting(), more.size());
    }
}

// The name is split at '#': the first part is the compression, the second the desktop name, and a
// third is dropped, as in "a#b#c". Without '#' the compression is LZO, but an empty first part
// stays empty. The address is picked out of the desktop name, IPv4 or IPv6.
TEST_F(RfbClientStateTest, DesktopNamesGiveCompressionNameAndAddress) {
    struct Row {
        QString name;
        QString compression;
        QString desktop;
        QString ip;
    };
    const std::vector<Row> rows = {
        {"LZ4#kvm 10.1.2.3 up", "LZ4", "kvm 10.1.2.3 up", "10.1.2.3"},
        {"plain host", "LZO", "plain host", ""},
        {"a#b#c", "a", "b", ""},
        {"#x fe80::1", "", "x fe80::1", "fe80::1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        QRfbClient c;
        ClientSignals s(c);
        const QByteArray bytes = handshake38(8, 4, row.name);
        c.processInput(bytes.constData(), bytes.size());
        ASSERT_EQ(s.inits.size(), 1u);
        EXPECT_EQ(s.inits[0].compression, row.compression);
        EXPECT_EQ(s.inits[0].desktopName, row.desktop);
        EXPECT_EQ(s.inits[0].ipAddress, row.ip);
        // The handshake also changes the shared value, not just the signal's copy.
        EXPECT_EQ(compressionType(), row.compression);
    }
}

// One session with every kind of unit; fed whole and one byte at a time it
// must give the same writes, signals and pixels.
QByteArray everyUnitSession() {
    // The order matters: message 187 shrinks the framebuffer to 6 x 2, so it has to come after the
    // rectangles, of which the one at x = 4 with width 4 would no longer fit.
    QByteArray s = handshake38(8, 4);
    s += updateHeader(2) + rectangleBytes(0, 0, 4, 4, 0, solidPixels(4, 4, 0x112233)) +
         rectangleBytes(4, 0, 4, 4, 0, solidPixels(4, 4, 0x445566));
    s += QByteArray("\xBD\x01\0\0", 4);                                   // cursor hidden
    s += QByteArray("\x01\0\0\0\0\x02", 6) + QByteArray(12, '\x7F');      // colour map, 2 entries
    s += QByteArray("\x03\0\0\0\0\0\0\x05hello", 13);                    // cut text
    s += QByteArray("\x02", 1);                                           // bell
    s += updateHeader(1) + rectangleBytes(0, 0, 8, 4, 50, QByteArray(9, '\x42'));  // video, no decoder
    s += QByteArray("\xBB\0\0\0", 4) + xrgbFormatBytes() + QByteArray("\0\x06\0\x02", 4);  // 187: 6 x 2
    s += QByteArray("\xBD\0\0\0", 4);                                     // cursor shown
    return s;
}

// The client must keep a partial unit until the rest arrives, and must act on it only once. The
// fixture's client gets the session whole, a second one gets single bytes, and both must match the
// same expectations.
TEST_F(RfbClientStateTest, UnitsSplitAtAnyByteReadAsWhole) {
    feed(everyUnitSession());
    const QByteArray wholeWrites = transport->take();
    QRfbClient byteClient;
    auto byteTransport = std::make_shared<RecordingTransport>();
    byteClient.setConnection(byteTransport);
    ClientSignals byteSeen(byteClient);
    const QByteArray session = everyUnitSession();
    for (char byte : session) byteClient.processInput(&byte, 1);

    EXPECT_EQ(byteTransport->take(), wholeWrites);
    for (const ClientSignals* s : {&seen, &byteSeen}) {
        ASSERT_EQ(s->rects.size(), 2u);
        EXPECT_EQ(s->rects[1].rect, QRect(4, 0, 4, 4));
        // Pixel positions count from the rectangle's corner, so (3, 3) is the last pixel of the 4
        // x 4 rectangle placed at x = 4.
        EXPECT_EQ(s->rects[1].image.pixel(3, 3), 0xFF445566u);
        EXPECT_EQ(s->cursor, (std::vector<bool>{false, true}));
        // The second init comes from message 187, which reports the new size and format as
        // ServerInit does.
        ASSERT_EQ(s->inits.size(), 2u);
        EXPECT_EQ(s->inits[1].width, 6);
        EXPECT_EQ(s->inits[1].height, 2);
        EXPECT_EQ(s->failures, 0);
    }
    // Back at the message type after the last byte, so no unit consumed too little or still waits
    // for more.
    EXPECT_EQ(byteClient.protocolState(), RfbState::MessageType);
    // Requests: after ServerInit (incremental), after the raw update (full),
    // after the video update (full), after 187 (incremental, new size).
    const QByteArray expected = QByteArray("RFB 003.008\n\x01\x01", 14) + setEncodingsMessage() +
                                QByteArray(4, '\0') + xrgbFormatBytes() +
                                framebufferUpdateRequestMessage(true, 8, 4) +
                                framebufferUpdateRequestMessage(false, 8, 4) +
                                framebufferUpdateRequestMessage(false, 8, 4) +
                                framebufferUpdateRequestMessage(true, 6, 2);
    EXPECT_EQ(wholeWrites, expected);
}

TEST_F(RfbClientStateTest, EmptyRectanglesAreReadPastAndEmptyUpdatesAskForNothing) {
    connect38();
    // A rectangle of data length 0 is followed by a real one of the same update.
    feed(updateHeader(2) + rectangleBytes(0, 0, 4, 4, 0, QByteArray()) +
         rectangleBytes(0, 0, 2, 2, 0, solidPixels(2, 2, 0xABCDEF)));
    // The empty rectangle gives no signal but counts towards the two announced, so the update ends
    // after the second.
    ASSERT_EQ(seen.rects.size(), 1u);
    EXPECT_EQ(seen.rects[0].image.pixel(1, 1), 0xFFABCDEFu);
    EXPECT_EQ(transport->take(), framebufferUpdateRequestMessage(false, 8, 4));

    // Updates of nothing: no request, and the next message is read.
    feed(updateHeader(0) + updateHeader(1) + rectangleBytes(0, 0, 4, 4, 0, QByteArray()) +
         QByteArray("\xBD\0\0\0", 4));
    // Neither update brought data, so no request goes out. The cursor message behind them is still
    // recognised, which shows that reading stayed aligned.
    EXPECT_EQ(transport->take(), QByteArray());
    EXPECT_EQ(seen.cursor, std::vector<bool>{true});
    EXPECT_EQ(client.protocolState(), RfbState::MessageType);
}

// Three rectangles are announced and only the last can be drawn. The other two must still count,
// or the client would wait for more rectangles and never ask for the next update.
TEST_F(RfbClientStateTest, FailedAndUnknownRectanglesCountAsDone) {
    connect38();
    // x = 6 plus width 4 is 10, past the framebuffer width of 8.
    feed(updateHeader(3) + rectangleBytes(6, 0, 4, 4, 0, solidPixels(4, 4, 1)) +  // leaves the framebuffer
         rectangleBytes(0, 0, 1, 1, 5, QByteArray(7, '\x01')) +                   // encoding 5
         rectangleBytes(0, 0, 1, 1, 0, solidPixels(1, 1, 0x010203)));
    ASSERT_EQ(seen.rects.size(), 1u);
    EXPECT_EQ(seen.rects[0].rect, QRect(0, 0, 1, 1));
    EXPECT_EQ(transport->take(), framebufferUpdateRequestMessage(false, 8, 4));
}

// The length of an unknown message cannot be known, so the client cannot find the next one and has
// to stop.
TEST_F(RfbClientStateTest, UnknownMessageTypeEndsReadingUntilReset) {
    connect38();
    // The valid cursor message in the same delivery must be discarded with the unknown one; the
    // later feed checks the same for a new delivery.
    feed(QByteArray("\x04", 1) + QByteArray("\xBD\0\0\0", 4));
    EXPECT_EQ(seen.failures, 1);
    EXPECT_EQ(client.protocolState(), RfbState::Failed);
    feed(QByteArray("\xBD\0\0\0", 4));
    EXPECT_TRUE(seen.cursor.empty());
    EXPECT_EQ(transport->take(), QByteArray());

    // The reset makes the client expect a version line again on the same transport. The recorder
    // is not reset, hence two inits afterwards.
    client.resetProtocol();
    feed(handshake38(8, 4));
    EXPECT_EQ(client.protocolState(), RfbState::MessageType);
    EXPECT_EQ(seen.inits.size(), 2u);
}

// A client of its own for one row of a table, with what it writes and signals.
struct FreshClient {
    // The transport is declared after the client but has its initializer, so it already exists
    // when this body runs.
    FreshClient() { client.setConnection(transport); }
    void feed(const QByteArray& bytes) { client.processInput(bytes.constData(), bytes.size()); }

    QRfbClient client;
    std::shared_ptr<RecordingTransport> transport = std::make_shared<RecordingTransport>();
    ClientSignals seen{client};
};

// A rectangle header and its declared data length, without the data.
QByteArray declaredRectangle(quint16 w, quint16 h, qint32 encoding, quint32 length, quint16 x = 0) {
    QByteArray out = updateHeader(1);
    putU16(out, x);
    putU16(out, 0);
    putU16(out, w);
    putU16(out, h);
    putU32(out, static_cast<quint32>(encoding));
    putU32(out, length);
    // Encoding 50 carries four more bytes between the length and the data, and they belong to the
    // header.
    if (encoding == 50) out.append(4, '\0');
    return out;
}

// ServerInit of an 8 x 4 framebuffer announcing a name of `length` bytes.
QByteArray handshakeWithNameLength(quint32 length) {
    QByteArray out = handshake38(8, 4, QString());
    // An empty name leaves only its 32-bit length at the end; those four bytes are replaced by the
    // length under test.
    out.chop(4);
    putU32(out, length);
    return out;
}

// Follows bytes that make the client expect a reason with a length only, so no reason text is ever
// sent.
QByteArray refusedReason(const QByteArray& before, quint32 length) {
    QByteArray out = before;
    putU32(out, length);
    return out;
}

// Every size or length the server declares is checked before anything is
// buffered or allocated for it: past its bound the stream is refused at once,
// at the bound it is read. None of the rows sends the declared data.
TEST_F(RfbClientStateTest, DeclaredSizesAreCheckedBeforeAnythingIsHeld) {
    // Video may be larger than its raw pixels by this much: 8 x 4 x 4 = 128 bytes plus 1 MiB is
    // the bound used below.
    constexpr quint32 kVideoSlack = 1024 * 1024;
    struct Row {
        const char* name;
        bool inSession;  // after an 8 x 4, 32 bpp handshake
        QByteArray bytes;
        RfbState state;  // Failed: refused
        QString refusal;  // part of refusalText
        // Rows within a session expect 1, which is the handshake's own init; a refused message
        // must not add another.
        size_t inits;
    };
    // Bounds are tested in pairs, at the limit and one past it. Raw data may fill its pixels, 8 x
    // 4 x 4 = 128 bytes. Ultra may reach LZO's worst case, 128 + 128 / 16 + 64 + 3 = 203.
    // Rectangles that will not be drawn are not refused even at 4 GiB, because their data is
    // skipped as it arrives and never has to be held.
    const std::vector<Row> rows = {
        {.name = "framebuffer of 65535 x 65535", .inSession = false, .bytes = handshake38(65535, 65535),
         .state = RfbState::Failed, .refusal = "65535 x 65535 is larger than the viewer's limit of 16384 x 16384",
         .inits = 0},
        {.name = "one column past the widest", .inSession = false, .bytes = handshake38(16385, 2),
         .state = RfbState::Failed, .refusal = "16385 x 2", .inits = 0},
        {.name = "one row past the tallest", .inSession = false, .bytes = handshake38(2, 16385),
         .state = RfbState::Failed, .refusal = "2 x 16385", .inits = 0},
        {.name = "widest framebuffer", .inSession = false, .bytes = handshake38(16384, 1),
         .state = RfbState::MessageType, .refusal = "", .inits = 1},
        {.name = "tallest framebuffer", .inSession = false, .bytes = handshake38(1, 16384),
         .state = RfbState::MessageType, .refusal = "", .inits = 1},
        {.name = "name of 4 GiB", .inSession = false, .bytes = handshakeWithNameLength(0xFFFFFFFFu),
         .state = RfbState::Failed, .refusal = "Server name of 4294967295 bytes", .inits = 0},
        {.name = "name one byte past the longest", .inSession = false, .bytes = handshakeWithNameLength(65537),
         .state = RfbState::Failed, .refusal = "limit of 65536 bytes", .inits = 0},
        {.name = "longest name", .inSession = false, .bytes = handshake38(8, 4, QString(65536, QLatin1Char('n'))),
         .state = RfbState::MessageType, .refusal = "", .inits = 1},
        {.name = "no security types, reason of 4 GiB", .inSession = false,
         .bytes = refusedReason(QByteArray("RFB 003.008\n\0", 13), 0xFFFFFFFFu), .state = RfbState::Failed,
         .refusal = "reason of 4294967295 bytes", .inits = 0},
        {.name = "failed result, reason of 65537 bytes", .inSession = false,
         .bytes = refusedReason(QByteArray("RFB 003.008\n\x01\x01\0\0\0\x01", 18), 65537),
         .state = RfbState::Failed, .refusal = "reason of 65537 bytes", .inits = 0},
        {.name = "raw rectangle declared at 4 GiB", .inSession = true,
         .bytes = declaredRectangle(8, 4, 0, 0xFFFFFFFFu), .state = RfbState::Failed,
         .refusal = "Rectangle data of 4294967295 bytes is more than a 8 x 4 rectangle of encoding 0", .inits = 1},
        {.name = "raw one byte past its pixels", .inSession = true, .bytes = declaredRectangle(8, 4, 0, 129),
         .state = RfbState::Failed, .refusal = "(128 bytes)", .inits = 1},
        {.name = "raw of exactly its pixels", .inSession = true, .bytes = declaredRectangle(8, 4, 0, 128),
         .state = RfbState::RectangleData, .refusal = "", .inits = 1},
        {.name = "Ultra past LZO's worst case", .inSession = true, .bytes = declaredRectangle(8, 4, 9, 204),
         .state = RfbState::Failed, .refusal = "encoding 9 can carry (203 bytes)", .inits = 1},
        {.name = "Ultra at LZO's worst case", .inSession = true, .bytes = declaredRectangle(8, 4, 9, 203),
         .state = RfbState::RectangleData, .refusal = "", .inits = 1},
        {.name = "video declared at 4 GiB", .inSession = true, .bytes = declaredRectangle(8, 4, 50, 0xFFFFFFFFu),
         .state = RfbState::Failed, .refusal = "encoding 50", .inits = 1},
        {.name = "video at its bound", .inSession = true, .bytes = declaredRectangle(8, 4, 50, 128 + kVideoSlack),
         .state = RfbState::RectangleData, .refusal = "", .inits = 1},
        {.name = "rectangle leaving the framebuffer is dropped as it comes", .inSession = true,
         .bytes = declaredRectangle(8, 4, 0, 0xFFFFFFFFu, 1), .state = RfbState::SkipRectangle, .refusal = "",
         .inits = 1},
        {.name = "encoding without decoder is dropped as it comes", .inSession = true,
         .bytes = declaredRectangle(8, 4, 5, 0xFFFFFFFFu), .state = RfbState::SkipRectangle, .refusal = "",
         .inits = 1},
        {.name = "187 announcing 65535 x 65535", .inSession = true,
         .bytes = QByteArray("\xBB\0\0\0", 4) + xrgbFormatBytes() + QByteArray("\xFF\xFF\xFF\xFF", 4),
         .state = RfbState::Failed, .refusal = "65535 x 65535", .inits = 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FreshClient fresh;
        if (row.inSession) fresh.feed(handshake38(8, 4));
        fresh.feed(row.bytes);
        const QRfbClient& c = fresh.client;
        EXPECT_EQ(c.protocolState(), row.state);
        // A refusal is signalled exactly once; waiting for data or skipping it is not a failure.
        EXPECT_EQ(fresh.seen.failures, row.state == RfbState::Failed ? 1 : 0);
        EXPECT_TRUE(c.refusalText().contains(row.refusal)) << c.refusalText().toStdString();
        // A search for an empty text always succeeds, so this second check is what proves that
        // accepted rows have no refusal text.
        EXPECT_EQ(c.refusalText().isEmpty(), row.refusal.isEmpty());
        EXPECT_EQ(fresh.seen.inits.size(), row.inits);
        EXPECT_TRUE(fresh.seen.rects.empty());
    }
}

// Skipping has to count the bytes exactly: one too many or too few and the next rectangle header
// would be read from the wrong place.
TEST_F(RfbClientStateTest, DroppedRectangleDataEndsTheRectangleOnceAllOfItPassed) {
    connect38();
    // 300 bytes for a rectangle that leaves the framebuffer, in pieces, then
    // a rectangle to draw in the same update.
    QByteArray update = updateHeader(2);
    // x = 7 plus width 4 is 11, past the width of 8. The 300 bytes also exceed the 4 x 4 x 4 = 64
    // that its pixels need, which does not matter for data that is dropped.
    update += rectangleBytes(7, 0, 4, 4, 0, QByteArray(300, '\x11'));
    update += rectangleBytes(0, 0, 1, 1, 0, solidPixels(1, 1, 0x0A0B0C));
    // Pieces of 7 bytes cut through headers as well as data; mid shortens the last piece by
    // itself.
    for (qsizetype at = 0; at < update.size(); at += 7) {
        const QByteArray piece = update.mid(at, 7);
        client.processInput(piece.constData(), piece.size());
    }
    ASSERT_EQ(seen.rects.size(), 1u);
    EXPECT_EQ(seen.rects[0].image.pixel(0, 0), 0xFF0A0B0Cu);
    EXPECT_EQ(seen.failures, 0);
    EXPECT_EQ(client.protocolState(), RfbState::MessageType);
    EXPECT_EQ(transport->take(), framebufferUpdateRequestMessage(false, 8, 4));
}

// The request takes effect when an update has been read. At the point where the next update
// request would go out, the client writes 0x12 and the flag, closes the transport and signals
// once.
TEST_F(RfbClientStateTest, TerminationReplacesTheNextUpdateRequest) {
    connect38();
    client.setTerminationRequested(true);
    client.setTerminationFlag(1);
    feed(updateHeader(1) + rectangleBytes(0, 0, 1, 1, 0, solidPixels(1, 1, 0)));
    EXPECT_EQ(transport->take(), QByteArray("\x12\x01", 2));
    EXPECT_TRUE(transport->closed);
    EXPECT_EQ(seen.terminations, 1);
}

// The SSH thread hands bytes over faster than the client's thread may take
// them: past a megabyte it waits until they are processed, and the stop lets it
// go without handing more over.
TEST_F(RfbClientStateTest, HandedOverBytesWaitPastAMegabyteUntilProcessedOrStopped) {
    constexpr std::size_t kChunk = 64 * 1024;
    constexpr int kChunks = 64;  // four times the bound
    const std::vector<std::uint8_t> chunk(kChunk, 0x5a);
    // Atomic because the delivering thread increments it while this thread polls it.
    std::atomic<int> delivered{0};
    auto deliverAll = [&] {
        for (int i = 0; i < kChunks; ++i) {
            client.OnRead(chunk.data(), chunk.size());
            ++delivered;
        }
    };
    std::thread sshThread(deliverAll);
    // 1 MiB / 64 KiB = 16 chunks go through before OnRead blocks.
    const int bound = static_cast<int>(InputGate::kMaxPendingBytes / kChunk);
    while (delivered.load() < bound) std::this_thread::yield();
    // Gives the other thread time to get a 17th chunk through if the limit did not hold; the count
    // alone could otherwise be read too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(delivered.load(), bound);
    EXPECT_EQ(client.handedOverByteCountForTesting(), InputGate::kMaxPendingBytes);

    // Nothing was processed so far, since this thread only spun and slept. The remaining chunks
    // can pass only once the wait here lets the client take the pending bytes.
    ASSERT_TRUE(waitFor([&] { return delivered.load() == kChunks; }));
    sshThread.join();
    // The last chunks may still be pending when their delivery returns. The second round needs an
    // empty gate to block at the same 16 chunks.
    ASSERT_TRUE(waitFor([&] { return client.handedOverByteCountForTesting() == 0; }));

    delivered = 0;
    std::thread stoppedThread(deliverAll);
    while (delivered.load() < bound) std::this_thread::yield();
    // Nobody processes input in this round, so without the stop the thread would stay blocked in
    // OnRead and the join would not return.
    client.stopSSHThread();
    stoppedThread.join();
    // The other 48 calls return too, but their bytes are not added: the pending amount stays at
    // its maximum.
    EXPECT_EQ(delivered.load(), kChunks);
    EXPECT_EQ(client.handedOverByteCountForTesting(), InputGate::kMaxPendingBytes);
}

TEST_F(RfbClientStateTest, SilenceSendsOneKeepAliveWhileConnected) {
    connect38();
    // Drops what the handshake recorded, so the comparison below sees only the value from the
    // silence.
    seen.showOrHide.clear();
    // Calls the timeout slot by name in place of waiting for a timer. Client and caller share a
    // thread, so it has run by the time this returns.
    QMetaObject::invokeMethod(&client, "readTimeOutOccured");
    EXPECT_EQ(transport->take(), keepAlivePointerEvent());
    EXPECT_EQ(seen.showOrHide, std::vector<int>{2});

    transport->connected = false;
    QMetaObject::invokeMethod(&client, "readTimeOutOccured");
    // A key event: type 4, pressed, two padding bytes and key 0x41. Without a connection it is
    // discarded, not queued, as the take() after reconnecting shows only the one sent then.
    client.writeToServer(QByteArray("\x04\x01\0\0\0\0\0\x41", 8));
    EXPECT_EQ(transport->take(), QByteArray());

    transport->connected = true;
    client.writeToServer(QByteArray("\x04\x01\0\0\0\0\0\x41", 8));
    EXPECT_EQ(transport->take(), QByteArray("\x04\x01\0\0\0\0\0\x41", 8));
    // Any input from the server ends the silence; a single bell byte is enough to make the last
    // signal 0.
    feed(QByteArray("\x02", 1));
    EXPECT_EQ(seen.showOrHide.back(), 0);
}

}  // namespace
}  // namespace lumikon
