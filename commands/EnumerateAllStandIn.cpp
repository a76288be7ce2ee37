// Answers of the entries whose layers are not built in yet: the layer that
// implements one deletes its stand-in here.
#include "commands/EnumerateAll.h"

#include "core/MessageCatalog.h"
#include "core/OutputResult.h"

namespace vantrel {

namespace {

int reportNotSupported()
{
    reportResult(-1, CMessageCatalog::format(CatalogCode::FunctionNotSupported), "");
    return -1;
}

}  // namespace

int enumerateAllTargets() { return reportNotSupported(); }
int printEnumerateAll() { return reportNotSupported(); }
int answerProfileAdvertised(const std::string&, const std::string&) { return reportNotSupported(); }

}  // namespace vantrel
