// Opaque data command words into requests.
#include "commands/profiles/OpaqueDataRequest.h"

#include "commands/profiles/OpaqueDataWords.h"
#include "commands/TextOutput.h"

namespace vantrel {

namespace {

// Turns the words of the read, write, import, export and lock commands into one OpaqueDataRequest,
// or into the first word that failed together with its kind. Each reader fills a default request
// and leaves through refusedOpaqueWord or acceptedOpaqueWords, so a result holds either a request
// or a refusal. The readers index the words without looking at the size, so the matching count
// check must have passed before one is called.
constexpr const char* kTruncateWord = "truncate";

OpaqueDataWordsRead refusedOpaqueWord(const char* kind, const std::string& word)
{
    OpaqueDataWordsRead read;
    read.badKind = kind;
    read.badWord = word;
    return read;
}

OpaqueDataWordsRead acceptedOpaqueWords(OpaqueDataRequest request)
{
    OpaqueDataWordsRead read;
    read.request = std::move(request);
    return read;
}

}  // namespace

// The counts include the command word itself, so "read 0 16" is 3 words and a lock token makes it
// 4.
bool readWordCountFits(std::size_t count) { return count == 3 || count == 4; }
bool writeWordCountFits(std::size_t count) { return count >= 3; }
bool transferWordCountFits(std::size_t count, bool truncateAllowed)
{
    return count == 4 || (truncateAllowed && count == 5);
}
bool lockWordCountFits(std::size_t count) { return count >= 2; }

OpaqueDataWordsRead readReadWords(const std::vector<std::string>& words)
{
    OpaqueDataRequest request;
    const auto offset = parseByteCount(words[1]);
    if (!offset) {
        return refusedOpaqueWord("offset", words[1]);
    }
    const auto length = parseByteCount(words[2]);
    if (!length) {
        return refusedOpaqueWord("length", words[2]);
    }
    request.offset = *offset;
    request.length = *length;
    // Without a fourth word the token stays an empty vector, which is how a request says that none
    // was given.
    if (words.size() == 4) {
        const auto token = parseLockToken(words[3]);
        if (!token) {
            return refusedOpaqueWord("data", words[3]);
        }
        request.lockToken = *token;
    }
    return acceptedOpaqueWords(std::move(request));
}

OpaqueDataWordsRead readWriteWords(const std::vector<std::string>& words)
{
    OpaqueDataRequest request;
    const auto offset = parseByteCount(words[1]);
    if (!offset) {
        return refusedOpaqueWord("offset", words[1]);
    }
    request.offset = *offset;
    request.data = words[2];
    // Word 3 may be the token or "truncate", while word 4 counts only as "truncate". So "write 0
    // abc 0x1f truncate" sets both, and a token placed after "truncate" is passed over without
    // being parsed.
    for (std::size_t i = 3; i < words.size() && i < 5; ++i) {
        if (words[i] == kTruncateWord) {
            request.truncate = true;
            continue;
        }
        if (i > 3) {
            continue;
        }
        const auto token = parseLockToken(words[i]);
        if (!token) {
            return refusedOpaqueWord("data", words[i]);
        }
        request.lockToken = *token;
    }
    return acceptedOpaqueWords(std::move(request));
}

OpaqueDataWordsRead readTransferWords(const std::vector<std::string>& words, bool truncateAllowed)
{
    OpaqueDataRequest request;
    const auto offset = parseByteCount(words[1]);
    if (!offset) {
        return refusedOpaqueWord("offset", words[1]);
    }
    const auto length = parseByteCount(words[2]);
    if (!length) {
        return refusedOpaqueWord("length", words[2]);
    }
    request.offset = *offset;
    request.length = *length;
    request.uri = words[3];
    if (truncateAllowed && words.size() == 5) {
        // The match is exact, including letter case, and any other fifth word refuses the whole
        // command, whereas a write ignores a fifth word it does not know.
        if (words[4] != kTruncateWord) {
            return refusedOpaqueWord("option", words[4]);
        }
        request.truncate = true;
    }
    return acceptedOpaqueWords(std::move(request));
}

OpaqueDataWordsRead readLockWords(const std::vector<std::string>& words)
{
    OpaqueDataRequest request;
    // Any word other than "false" asks for a lock: "FALSE" releases, "true" and "no" both lock.
    request.lock = !equalsIgnoreCase(words[1], "false");
    if (words.size() >= 3) {
        const auto token = parseLockToken(words[2]);
        if (!token) {
            return refusedOpaqueWord("data", words[2]);
        }
        request.lockToken = *token;
    }
    return acceptedOpaqueWords(std::move(request));
}

}  // namespace vantrel
