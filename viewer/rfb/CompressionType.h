// The process-wide compression type: the prefix of the server's desktop name,
// which tells the Ultra rectangles which decompressor the server uses.
#pragma once

#include <QString>

namespace lumikon {

// The one text of the process: "LZ0" until a desktop name is read, then the
// name's prefix. Read and written on the client's thread only.
QString& compressionType();

}  // namespace lumikon
