// What the client writes: the handshake replies, the update requests and the
// end of the session.
#include <chrono>

#include "platform/Clock.h"
#include "viewer/rfb/QRfbClient.h"
#include "viewer/rfb/RfbClientMessages.h"
#include "viewer/rfb/RfbLog.h"

namespace lumikon {

void QRfbClient::writeToServer(const QByteArray& message) {
    if (connection_ && connection_->isConnected()) writeProtocol(message);
}

// The transport drops the bytes when it has no connection.
void QRfbClient::writeProtocol(const QByteArray& bytes) {
    if (connection_) connection_->Write(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void QRfbClient::writeClientInit() {
    rfbLogDebug("Writing Client Initialisation message");
    writeProtocol(clientInitShared());
    rfbLogDebug("Sent Client Initialisation");
}

void QRfbClient::writeSetEncodings() {
    rfbLogDebug("Writing Encodings supported by client.");
    const QByteArray message = setEncodingsMessage();
    writeProtocol(message);
    rfbLogInfo(QStringLiteral("Sending Encodings %1").arg(QString::fromLatin1(message.toHex())));
}

void QRfbClient::writeSetPixelFormat() {
    rfbLogDebug("Writing Pixel Format to server.");
    writeProtocol(setPixelFormatMessage(pixelFormat));
    rfbLogInfo(QStringLiteral("Set Pixel Format sent to server."));
}

void QRfbClient::writeFramebufferUpdateRequest(quint16 /*x*/, quint16 /*y*/, quint16 width, quint16 height,
                                               bool incremental) {
    if (terminationRequested) {
        endSessionForUser();
        return;
    }
    rfbLogDebug("Writing Framebuffer Update Request to server.");
    writeProtocol(framebufferUpdateRequestMessage(incremental, width, height));
}

// The session ends at the client's next update request: message 18 instead,
// a moment for the server to read it, then the connection goes down.
void QRfbClient::endSessionForUser() {
    rfbLogInfo(QStringLiteral(
        "User termination requested; sending termination event before next framebuffer request."));
    writeProtocol(userTerminationMessage(terminationFlag));
    rfbLogDebug("Sent event user termination");
    platform::clock().sleepFor(std::chrono::milliseconds(300));
    rfbLogDebug("Stopping SSH Connection Thread in QRfbClient.");
    rfbLogDebug("Closing SSH Connection in QRfbClient.");
    if (connection_) connection_->close();
    emit userTerminationCompleted();
}

}  // namespace lumikon
