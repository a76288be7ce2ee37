// Big-endian integers at an offset of received bytes; the caller has checked
// that they are buffered.
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace lumikon {

inline quint16 rfbU16(const QByteArray& bytes, qsizetype offset) {
    return static_cast<quint16>((static_cast<quint8>(bytes[offset]) << 8) |
                                static_cast<quint8>(bytes[offset + 1]));
}

inline quint32 rfbU32(const QByteArray& bytes, qsizetype offset) {
    return (static_cast<quint32>(rfbU16(bytes, offset)) << 16) | rfbU16(bytes, offset + 2);
}

}  // namespace lumikon
