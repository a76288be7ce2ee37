#include "core/CoreHooks.h"

#include "core/MessageCatalog.h"
#include "core/OutputResult.h"

namespace vantrel {

namespace {

constexpr int kFunctionNotSupported = 4112;

int reportNotSupported() {
    reportResult(-1, CMessageCatalog::format(kFunctionNotSupported), "");
    return -1;
}

}  // namespace

int readJsonInput(const std::string&, CCmdOption&, std::vector<std::string>&) {
    return reportNotSupported();
}

int runBatch(CCmdOption&) { return reportNotSupported(); }

int dispatchJsonCommand(const std::vector<std::string>&) { return reportNotSupported(); }

int loadCIMClassKeys(const std::string&) { return 0; }

void releaseClientLibraryState() {}

void closeVESKObject() {}

}  // namespace vantrel
