// The "show"-only command frame.
#include "commands/ShowOnlyTarget.h"

#include "commands/TargetRecord.h"
#include "commands/TextOutput.h"
#include "core/CommandContext.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"

#include <string>
#include <vector>

namespace vantrel {

int runShowOnlyWords(bool jsonOutput, TargetHelpPrinter help, const std::function<int()>& show)
{
    const std::vector<std::string> words = CommandContext::current().words;
    if (words.empty()) {
        if (help == nullptr) {
            reportResult(-1, "Invalid Command", "");
            return -1;
        }
        return reportMissingCommandWord(jsonOutput, "Invalid Command", help);
    }
    if (equalsIgnoreCase(words[0], "show")) {
        return show();
    }
    reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidCommand, words[0]), "");
    return -1;
}

}  // namespace vantrel
