#include "platform/DebugOutput.h"

#include "platform/OwnerOnlyFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform {

namespace {

void writeTo(std::FILE* file, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fflush(file);
}

}  // namespace

bool debugOutputEnabled() {
    const char* target = std::getenv("VANTREL_DEBUG_OUTPUT");
    return target != nullptr && *target != '\0';
}

void outputDebugString(std::string_view text) {
    const char* target = std::getenv("VANTREL_DEBUG_OUTPUT");
    if (target == nullptr || *target == '\0') return;
    if (std::string_view(target) == "-") {
        writeTo(stderr, text);
        return;
    }
    // Opened per record so several processes can share one file in append mode.
    OwnedFile file(openOwnerOnlyForAppend(target));
    if (file) writeTo(file.get(), text);
}

}  // namespace platform
