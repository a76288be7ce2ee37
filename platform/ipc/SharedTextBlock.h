// The block of shared memory through which a starting program hands one text
// (a connection text, a session password) to an outside viewer it starts: a
// POSIX shared-memory object of 256 bytes under a name made fresh for each
// hand-over, readable and writable by its owner only, wiped and removed when
// the writer is done with it, or by a signal that ends the writer before
// (platform/EndingCleanup.h).
#pragma once

#include "platform/EndingCleanup.h"
#include "platform/Secret.h"
#include "platform/net/OwnedSocket.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class SharedTextBlock {
public:
    static constexpr std::size_t kSize = 256;
    // The text is cut to this many bytes and ended by a NUL byte.
    static constexpr std::size_t kTextLimit = kSize - 1;

    enum class Failure { none, create, map };

    // Creates a new object under a unique name (never one that exists) and
    // maps it; on failure failure() tells which step and errorCode() the errno.
    SharedTextBlock();
    // Wipes the bytes, unmaps and removes the name.
    ~SharedTextBlock();
    SharedTextBlock(const SharedTextBlock&) = delete;
    SharedTextBlock& operator=(const SharedTextBlock&) = delete;

    bool isOpen() const { return bytes_ != nullptr; }
    Failure failure() const { return failure_; }
    int errorCode() const { return errorCode_; }
    // The name a reader opens ("/..."); empty when creation failed.
    const std::string& name() const { return name_; }

    // Writes the text at offset 0, cut to kTextLimit bytes, with a NUL behind.
    void write(std::string_view text);

private:
    void fail(Failure failure, int errorCode);
    void removeName();

    std::string name_;
    // The folder the C library keeps the objects in (/dev/shm), open from
    // the creation to the removal.
    net::OwnedSocket folder_;
    platform::EndingCleanup cleanup_;
    char* bytes_ = nullptr;
    Failure failure_ = Failure::none;
    int errorCode_ = 0;
};

// Reads the text of the block of that name: the bytes up to the first NUL,
// at most kTextLimit. Nothing when the name is not a block's ("/" and no other
// slash) or it cannot be opened and mapped. Held as a secret: the blocks
// carry passwords.
std::optional<Secret> readSharedTextBlock(const std::string& name);

}  // namespace platform
