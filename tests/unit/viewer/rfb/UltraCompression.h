// Ultra payloads as the KVM server makes them: the rectangle's pixels
// compressed with LZ4 or LZO1X-1 (for the rectangle tests and the benchmark).
#pragma once

#include <QByteArray>
#include <lz4.h>
#include <lzo/lzo1x.h>
#include <vector>

namespace lumikon::test {

inline QByteArray lz4Compress(const QByteArray& in) {
    QByteArray out(LZ4_compressBound(static_cast<int>(in.size())), '\0');
    out.resize(LZ4_compress_default(in.constData(), out.data(), static_cast<int>(in.size()),
                                    static_cast<int>(out.size())));
    return out;
}

inline QByteArray lzoCompress(const QByteArray& in) {
    lzo_init();
    QByteArray out(in.size() + in.size() / 16 + 64 + 3, '\0');
    std::vector<unsigned char> work(LZO1X_1_MEM_COMPRESS);
    lzo_uint length = 0;
    lzo1x_1_compress(reinterpret_cast<const unsigned char*>(in.constData()), in.size(),
                     reinterpret_cast<unsigned char*>(out.data()), &length, work.data());
    out.resize(static_cast<qsizetype>(length));
    return out;
}

}  // namespace lumikon::test
