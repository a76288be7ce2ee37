// The words of the opaque data byte commands read into what the element's
// operations take, checked before anything is sent. Shared by the JSON
// forms and the text-mode executor, which word the refusals differently.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

struct OpaqueDataRequest {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    std::string data;
    std::string uri;
    std::vector<std::uint8_t> lockToken;
    bool truncate = false;
    bool lock = true;
};

// Either the request or the first word that failed and its kind ("offset",
// "length" or "data", the kind of a bad lock token).
struct OpaqueDataWordsRead {
    std::optional<OpaqueDataRequest> request;
    const char* badKind = nullptr;
    std::string badWord;
};

// "read <offset> <length> [<locktoken>]" (3 or 4 words).
OpaqueDataWordsRead readReadWords(const std::vector<std::string>& words);
// "write <offset> <data> [<locktoken>] [truncate]" (3 or more; later words ignored).
OpaqueDataWordsRead readWriteWords(const std::vector<std::string>& words);
// "<word> <offset> <length> <URI>", with "truncate" as a fifth word when
// `truncateAllowed` (importfromuri).
OpaqueDataWordsRead readTransferWords(const std::vector<std::string>& words, bool truncateAllowed);
// "lock true|false [<locktoken>]" (2 or more): false only for "false" in any
// letter case.
OpaqueDataWordsRead readLockWords(const std::vector<std::string>& words);

// Whether the word count fits the command (the first check of every command).
bool readWordCountFits(std::size_t count);
bool writeWordCountFits(std::size_t count);
bool transferWordCountFits(std::size_t count, bool truncateAllowed);
bool lockWordCountFits(std::size_t count);

}  // namespace vantrel
