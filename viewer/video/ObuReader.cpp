/*
 * Cuts an AV1 payload into temporal units and copies one unit per read into a buffer that dav1d
 * allocates. openInput picks a table entry by name or by probing and runs its open function, which
 * walks the whole stream to count the units and then rewinds. Only after that succeeds is the
 * entry stored in the context, and later reads and the close go through it. Between reads the
 * stream's position is what carries progress, so a successful read has to end exactly where the
 * next unit starts.
 */
#include "viewer/video/ObuReader.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace lumikon {
namespace {

constexpr int kObuSequenceHeaderType = 1;
constexpr int kObuTemporalDelimiterType = 2;
constexpr int kObuFrameHeaderType = 3;
constexpr int kObuTileGroupType = 4;
constexpr int kObuFrameType = 6;
constexpr int kNoSuchDemuxer = -123;
// Eight groups of 7 bits make 56 bits, so the largest shift, 49, stays inside the 64-bit value.
constexpr int kLeb128MaxBytes = 8;
constexpr std::uint64_t kObuSizeLimit = 0xFFFFFFFFu;

// The type sits in bits 3 to 6: header 0x12 gives 2, a temporal delimiter, and 0x0A gives 1, a
// sequence header.
int obuType(std::uint8_t header) { return (header >> 3) & 0x0F; }
bool obuHasSize(std::uint8_t header) { return (header & 0x02) != 0; }
bool obuHasExtension(std::uint8_t header) { return (header & 0x04) != 0; }

// An OBU size: 7 bits a byte, least significant group first.
int readLeb128(MemoryStream& stream, std::uint64_t& value, std::size_t& length) {
    value = 0;
    for (int index = 0; index < kLeb128MaxBytes; ++index) {
        std::uint8_t byte = 0;
        if (stream.read(&byte, 1, 1) != 1) return -1;
        // The bytes 0x96 0x01 give 22 + (1 << 7) = 150. The caller's length grows by one per byte
        // read and is not reset here.
        value |= std::uint64_t{byte & 0x7Fu} << (7 * index);
        ++length;
        if ((byte & 0x80) == 0) return value > kObuSizeLimit ? -1 : 0;
    }
    // Eight bytes that all carry the continuation bit are refused.
    return -1;
}

// Reads what follows an OBU's header byte and skips its payload; adds the
// OBU's whole length to length.
int skipObuAfterHeader(MemoryStream& stream, std::uint8_t header, std::uint64_t& size,
                       std::size_t& length) {
    // Without a size field nothing here tells where the OBU ends, so the walk cannot go on.
    if (!obuHasSize(header)) return -1;
    // Counts the header byte that the caller has already read. Header 0x32 followed by size byte
    // 0x05 adds 1 + 1 + 5 = 7 in all.
    length += 1;
    if (obuHasExtension(header)) {
        std::uint8_t extension = 0;
        if (stream.read(&extension, 1, 1) != 1) return -1;
        length += 1;
    }
    if (readLeb128(stream, size, length) < 0) return -1;
    length += size;
    return stream.seek(static_cast<std::int64_t>(size), MemoryStream::Current);
}

// Each unit opens with a delimiter, so counting delimiters counts units. One OBU that cannot be
// skipped fails the whole count; an empty stream counts 0 and succeeds.
int countTemporalUnits(MemoryStream& stream, unsigned& count) {
    count = 0;
    std::uint8_t header = 0;
    while (stream.read(&header, 1, 1) == 1) {
        if (obuType(header) == kObuTemporalDelimiterType) ++count;
        std::uint64_t size = 0;
        std::size_t length = 0;
        if (skipObuAfterHeader(stream, header, size, length) < 0) return -1;
    }
    // The rewind lets the first read start at the first unit.
    return stream.seek(0, MemoryStream::Start);
}

// The length of the temporal unit that starts at the stream's position; the
// position ends where the next unit starts.
int measureTemporalUnit(MemoryStream& stream, std::size_t& unitLength) {
    unitLength = 0;
    for (bool first = true;; first = false) {
        std::uint8_t header = 0;
        // Running out of bytes ends the last unit normally, but before the first header it means
        // that no unit is left.
        if (stream.read(&header, 1, 1) != 1) return first ? -1 : 0;
        const bool delimiter = obuType(header) == kObuTemporalDelimiterType;
        if (first && !delimiter) return -1;
        // The next unit's delimiter header has just been read, so one step back leaves it for the
        // next call.
        if (!first && delimiter) return stream.seek(-1, MemoryStream::Current);
        std::uint64_t size = 0;
        if (skipObuAfterHeader(stream, header, size, unitLength) < 0) return -1;
    }
}

int probeWindow(MemoryStream& window) {
    std::uint8_t header = 0;
    std::uint64_t size = 0;
    std::size_t length = 0;
    // The first OBU has to be a temporal delimiter with an empty payload.
    if (window.read(&header, 1, 1) != 1 || obuType(header) != kObuTemporalDelimiterType ||
        skipObuAfterHeader(window, header, size, length) < 0 || size != 0) {
        return 0;
    }
    bool sequenceHeader = false;
    while (window.read(&header, 1, 1) == 1) {
        const int type = obuType(header);
        // The window may cut an OBU short, so a failed skip is judged by what came before it. A
        // sequence header counts only once it has been skipped whole.
        if (skipObuAfterHeader(window, header, size, length) < 0) return sequenceHeader ? 1 : 0;
        if (type == kObuSequenceHeaderType) sequenceHeader = true;
        // A second delimiter or a tile group ahead of any frame header rules the format out.
        if (type == kObuTemporalDelimiterType || type == kObuTileGroupType) return 0;
        if (type == kObuFrameHeaderType || type == kObuFrameType) return sequenceHeader ? 1 : 0;
    }
    return sequenceHeader ? 1 : 0;
}

const std::array<Demuxer, 1> kObuDemuxers{{
    {"section5", 2048, probeObuStream, openObuStream, readTemporalUnit, closeObuStream},
}};

const Demuxer* findDemuxer(const char* name) {
    for (const Demuxer& demuxer : kObuDemuxers) {
        if (std::strcmp(demuxer.name, name) == 0) return &demuxer;
    }
    std::fprintf(stderr, "Failed to find demuxer named \"%s\"\n", name);
    return nullptr;
}

const Demuxer* probeDemuxer(const std::uint8_t* bytes, std::size_t length) {
    MemoryStream stream(bytes, length);
    // The first entry's probe size sets the window for every entry in the table.
    std::vector<std::uint8_t> probeData(kObuDemuxers.front().probeSize);
    const std::size_t got = stream.read(probeData.data(), 1, probeData.size());
    if (got == 0) {
        std::fprintf(stderr, "Failed to read probe data\n");
        return nullptr;
    }
    for (const Demuxer& demuxer : kObuDemuxers) {
        // Only the got bytes are passed on, as a short payload leaves the rest of the buffer
        // zero-filled.
        if (demuxer.probe(probeData.data(), got) != 0) return &demuxer;
    }
    std::fprintf(stderr, "Failed to probe demuxer for file\n");
    return nullptr;
}

}  // namespace

int probeObuStream(const std::uint8_t* data, std::size_t size) {
    MemoryStream window(data, size);
    return probeWindow(window);
}

int openObuStream(Section5Stream& stream, const std::uint8_t* bytes, std::size_t length,
                  ObuInputInfo& info) {
    stream.stream = std::make_unique<MemoryStream>(bytes, length);
    // Rate and time base are fixed values, not read from the stream; only the frame count comes
    // from the payload.
    info.frameRate[0] = 25;
    info.frameRate[1] = 1;
    info.timeBase[0] = 25;
    info.timeBase[1] = 1;
    return countTemporalUnits(*stream.stream, info.frameCount);
}

// Works in two passes: measure the unit, then go back to its start and copy it, delimiter
// included.
int readTemporalUnit(Section5Stream& stream, Dav1dData& data) {
    MemoryStream& bytes = *stream.stream;
    const std::size_t start = bytes.position();
    std::size_t unitLength = 0;
    if (measureTemporalUnit(bytes, unitLength) < 0) return -1;
    // An OBU that claims more bytes than the payload holds is refused before
    // anything of that size is made.
    if (unitLength > bytes.size() - start) {
        std::fprintf(stderr, "Failed to read frame data: %s\n", std::strerror(ENODATA));
        return -1;
    }
    bytes.seek(static_cast<std::int64_t>(start), MemoryStream::Start);
    std::uint8_t* destination = dav1d_data_create(&data, unitLength);
    if (destination == nullptr) return -1;
    // The unit is read as one element, so 1 means that every byte arrived.
    if (bytes.read(destination, unitLength, 1) != 1) {
        std::fprintf(stderr, "Failed to read frame data: %s\n", std::strerror(ENODATA));
        // Drops the buffer made above, since the caller gets no data on failure.
        dav1d_data_unref(&data);
        return -1;
    }
    return 0;
}

void closeObuStream(Section5Stream& stream) { stream.stream.reset(); }

int openInput(InputContext& context, const char* name, const std::uint8_t* bytes,
              std::size_t length, ObuInputInfo& info) {
    const Demuxer* demuxer = name != nullptr && *name != '\0' ? findDemuxer(name)
                                                              : probeDemuxer(bytes, length);
    // A failed probe returns the same code as an unknown name.
    if (demuxer == nullptr) return kNoSuchDemuxer;
    InputContext opened(new (std::nothrow) DemuxerContext);
    if (opened) opened->data.reset(new (std::nothrow) Section5Stream);
    if (!opened || !opened->data) {
        std::fprintf(stderr, "Failed to allocate memory\n");
        return -ENOMEM;
    }
    // The demuxer field is still null here, so if open fails closeInput just deletes the context.
    const int result = demuxer->open(*opened->data, bytes, length, info);
    if (result < 0) return result;  // the context goes without its demuxer's close
    opened->demuxer = demuxer;
    // The caller's context changes only on success; an input it already held is closed by this
    // assignment.
    context = std::move(opened);
    return 0;
}

// Needs a context filled by a successful openInput, because neither pointer is checked.
int input_read(DemuxerContext& context, Dav1dData& data) {
    return context.demuxer->read(*context.data, data);
}

void closeInput(DemuxerContext* context) {
    if (context == nullptr) return;
    if (context->demuxer != nullptr && context->data) context->demuxer->close(*context->data);
    delete context;
}

}  // namespace lumikon
