#include "platform/DebugOutput.h"

#include "platform/ControlCharacter.h"
#include "platform/RecordFiles.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <system_error>

namespace platform {

namespace {

void writeTo(std::FILE* file, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fflush(file);
}

// Said once for each name: the records are dropped, and nothing else would
// show the user why.
void reportUnwritten(const std::string& target, int error) {
    static std::mutex lock;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> guard(lock);
    if (!reported.insert(target).second) return;
    std::fprintf(stderr, "VANTREL_DEBUG_OUTPUT: the log file %s is not written to: %s\n", target.c_str(),
                 std::generic_category().message(error).c_str());
    std::fflush(stderr);
}

}  // namespace

bool debugOutputEnabled() {
    const char* target = std::getenv("VANTREL_DEBUG_OUTPUT");
    return target != nullptr && *target != '\0';
}

std::string debugOutputLine(std::string_view text) {
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    std::string line = escapeControlCharacters(text);
    line += '\n';
    return line;
}

void outputDebugString(std::string_view text) {
    const char* target = std::getenv("VANTREL_DEBUG_OUTPUT");
    if (target == nullptr || *target == '\0') return;
    const std::string line = debugOutputLine(text);
    if (std::string_view(target) == "-") {
        writeTo(stderr, line);
        return;
    }
    // Kept open for the run: a pipe's reader sees every record, and several
    // processes still share one file, each adding at its end.
    int error = 0;
    std::FILE* file = recordFile(target, error);
    if (file != nullptr) {
        writeTo(file, line);
    } else {
        reportUnwritten(target, error);
    }
}

}  // namespace platform
