// The target words of vantrel paths (processor, fan[2], ...): the lookups of
// their type numbers, resource names and collection headers, and the reading
// of path words. The words themselves are rows of the command layer's target
// table, which installs them here before the first command runs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// 0 to 45, one number per target word; the command tree keys its table by them.
using TargetType = std::int32_t;
inline constexpr TargetType kTargetTypeCount = 46;
// The type of a word that names no target.
inline constexpr TargetType kUnknownTargetType = 46;

// Instance index of a path word without a valid bracketed number, and of "[*]".
inline constexpr std::int32_t kInvalidInstanceIndex = -1;
inline constexpr std::int32_t kAllInstancesIndex = -2;

// The four texts that head a collection document of one target type.
struct CollectionHeader {
    std::string_view odataId;
    std::string_view odataType;
    std::string_view id;
    std::string_view name;
};

// The vocabulary columns of one target: word, resource name, collection header.
struct TargetWord {
    std::string_view word;
    std::string_view resourceName;
    CollectionHeader header;
};

// The words the lookups below read, word n of type n. The texts must live for
// the whole run. Until a table is installed no word names a target.
void installTargetWords(std::span<const TargetWord> words);

// The type of a bare target word (exact, case-sensitive), or kUnknownTargetType.
TargetType lookupTargetType(std::string_view word);

// The resource name used in messages; "Unknown" outside 0 to 45.
std::string_view resourceTypeName(TargetType type);

// The collection header of a type; four empty texts outside 0 to 45. The texts are
// static and live for the whole run.
const CollectionHeader& collectionInfo(TargetType type);

// The non-empty pieces of `path` between "/" characters, in order.
std::vector<std::string> splitTargetPath(std::string_view path);

// The text of a path word before its first "[" (the whole word without one).
std::string targetBaseName(std::string_view word);

// The number in the first bracket pair of a path word: kAllInstancesIndex for "*",
// kInvalidInstanceIndex when there is no bracket pair or its text is not a whole
// decimal number that fits 32 bits (a leading blank and a sign are accepted, text
// after "]" is ignored). Negative numbers other than -1 and -2 come back as written.
std::int32_t parseInstanceIndex(std::string_view word);

}  // namespace vantrel
