// A file-like reader over a private copy of a payload, so the OBU reader can
// read, skip back and forth and look ahead as it would in a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumikon {

class MemoryStream {
public:
    enum Origin { Start = 0, Current = 1, End = 2 };

    MemoryStream(const std::uint8_t* bytes, std::size_t length);

    // Copies the smaller of itemSize × count and the bytes left; the number
    // of whole items copied.
    std::size_t read(void* destination, std::size_t itemSize, std::size_t count);
    // 0, or -1 for an unknown origin or a place before the start; a place
    // past the end becomes the end.
    int seek(std::int64_t offset, int origin);
    bool atEnd() const { return position_ >= bytes_.size(); }
    std::size_t position() const { return position_; }
    std::size_t size() const { return bytes_.size(); }
    std::size_t left() const { return atEnd() ? 0 : bytes_.size() - position_; }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

}  // namespace lumikon
