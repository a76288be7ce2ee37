// A file a run makes for itself at a name others may see (a batch entry's
// answer, OUT.0): made by us or not at all, readable by its owner only,
// written and read back through its own descriptor, never by its name, and
// removed only while the name still leads to it. Whatever another user put
// at the name (a FIFO, a device, a file of theirs) is neither read, written
// nor removed.
#pragma once

#include "platform/OutputName.h"
#include "platform/net/OwnedSocket.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

class ExclusiveFile {
public:
    // Makes a new regular file at `path`, mode 0600 (O_EXCL, a link not
    // followed). A regular file of ours with a single name already there (one
    // a stopped run left) is removed first; anything else at the name is left
    // as it is and no file is made: error() says why (EEXIST, or the errno of
    // the folder or the create).
    explicit ExclusiveFile(const std::string& path);
    // Removes the file, as remove() does.
    ~ExclusiveFile();
    ExclusiveFile(const ExclusiveFile&) = delete;
    ExclusiveFile& operator=(const ExclusiveFile&) = delete;

    int error() const { return error_; }

    // Makes `text` the whole content of the file: 0, or the errno.
    int rewrite(std::string_view text);
    // The whole content into `text`, when it holds at most `limit` bytes:
    // 0, or the errno (EFBIG when it holds more).
    int read(std::string& text, std::size_t limit) const;
    // Removes the name when it still leads to this file, and closes it;
    // another node put at the name meanwhile stays.
    void remove();

private:
    OutputName name_;
    net::OwnedSocket file_;
    int error_ = 0;
};

}  // namespace platform
