// Log lines of the video decoders, under the viewer's tag.
#pragma once

#include <QString>

#include <cstdint>

namespace lumikon {

void logVideoInfo(const QString& message);
void logVideoError(const QString& message);

// A decoder's result code as the log and error texts show it: sign-extended
// to 64 bits, lower-case hexadecimal, no prefix.
QString resultCodeText(std::int64_t code);

}  // namespace lumikon
