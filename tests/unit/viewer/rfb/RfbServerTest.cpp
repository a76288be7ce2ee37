// The client against the RFB test server over loopback TCP: handshakes, raw
// and Ultra frames in several pixel formats compared with the source image,
// the server's own messages, and what the server saw the client send.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <map>
#include <string>
#include <vector>

#include "tests/unit/viewer/rfb/RfbPeerProcess.h"
#include "tests/unit/viewer/rfb/RfbTestSupport.h"
#include "viewer/rfb/CompressionType.h"

namespace lumikon {
namespace {

using namespace lumikon::test;

// Starts the Python test server with chosen options, connects a client to it over TCP and compares
// both ends. The server shows a computed picture written to a temporary PPM file, so the expected
// value of each pixel can be calculated again, reduced to the channel bits of the format in use.
// What the client received is checked through its recorded signals and framebuffer. What it sent
// is read from the JSON lines the server writes to the record file.
constexpr int kSourceWidth = 40;
constexpr int kSourceHeight = 24;

QRgb sourcePixel(int x, int y) {
    // Only blue can exceed a byte here, as x * y reaches 39 * 23 = 897. Pixel 39,23 is (237, 231,
    // 36).
    return qRgb((x * 6 + 3) & 0xFF, (y * 10 + 1) & 0xFF, ((x * y) ^ 0xA5) & 0xFF);
}

void writeSourcePpm(const QString& path) {
    QFile file(path);
    // A failed ASSERT returns from this function only, and it needs the function to return void.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The header carries a comment line, which the server's image reader has to get past.
    file.write(QStringLiteral("P6\n# test image\n%1 %2\n255\n").arg(kSourceWidth).arg(kSourceHeight).toLatin1());
    for (int y = 0; y < kSourceHeight; ++y) {
        for (int x = 0; x < kSourceWidth; ++x) {
            const QRgb p = sourcePixel(x, y);
            const char rgb[3] = {static_cast<char>(qRed(p)), static_cast<char>(qGreen(p)),
                                 static_cast<char>(qBlue(p))};
            file.write(rgb, 3);
        }
    }
}

// Channel bits of each format the tests use: the source as the format keeps it.
const std::map<std::string, std::array<int, 3>> kFormatBits = {
    {"xrgb32", {8, 8, 8}}, {"xrgb32be", {8, 8, 8}}, {"xbgr32", {8, 8, 8}}, {"rgb24", {8, 8, 8}},
    {"rgb24be", {8, 8, 8}}, {"rgb565", {5, 6, 5}}, {"rgb565be", {5, 6, 5}}, {"rgb555", {5, 5, 5}},
    {"bgr233", {3, 3, 2}}, {"rgb30", {10, 10, 10}},
};

// Clears the low bits a narrower channel cannot hold: 237 at 5 bits becomes 29 << 3 = 232. The
// remaining bits stay zero, so full white at 5 bits is 248, not 255. The test for 8 or more also
// keeps the shift from going negative for 10-bit channels.
int keepTopBits(int value, int bits) { return bits >= 8 ? value : (value >> (8 - bits)) << (8 - bits); }

QRgb expectedPixel(const std::string& format, int x, int y) {
    // at() throws for a format missing from the table, so a misspelt name cannot pass unnoticed.
    const auto& bits = kFormatBits.at(format);
    const QRgb p = sourcePixel(x, y);
    return qRgb(keepTopBits(qRed(p), bits[0]), keepTopBits(qGreen(p), bits[1]), keepTopBits(qBlue(p), bits[2]));
}

// Where the framebuffer differs from the source as `format` keeps it; empty when equal.
std::string framebufferDifference(const QImage& fb, const std::string& format, int width, int height) {
    // Checked before the loops so that the pixel reads stay inside the image.
    if (fb.width() != width || fb.height() != height) return "framebuffer size differs";
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (fb.pixel(x, y) != expectedPixel(format, x, y)) {
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " +
                       QString::number(fb.pixel(x, y), 16).toStdString() + ", expected " +
                       QString::number(expectedPixel(format, x, y), 16).toStdString();
            }
        }
    }
    return {};
}

class RfbServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureRfbTestApplication();
        ASSERT_TRUE(dir.isValid());
        image = dir.filePath(QStringLiteral("source.ppm"));
        record = dir.filePath(QStringLiteral("record.jsonl"));
        writeSourcePpm(image);
    }
    void TearDown() override { compressionType() = QStringLiteral("LZ0"); }

    // Starts the server with `extra` options and connects a client to it.
    void start(const std::vector<std::string>& extra) {
        // The previous session's socket goes before the client it delivers to.
        transport.reset();
        // The recorder was built from the client, so it goes first.
        seen.reset();
        client.reset();
        std::vector<std::string> args = {RFBSERVER_PYTHON, RFBSERVER_SCRIPT, "--image", image.toStdString(),
                                         "--record", record.toStdString()};
        args.insert(args.end(), extra.begin(), extra.end());
        // The new server is up before the assignment stops the old one; they do not clash over a
        // port, because each announces its own.
        server = std::make_unique<RfbPeerProcess>(args, true);
        // The constructor above returns once the port line has been read or the output has ended,
        // so 0 means that no port was announced.
        ASSERT_NE(server->port(), 0) << "the RFB test server did not start";
        client = std::make_unique<QRfbClient>();
        // The recorder is attached before the transport, so it is in place when the first bytes
        // reach the client.
        seen = std::make_unique<ClientSignals>(*client);
        transport = std::make_shared<TcpTransport>(*client, server->port());
        client->setConnection(transport);
        ASSERT_TRUE(transport->waitConnected());
    }

    // The JSON lines the server recorded, once `count` are there.
    std::vector<QJsonObject> records(size_t count) {
        std::vector<QJsonObject> out;
        waitFor([&] {
            // Each attempt reads the whole file again, so the rows of the previous attempt are
            // dropped first. When the wait runs out, the rows found so far are returned, which is
            // why callers check the size themselves.
            out.clear();
            QFile file(record);
            if (!file.open(QIODevice::ReadOnly)) return false;
            for (const QByteArray& line : file.readAll().split('\n')) {
                if (!line.isEmpty()) out.push_back(QJsonDocument::fromJson(line).object());
            }
            return out.size() >= count;
        });
        return out;
    }

    static std::vector<QString> types(const std::vector<QJsonObject>& rows) {
        std::vector<QString> out;
        for (const auto& row : rows) out.push_back(row.value(QStringLiteral("type")).toString());
        return out;
    }

    // Members are destroyed from the bottom up: the transport, the recorder, the client and the
    // server go before the folder that holds the server's files.
    QTemporaryDir dir;
    QString image;
    QString record;
    std::unique_ptr<RfbPeerProcess> server;
    std::unique_ptr<QRfbClient> client;
    std::unique_ptr<ClientSignals> seen;
    std::shared_ptr<TcpTransport> transport;
};

struct ServerFrameCase {
    const char* name;
    std::vector<std::string> options;
    std::string format;
    // How many rectangles make up one full frame. Partial tiles at the edges count: 16x10 tiles on
    // 40x24 give 3 * 3 = 9, and 7x5 tiles give 6 * 5 = 30.
    size_t rectangles;
};

TEST_F(RfbServerTest, FramesEqualTheSourceImage) {
    const std::vector<ServerFrameCase> cases = {
        {"raw xrgb32, 3.3", {"--version", "3.3"}, "xrgb32", 1},
        {"raw xrgb32 big-endian, 3.7, tiles", {"--version", "3.7", "--format", "xrgb32be", "--tile", "16x10"}, "xrgb32be", 9},
        {"raw xbgr32", {"--format", "xbgr32"}, "xbgr32", 1},
        {"raw 24 bpp", {"--format", "rgb24"}, "rgb24", 1},
        {"raw 24 bpp big-endian", {"--format", "rgb24be"}, "rgb24be", 1},
        {"raw 565", {"--format", "rgb565"}, "rgb565", 1},
        {"raw 565 big-endian", {"--format", "rgb565be"}, "rgb565be", 1},
        {"raw 555", {"--format", "rgb555"}, "rgb555", 1},
        {"raw 8 bpp", {"--format", "bgr233"}, "bgr233", 1},
        {"raw 10-bit channels", {"--format", "rgb30"}, "rgb30", 1},
        {"Ultra LZ4", {"--encoding", "ultra", "--compression", "LZ4"}, "xrgb32", 1},
        {"Ultra LZO, tiles", {"--encoding", "ultra", "--compression", "LZO", "--tile", "7x5"}, "xrgb32", 30},
        {"Ultra LZ4 565", {"--encoding", "ultra", "--compression", "LZ4", "--format", "rgb565"}, "rgb565", 1},
        {"Ultra LZO 8 bpp", {"--encoding", "ultra", "--compression", "LZO", "--format", "bgr233"}, "bgr233", 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Drops the record of the previous row's server.
        QFile::remove(record);
        start(row.options);
        // The comparison below needs the whole picture, so all tiles must have arrived, not just
        // the first.
        ASSERT_TRUE(waitFor([&] { return seen->rects.size() >= row.rectangles; }));
        ASSERT_EQ(seen->inits.size(), 1u);
        EXPECT_EQ(seen->inits[0].width, kSourceWidth);
        EXPECT_EQ(seen->inits[0].height, kSourceHeight);
        EXPECT_EQ(framebufferDifference(seen->framebuffer, row.format, kSourceWidth, kSourceHeight), "");
        EXPECT_EQ(seen->failures, 0);
    }
}

TEST_F(RfbServerTest, TheClientAnnouncesItselfAsTheServerExpects) {
    // The name carries three values that are checked at the end: the compression before the '#',
    // the desktop name after it, and the address as that name's last word.
    start({"--version", "3.8", "--security-types", "2,1", "--name", "LZ4#kvm-host 192.0.2.7"});
    ASSERT_TRUE(waitFor([&] { return !seen->rects.empty(); }));
    const auto rows = records(7);
    ASSERT_GE(rows.size(), 7u);
    EXPECT_EQ(types(rows), (std::vector<QString>{"ProtocolVersion", "SecurityChoice", "ClientInit", "SetEncodings",
                                                  "SetPixelFormat", "FramebufferUpdateRequest",
                                                  "FramebufferUpdateRequest"}));
    EXPECT_EQ(rows[0].value("text").toString(), QStringLiteral("RFB 003.008\n"));
    // The server offers type 2 first, yet the client has to choose 1, which is None.
    EXPECT_EQ(rows[1].value("value").toInt(), 1);
    EXPECT_EQ(rows[3].value("encodings").toVariant().toList(), (QVariantList{50, 9}));
    const QJsonObject format = rows[4].value("format").toObject();
    EXPECT_EQ(format.value("bpp").toInt(), 32);
    EXPECT_EQ(format.value("redShift").toInt(), 16);
    // Two requests open the session, both recorded before the test looks: first an incremental
    // one, then a full one.
    EXPECT_EQ(rows[5].value("incremental").toInt(), 1);
    EXPECT_EQ(rows[5].value("width").toInt(), kSourceWidth);
    EXPECT_EQ(rows[6].value("incremental").toInt(), 0);
    EXPECT_EQ(seen->inits[0].compression, QStringLiteral("LZ4"));
    EXPECT_EQ(seen->inits[0].desktopName, QStringLiteral("kvm-host 192.0.2.7"));
    EXPECT_EQ(seen->inits[0].ipAddress, QStringLiteral("192.0.2.7"));
}

TEST_F(RfbServerTest, ServerMessagesChangeFormatSizeAndCursor) {
    start({"--script", "frame,msg189:1,msg187:20x10/rgb565,frame,msg189:0"});
    ASSERT_TRUE(waitFor([&] { return seen->cursor.size() >= 2 && seen->rects.size() >= 2; }));
    // Message 189 works inverted for the cursor signal: value 1 yields false and value 0 yields
    // true.
    EXPECT_EQ(seen->cursor, (std::vector<bool>{false, true}));
    // Message 187 makes the client emit a second initialization with the new size and format.
    ASSERT_EQ(seen->inits.size(), 2u);
    EXPECT_EQ(seen->inits[1].width, 20);
    EXPECT_EQ(seen->inits[1].height, 10);
    EXPECT_EQ(seen->inits[1].bitsPerPixel, 16);
    // The smaller screen is the top left 20x10 part of the source, not a scaled copy, so the same
    // pixel function applies.
    EXPECT_EQ(framebufferDifference(seen->framebuffer, "rgb565", 20, 10), "");
    // No SetPixelFormat after 187; an incremental request for the new size.
    const auto rows = records(8);
    // Rows 0 to 6 are the opening exchange, so row 7 is the first thing the client sends after it.
    ASSERT_GE(rows.size(), 8u);
    EXPECT_EQ(rows[7].value("type").toString(), QStringLiteral("FramebufferUpdateRequest"));
    EXPECT_EQ(rows[7].value("incremental").toInt(), 1);
    EXPECT_EQ(rows[7].value("width").toInt(), 20);
}

TEST_F(RfbServerTest, UnitsInSmallPiecesAndBodiesOfEveryMessage) {
    start({"--chunk", "7", "--encoding", "ultra", "--compression", "LZO",
           "--script", "zero,empty,bell,cuttext:clip board,colourmap:3,msg189:1,frame"});
    // The frame comes last in the script, so it can only decode correctly if the client consumed
    // the body of every earlier message to its exact length.
    ASSERT_TRUE(waitFor([&] { return seen->rects.size() >= 2; }));
    EXPECT_EQ(seen->cursor, std::vector<bool>{false});
    EXPECT_EQ(framebufferDifference(seen->framebuffer, "xrgb32", kSourceWidth, kSourceHeight), "");
    EXPECT_EQ(seen->failures, 0);
}

TEST_F(RfbServerTest, BrokenVideoRectanglesAreSkipped) {
    const QString video = dir.filePath(QStringLiteral("video.records"));
    QFile file(video);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The explicit size is needed because the first payload contains a zero byte, at which a plain
    // C string would end.
    for (const QByteArray& payload : {QByteArray("\x12\0\x0A\x0B\x01\x02", 6), QByteArray(300, '\x33')}) {
        const quint32 n = static_cast<quint32>(payload.size());
        // Each record is preceded by its length, high byte first: 300 bytes give 00 00 01 2C.
        const char length[4] = {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                                static_cast<char>(n)};
        file.write(length, 4);
        file.write(payload);
    }
    // Closing flushes the file, so the server finds both records complete.
    file.close();
    start({"--video", video.toStdString(), "--script", "video,video,frame"});
    ASSERT_TRUE(waitFor([&] { return !seen->rects.empty(); }));
    // Both video rectangles precede the frame in the stream. A single recorded rectangle, with
    // encoding 0, therefore shows that they produced no signal and that the client stayed in step
    // with the stream.
    ASSERT_EQ(seen->rects.size(), 1u);
    EXPECT_EQ(seen->rects[0].encoding, 0);
    EXPECT_EQ(seen->failures, 0);
}

TEST_F(RfbServerTest, EventsAndTheEndOfTheSessionReachTheServer) {
    std::string frames = "frame";
    // Together with the first one this makes a script of 31 frames.
    for (int i = 0; i < 30; ++i) frames += ",frame";
    start({"--script", frames});
    ASSERT_TRUE(waitFor([&] { return !seen->rects.empty(); }));
    // Type 4, pressed, two bytes of padding, then the key as four bytes, 0xFF0D.
    client->writeToServer(QByteArray("\x04\x01\0\0\0\0\xFF\x0D", 8));  // Return pressed
    // Type 5, the button mask, then x and y as two bytes each: 0x000A is 10 and 0x0014 is 20.
    client->writeToServer(QByteArray("\x05\x01\0\x0A\0\x14", 6));      // button 1 at 10,20
    client->setTerminationRequested(true);
    client->setTerminationFlag(1);
    ASSERT_TRUE(waitFor([&] { return seen->terminations == 1; }));
    EXPECT_FALSE(transport->isConnected());
    std::vector<QJsonObject> rows;
    ASSERT_TRUE(waitFor([&] {
        // records(1) is satisfied by the first line, so the outer wait repeats until the
        // termination is the last row.
        rows = records(1);
        return !rows.empty() && types(rows).back() == QStringLiteral("UserTermination");
    }));
    std::map<QString, QJsonObject> byType;
    // A later row replaces an earlier one of the same type, so the checks see the last of each. A
    // type that never came reads as an empty object with value 0 and fails them.
    for (const auto& row : rows) byType[row.value("type").toString()] = row;
    EXPECT_EQ(byType["KeyEvent"].value("key").toInt(), 0xFF0D);
    EXPECT_EQ(byType["KeyEvent"].value("down").toInt(), 1);
    EXPECT_EQ(byType["PointerEvent"].value("mask").toInt(), 1);
    EXPECT_EQ(byType["PointerEvent"].value("x").toInt(), 10);
    EXPECT_EQ(byType["PointerEvent"].value("y").toInt(), 20);
    EXPECT_EQ(byType["UserTermination"].value("flag").toInt(), 1);
}

}  // namespace
}  // namespace lumikon
