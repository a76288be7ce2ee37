#include "platform/RecordFiles.h"

#include "platform/OwnerOnlyFile.h"
#include "platform/SharedStreams.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <vector>

#include <sys/stat.h>

namespace platform {

namespace {

struct Kept {
    std::mutex lock;
    std::map<std::string, std::FILE*> current;
    // Every file handed out, the replaced ones too: a writer may still hold one.
    std::vector<OwnedFile> opened;
};

Kept& kept() {
    static Kept* const files = new Kept;  // never destroyed, by design: writers may outlive static destruction
    return *files;
}

// Whether the name still leads to the file: a log removed or renamed away
// (rotated, say) is followed by a new one at the name.
bool stillNamed(const std::string& path, std::FILE* file) {
    struct stat named {};
    struct stat held {};
    return ::stat(path.c_str(), &named) == 0 && ::fstat(::fileno(file), &held) == 0 && named.st_dev == held.st_dev &&
           named.st_ino == held.st_ino;
}

std::FILE* openLocked(Kept& files, const std::string& path, int& error) {
    if (std::FILE* sharing = streamAlreadyWritingTo(path.c_str())) {
        files.current[path] = sharing;
        return sharing;
    }
    OwnedFile file(openOwnerOnlyForAppend(path.c_str()));
    if (!file) {
        error = errno;
        files.current.erase(path);
        return nullptr;
    }
    // A file another stream of ours already reaches (standard output, or the
    // other record file) is written through that stream, so that neither
    // cuts the other's lines; ours is closed.
    std::FILE* handle = streamReaching(::fileno(file.get()));
    if (handle == nullptr) {
        handle = file.get();
        noteStream(handle);
        files.opened.push_back(std::move(file));
    }
    files.current[path] = handle;
    return handle;
}

}  // namespace

std::FILE* recordFile(const std::string& path, int& error) {
    Kept& files = kept();
    std::lock_guard<std::mutex> guard(files.lock);
    const auto found = files.current.find(path);
    if (found != files.current.end() && stillNamed(path, found->second)) return found->second;
    return openLocked(files, path, error);
}

int startRecordsAfresh(const std::string& path) {
    Kept& files = kept();
    std::lock_guard<std::mutex> guard(files.lock);
    bool shared = false;
    const int error = clearForFreshRecords(path.c_str(), shared);
    if (error != 0 || !shared) {
        files.current.erase(path);
        return error;
    }
    const auto found = files.current.find(path);
    if (found != files.current.end() && stillNamed(path, found->second)) return 0;
    int openError = 0;
    return openLocked(files, path, openError) != nullptr ? 0 : openError;
}

}  // namespace platform
