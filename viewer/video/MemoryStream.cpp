/*
 * Serves a payload copied at construction as a file: read and seek share one position, which stays
 * between 0 and the size.
 */
#include "viewer/video/MemoryStream.h"

#include <algorithm>
#include <cstring>

namespace lumikon {

MemoryStream::MemoryStream(const std::uint8_t* bytes, std::size_t length)
    : bytes_(bytes, bytes + length) {}

std::size_t MemoryStream::read(void* destination, std::size_t itemSize, std::size_t count) {
    // A zero itemSize would divide by zero below.
    if (itemSize == 0 || count == 0) return 0;
    // With 10 bytes left, three items of 4 copy all 10 bytes, yet 2 is returned.
    const std::size_t wanted =
        count > left() / itemSize ? left() : itemSize * count;  // no overflow of itemSize × count
    if (wanted > 0) std::memcpy(destination, bytes_.data() + position_, wanted);
    position_ += wanted;
    return wanted / itemSize;
}

int MemoryStream::seek(std::int64_t offset, int origin) {
    std::int64_t base = 0;
    switch (origin) {
        case Start: base = 0; break;
        case Current: base = static_cast<std::int64_t>(position_); break;
        case End: base = static_cast<std::int64_t>(bytes_.size()); break;
        default: return -1;
    }
    const auto size = static_cast<std::int64_t>(bytes_.size());
    // Clamp before adding: an offset read from the stream may be near the limit.
    if (offset > size - base) offset = size - base;
    // base is never negative, so even the lowest offset cannot overflow; a failed seek keeps the
    // old position.
    const std::int64_t target = base + offset;
    if (target < 0) return -1;
    position_ = static_cast<std::size_t>(target);
    return 0;
}

}  // namespace lumikon
