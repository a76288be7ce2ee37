// The element lists a target offers below it, by kind word.
#include "commands/CollectionBuilders.h"

#include "commands/MemoisedReads.h"
#include "commands/TargetTable.h"
#include "core/CommandContext.h"
#include "core/OutputResult.h"

#include <array>
#include <string_view>

namespace vantrel {

namespace {

struct CollectionKind {
    std::string_view word;
    // What the list says while the kind is not built in.
    const char* notFound;
};

constexpr std::array<CollectionKind, 9> kKinds{{
    {"bootconfig", "Boot Configuration(s) not found"},
    {"asset", "Physical Asset(s) not found"},
    {"user", "User(s) not found"},
    {"fan", "Fan(s) not found"},
    {"sensor", "Sensor(s) not found"},
    {"memory", "Memory(s) not found"},
    {"processor", "Processor(s) not found"},
    {"software", "Software(s) not found"},
    {"powersupply", "PowerSupply(s) not found"},
}};

}  // namespace

std::optional<int> buildCollection(const std::string& kind)
{
    for (const CollectionKind& entry : kKinds) {
        if (entry.word != kind) {
            continue;
        }
        // A kind counts as not built in when its word has no target row or when the row has no
        // enumerate handler; both cases fall through to the not-found message and -1.
        const TargetRow* row = findTargetRow(lookupTargetType(entry.word));
        if (row != nullptr && row->enumerate != nullptr) {
            // Declared before the call so that it stays alive until the handler has returned.
            MemoisedReads reads(CommandContext::current());
            return row->enumerate(row->type);
        }
        reportResult(-1, entry.notFound, "");
        return -1;
    }
    // An empty optional keeps an unknown word apart from a known kind that gave -1, so the caller
    // can still try the word as something else.
    return std::nullopt;
}

}  // namespace vantrel
