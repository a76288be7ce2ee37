#include "viewer/rfb/CompressionType.h"

namespace lumikon {

QString& compressionType() {
    // "LZ0" with a digit zero: no Ultra decompressor matches it, so Ultra
    // rectangles of a server that never named its compression draw nothing.
    static QString type = QStringLiteral("LZ0");
    return type;
}

}  // namespace lumikon
