// The lookups of the installed target words and the parsing of path words.
#include "core/TargetVocabulary.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

namespace vantrel {
namespace {

// Set once at start-up, before any thread but the first runs a command.
std::span<const TargetWord> installedWords;

// The bound is the size of the installed table, so before installation every type is unknown.
// kUnknownTargetType (46) stays outside only while the table has at most 46 rows.
bool isKnownType(TargetType type) {
    return type >= 0 && static_cast<std::size_t>(type) < installedWords.size();
}

}  // namespace

void installTargetWords(std::span<const TargetWord> words) { installedWords = words; }

TargetType lookupTargetType(std::string_view word) {
    for (std::size_t type = 0; type < installedWords.size(); ++type) {
        // The row position is the type number, so reordering rows renumbers the types; of two
        // equal words the first wins.
        if (installedWords[type].word == word) {
            return static_cast<TargetType>(type);
        }
    }
    return kUnknownTargetType;
}

std::string_view resourceTypeName(TargetType type) {
    if (!isKnownType(type)) {
        return "Unknown";
    }
    return installedWords[static_cast<std::size_t>(type)].resourceName;
}

const CollectionHeader& collectionInfo(TargetType type) {
    // Static because a reference to it is returned and must outlive the call.
    static constexpr CollectionHeader kEmptyHeader{};
    if (!isKnownType(type)) {
        return kEmptyHeader;
    }
    return installedWords[static_cast<std::size_t>(type)].header;
}

std::vector<std::string> splitTargetPath(std::string_view path) {
    std::vector<std::string> words;
    std::size_t start = 0;
    // For "a//b/" the passes find "a", an empty piece, "b" and an empty piece at start 5, the
    // path's size; then start becomes 6 and the loop ends. Empty pieces are skipped below.
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) {
            slash = path.size();
        }
        if (slash > start) {
            words.emplace_back(path.substr(start, slash - start));
        }
        start = slash + 1;
    }
    return words;
}

std::string targetBaseName(std::string_view word) {
    // Without a "[" find() gives npos, and substr() then takes the whole word.
    return std::string(word.substr(0, word.find('[')));
}

std::int32_t parseInstanceIndex(std::string_view word) {
    const std::size_t open = word.find('[');
    if (open == std::string_view::npos) {
        return kInvalidInstanceIndex;
    }
    const std::size_t close = word.find(']', open);
    if (close == std::string_view::npos) {
        return kInvalidInstanceIndex;
    }
    const std::string inside(word.substr(open + 1, close - open - 1));
    if (inside == "*") {
        return kAllInstancesIndex;
    }
    // strtol would read empty text as 0 with its end pointer at the end, so without this test
    // "fan[]" would mean instance 0.
    if (inside.empty()) {
        return kInvalidInstanceIndex;
    }
    char* end = nullptr;
    // strtol leaves errno alone on success, so an old ERANGE would reject a good number. The end
    // pointer catches trailing text: "2x" stops at the x and is invalid, while "fan[2]" gives 2.
    errno = 0;
    const long number = std::strtol(inside.c_str(), &end, 10);
    // long is 64 bits here, so the 32-bit range is checked on top of strtol's own.
    if (errno == ERANGE || end != inside.c_str() + inside.size() ||
        number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max()) {
        return kInvalidInstanceIndex;
    }
    return static_cast<std::int32_t>(number);
}

}  // namespace vantrel
