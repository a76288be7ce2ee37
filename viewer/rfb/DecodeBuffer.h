// Memory a decoder writes server pixels into before they are converted for the
// image. Its owner (the client) outlives every rectangle and lends it to one
// rectangle at a time, so one allocation serves a whole session instead of one
// per rectangle. Client's thread only.
#pragma once

#include <QtGlobal>
#include <memory>
#include <span>

namespace lumikon {

class DecodeBuffer {
public:
    // `size` bytes of memory whose contents are undefined, valid until the
    // next call. The memory is kept from earlier calls when it is large enough
    // and grows otherwise (it never shrinks: it holds the largest rectangle
    // seen, which the framebuffer's bounds limit). Throws std::bad_alloc.
    std::span<uchar> take(qsizetype size);

private:
    std::unique_ptr<uchar[]> bytes_;
    qsizetype capacity_ = 0;
};

}  // namespace lumikon
