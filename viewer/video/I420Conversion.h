// Turns one decoded 8-bit 4:2:0 picture into the rectangle's pixels: 4 bytes
// each in the order B, G, R, X, rows of the rectangle's width, BT.601 limited
// range in integer arithmetic.
#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

#include "viewer/video/VideoFrameDecoder.h"

namespace lumikon {

struct I420Picture {
    const std::uint8_t* luma = nullptr;
    // Both chroma planes or neither (a monochrome picture, shown grey).
    const std::uint8_t* chromaU = nullptr;
    const std::uint8_t* chromaV = nullptr;
    std::ptrdiff_t lumaStride = 0;
    std::ptrdiff_t chromaStride = 0;
    int width = 0;
    int height = 0;
};

// One sample of the conversion: 0x00RRGGBB.
std::uint32_t convertYuvToXrgb(int y, int u, int v);

// Writes the part of the picture that lies in the rectangle from the top-left
// corner; pixels of the rectangle that the picture does not reach keep their
// bytes. Stops with "Buffer overflow detected" where a pixel would pass the
// record's byte count.
void convertI420ToXRGB(const VideoFrameDecoder& decoder, const I420Picture& picture,
                       QByteArray& output);

// Converts the top-left `columns` x `rows` pixels of the picture (neither
// beyond the picture) into rows of `outStride` bytes from `out`, which the
// caller has made large enough; nothing else is written.
void convertI420Area(const I420Picture& picture, int columns, int rows, std::uint8_t* out,
                     std::ptrdiff_t outStride);

// Makes the conversion use the rows every x86-64 processor runs (true) or the
// best the processor has (false), so that both are tested on one machine.
void useBaselineI420RowsForTesting(bool baseline);

}  // namespace lumikon
