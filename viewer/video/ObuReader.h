// Reads a payload as an AV1 low-overhead OBU stream and hands it to dav1d one
// temporal unit at a time. The one demuxer is "section5"; an input is opened
// by its name, or found by probing the first bytes when no name is given.
#pragma once

// dav1d.h, not data.h alone: only dav1d.h declares the functions extern "C".
#include <dav1d/dav1d.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "viewer/video/MemoryStream.h"

namespace lumikon {

// The demuxer's private data: one stream.
struct Section5Stream {
    std::unique_ptr<MemoryStream> stream;
};

struct ObuInputInfo {
    unsigned frameRate[2] = {0, 0};
    unsigned frameCount = 0;  // temporal units in the stream
    unsigned timeBase[2] = {0, 0};
};

struct Demuxer {
    const char* name;
    int probeSize;
    // 1 when the first bytes are this demuxer's format, else 0.
    int (*probe)(const std::uint8_t* data, std::size_t size);
    int (*open)(Section5Stream& stream, const std::uint8_t* bytes, std::size_t length,
                ObuInputInfo& info);
    int (*read)(Section5Stream& stream, Dav1dData& data);
    void (*close)(Section5Stream& stream);
};

struct DemuxerContext {
    const Demuxer* demuxer = nullptr;
    std::unique_ptr<Section5Stream> data;
};

void closeInput(DemuxerContext* context);

struct InputCloser {
    void operator()(DemuxerContext* context) const { closeInput(context); }
};
using InputContext = std::unique_ptr<DemuxerContext, InputCloser>;

// 0 with the context, or a negative error (-123: no demuxer of that name).
int openInput(InputContext& context, const char* name, const std::uint8_t* bytes,
              std::size_t length, ObuInputInfo& info);
// 0 with the next temporal unit in data, or -1 at the end or on a broken unit.
int input_read(DemuxerContext& context, Dav1dData& data);

// The "section5" demuxer's operations.
int probeObuStream(const std::uint8_t* data, std::size_t size);
int openObuStream(Section5Stream& stream, const std::uint8_t* bytes, std::size_t length,
                  ObuInputInfo& info);
int readTemporalUnit(Section5Stream& stream, Dav1dData& data);
void closeObuStream(Section5Stream& stream);

}  // namespace lumikon
