/*
 * Produces encoded test streams with their source pictures, and measures decoded pixels against
 * those pictures. makeVideoStreams runs the Python generator through the shell in a temporary
 * folder, loads the records and PPM frames into memory and deletes the folder; a failed run is
 * reported through skipReason instead of an exception. Tests then pass decoded pixels to the
 * comparison helpers. LogCapture works separately, through an environment variable and a file
 * named after the process id.
 */
#include "VideoStreams.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/wait.h>

namespace lumikon::testing {
namespace {

namespace fs = std::filesystem;

// Exit status by which the generator says it cannot encode the codec; it changes only the wording
// of skipReason.
constexpr int kGeneratorMissingTool = 77;

// A file that cannot be opened reads as an empty string, so callers see no records, no lines or a
// 0 × 0 image and not an error.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

RgbImage readPpm(const fs::path& path) {
    std::istringstream in(readFile(path));
    std::string magic;
    RgbImage image;
    int maximum = 0;
    in >> magic >> image.width >> image.height >> maximum;
    // Exactly one whitespace byte separates the header from the pixels. Skipping whitespace in
    // general would also eat leading pixel bytes that have the value of a space or a newline.
    in.get();
    image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    in.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
    return image;
}

// Each record is a four-byte big-endian length followed by its payload. A length of 00 00 01 02
// means 258 bytes, so the next record starts 262 bytes further on. Fewer than four bytes at the
// end stop the loop.
std::vector<QByteArray> readRecords(const fs::path& path) {
    const std::string bytes = readFile(path);
    std::vector<QByteArray> records;
    std::size_t pos = 0;
    while (pos + 4 <= bytes.size()) {
        // Read as unsigned, because a length byte of 0x80 or more would turn negative as a signed
        // char and spoil the sum.
        const auto* head = reinterpret_cast<const unsigned char*>(bytes.data() + pos);
        const std::size_t length = std::size_t{head[0]} << 24 | std::size_t{head[1]} << 16 |
                                   std::size_t{head[2]} << 8 | head[3];
        records.emplace_back(bytes.data() + pos + 4, static_cast<qsizetype>(length));
        pos += 4 + length;
    }
    return records;
}

}  // namespace

VideoStreamSet makeVideoStreams(const std::string& codec, int width, int height, int count,
                                const std::string& h264PixelFormat) {
    VideoStreamSet set;
    // The process id and the stream's parameters are in the name so that test processes running
    // side by side do not delete each other's folders.
    const fs::path folder = fs::temp_directory_path() /
                            ("lumikon-video-" + std::to_string(::getpid()) + "-" + codec + "-" + h264PixelFormat +
                             "-" + std::to_string(width) + "x" + std::to_string(height));
    fs::remove_all(folder);
    // The error text goes to a file beside the folder, not in it: the shell opens the redirection
    // before the script starts, when the folder has just been removed.
    const std::string command = "'" VANTREL_TEST_PYTHON "' '" LUMIKON_VIDEO_STREAM_SCRIPT "' --out '" + folder.string() +
                                "' --codec " + codec + " --h264-pixel-format " + h264PixelFormat +
                                " --pattern " + std::to_string(width) + "x" +
                                std::to_string(height) + "x" + std::to_string(count) + " 2>" +
                                (folder.string() + ".err");
    const int status = std::system(command.c_str());
    const std::string stderrText = readFile(folder.string() + ".err");
    fs::remove(folder.string() + ".err");
    // The exit status means something only if the process ended normally, so WIFEXITED is asked
    // first each time.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        set.skipReason = WIFEXITED(status) && WEXITSTATUS(status) == kGeneratorMissingTool
                             ? "the stream generator cannot encode " + codec + ": " + stderrText
                             : "the stream generator failed: " + stderrText;
        fs::remove_all(folder);
        return set;
    }
    set.records = readRecords(folder / (codec + ".records"));
    for (int index = 0; index < count; ++index) {
        char name[32];
        std::snprintf(name, sizeof name, "frame%03d.ppm", index);
        set.frames.push_back(readPpm(folder / name));
    }
    fs::remove_all(folder);
    return set;
}

// Both offsets use the same x and y but their own row width and pixel size. With both widths 16,
// the pixel at x 3, y 2 is number 35, at byte 140 of the decoded data and 105 of the source. The
// region must lie inside both pictures. QRect's bottom and right are inclusive, hence the <= in
// the loops.
PixelError compareWithSource(const QByteArray& pixels, int rectangleWidth, const RgbImage& source,
                             const QRect& region) {
    PixelError error;
    long long total = 0;
    long long samples = 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pixels.constData());
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            const std::uint8_t* decoded = bytes + (std::size_t{static_cast<std::size_t>(y)} * rectangleWidth + x) * 4;
            const std::uint8_t* original = source.rgb.data() + (std::size_t{static_cast<std::size_t>(y)} * source.width + x) * 3;
            // Decoded bytes are B, G, R; the source's R, G, B.
            for (int channel = 0; channel < 3; ++channel) {
                const int difference = std::abs(int{decoded[2 - channel]} - int{original[channel]});
                total += difference;
                error.max = std::max(error.max, difference);
                ++samples;
            }
        }
    }
    // An empty region gives no samples, and the mean is then 0 rather than a division by zero.
    error.mean = samples == 0 ? 0 : static_cast<double>(total) / static_cast<double>(samples);
    return error;
}

// The fourth byte of each pixel has to be 0 as well, and an empty region counts as black.
bool regionIsBlack(const QByteArray& pixels, int rectangleWidth, const QRect& region) {
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            for (int byte = 0; byte < 4; ++byte) {
                if (pixels.at((static_cast<qsizetype>(y) * rectangleWidth + x) * 4 + byte) != 0) return false;
            }
        }
    }
    return true;
}

// The file and the variable are the same for every capture in a process, so captures must not
// overlap. A file left under the same process id is removed first, or its lines would be taken for
// new ones.
LogCapture::LogCapture()
    : path_(fs::temp_directory_path() / ("lumikon-video-log-" + std::to_string(::getpid()))) {
    fs::remove(path_);
    setenv("VANTREL_DEBUG_OUTPUT", path_.c_str(), 1);
}

LogCapture::~LogCapture() {
    unsetenv("VANTREL_DEBUG_OUTPUT");
    fs::remove(path_);
}

// Reads the file anew on each call, so the result holds what has been written up to that moment.
std::vector<std::string> LogCapture::lines() const {
    std::istringstream in(readFile(path_));
    std::vector<std::string> found;
    for (std::string line; std::getline(in, line);) found.push_back(line);
    return found;
}

}  // namespace lumikon::testing
