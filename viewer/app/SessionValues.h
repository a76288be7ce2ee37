// The values of one KVM session as the start-up gathers them from the
// command line and hands them to the main window.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "viewer/rfb/VeskRelaySettings.h"

namespace lumikon {

struct RelayValues {
    QString server;
    QString port = QStringLiteral("443");
    QString certificateFile;
    QString keyFile;
    QString caFile;
};

// The relay values as the RFB client takes them; no server, no relay.
inline VeskRelaySettings veskRelaySettings(const RelayValues& relay) {
    return {relay.server.toStdString(), relay.certificateFile.toStdString(), relay.keyFile.toStdString(),
            relay.caFile.toStdString(), relay.port.toStdString()};
}

struct SessionValues {
    QString host;
    quint16 port = 22;
    QString user = QStringLiteral("kvm");
    QString keyPath;
    // Neither a key file nor a store key: the window opens without a session.
    bool noSsh = false;
    bool relayed = false;
    RelayValues relay;
    qint32 encoding = 9;
    // 0 public key, 1 certificate from the store.
    qint32 authMode = 0;
    bool keyFromStore = false;
    std::vector<std::uint8_t> certificate;
    std::vector<std::uint8_t> signerKey;
};

}  // namespace lumikon
