/*
 * Picks the destination of a result text from state kept per thread. A bound file wins when its
 * name matches, then an active hold takes texts for names that accept one only once, and
 * everything else is written to the named file at once. The guard objects set this state and clear
 * it when destroyed, so each must end on the thread that created it.
 */
#include "core/ResultFileDelivery.h"

#include "platform/ExclusiveFile.h"
#include "platform/OwnerOnlyFile.h"

#include <optional>
#include <utility>

namespace vantrel {

namespace {

struct Delivery {
    std::string boundName;
    platform::ExclusiveFile* bound = nullptr;
    bool holding = false;
    // The name and the text that finish() writes.
    std::optional<std::pair<std::string, std::string>> held;
};

Delivery& delivery() {
    thread_local Delivery state;
    return state;
}

}  // namespace

BoundResultFile::BoundResultFile(std::string name, platform::ExclusiveFile& file) {
    delivery().boundName = std::move(name);
    delivery().bound = &file;
}

BoundResultFile::~BoundResultFile() {
    delivery().bound = nullptr;
    delivery().boundName.clear();
}

// outer_ reads the flag before the body sets it, so only the outermost hold gets true.
HeldResultText::HeldResultText() : outer_(!delivery().holding) { delivery().holding = true; }

HeldResultText::~HeldResultText() {
    if (!outer_) return;
    delivery().holding = false;
    delivery().held.reset();
}

int HeldResultText::finish(std::string& name) {
    if (!outer_) return 0;
    Delivery& state = delivery();
    state.holding = false;
    if (!state.held) return 0;
    auto [file, text] = std::move(*state.held);
    // Moving the pair out leaves the optional engaged; the reset makes a second finish() return 0
    // without writing again.
    state.held.reset();
    name = file;
    return platform::writeOwnerOnlyFile(file.c_str(), text);
}

int deliverResultText(const std::string& name, const std::string& text) {
    Delivery& state = delivery();
    if (state.bound != nullptr && name == state.boundName) return state.bound->rewrite(text);
    if (state.holding && platform::takesTextOnce(name.c_str())) {
        state.held.emplace(name, text);
        return 0;
    }
    return platform::writeOwnerOnlyFile(name.c_str(), text);
}

}  // namespace vantrel
