#include "viewer/rfb/DecodeBuffer.h"

#include <algorithm>

namespace lumikon {

std::span<uchar> DecodeBuffer::take(qsizetype size) {
    const qsizetype wanted = std::max<qsizetype>(size, 0);
    // Even an empty take has real memory behind it: decompressors are given
    // a pointer and a capacity of 0, never a null pointer.
    if (wanted > capacity_ || !bytes_) {
        // The old memory goes first so the two are never held together.
        bytes_.reset();
        capacity_ = 0;
        bytes_ = std::make_unique_for_overwrite<uchar[]>(static_cast<std::size_t>(std::max<qsizetype>(wanted, 1)));
        capacity_ = wanted;
    }
    return {bytes_.get(), static_cast<std::size_t>(wanted)};
}

}  // namespace lumikon
